#pragma once

// What a sort run would do, worked out without doing it: the items it would
// move and where, the names it would find taken, the group folders it would
// make and the items it would leave where they are. Paths are relative to
// the sorted folder. The text of every path lives in one buffer, so a plan of
// 100,000 items costs little more than their paths.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/sort_settings.h"

namespace norvane {

// How a planned move arrives at `to`.
enum class Arrival : std::uint8_t {
    Plain,     // under a free name
    Merge,     // a folder into a folder already there: the items it carries
               // in follow as moves of their own, inside the merge
    Replaces,  // over a file, as the given answer to a taken name says
    KeptBoth,  // under the free name Keep both finds for it (`to`)
    // Not carried: the file `to` in the archive has its bytes already (an
    // import only).
    AlreadyThere,
};

struct PlannedMove {
    std::string_view from;
    std::string_view to;
    bool isFolder = false;
    // Something has the name at `to` already (or an earlier item of the run
    // will have): the run asks what to do, and the item stays unless told
    // otherwise. Also set for a sidecar whose photo's name is taken: it
    // waits for that answer.
    bool nameTaken = false;
    // Set when the run would fail to move it, and why (a link or a file
    // where a group folder level should be).
    std::error_code failure;
    Arrival arrival = Arrival::Plain;
    // An item a merge carries into the folder there; the merge, not the
    // item, counts as one of the run's items.
    bool insideMerge = false;
    // The year and month (from 1) of the clock time that names its group;
    // month 0 where none was noted (an item inside a merge).
    std::int64_t groupYear = 0;
    int groupMonth = 0;
    // The clock shift its date taken got on the way to `to`, in seconds.
    std::int64_t clockShiftSeconds = 0;
    // A file of a run by date taken: where its date came from.
    std::optional<DateSource> dateSource{};
};

enum class LeftAloneReason : std::uint8_t {
    Newer,          // created at or after the run start
    GroupFolder,    // an earlier sort's group folder, or a subfolder carrying its group
    SubfolderMode,  // a subfolder the subfolder mode leaves where it is
    NoGroup,        // no group to go to (no calendar parts chosen)
    Unreadable,     // could not be read; see error
    WithMainFile,   // a sidecar whose photo or video stays where it is
    Junk,           // junk (see IsJunkName), which is never placed
};

struct LeftAloneItem {
    std::string_view path;
    LeftAloneReason reason = LeftAloneReason::Newer;
    std::error_code error;
};

struct PlanCounts {
    // Moves that would go through as planned; a merge counts here when
    // every item it carries in arrives.
    std::uint64_t toPlace = 0;
    // Moves whose destination name is taken, and merges in which some item
    // meets a taken name: the run asks, and what is skipped stays.
    std::uint64_t namesTaken = 0;
    std::uint64_t failing = 0;  // moves the run would fail
    std::uint64_t groupFoldersToMake = 0;
    std::uint64_t alreadyThere = 0;  // files of an import in the archive already
    std::uint64_t leftNewer = 0;
    std::uint64_t leftGroupFolders = 0;
    std::uint64_t leftSubfolders = 0;
    std::uint64_t leftWithoutGroup = 0;
    std::uint64_t unreadable = 0;
    std::uint64_t leftWithMainFile = 0;
    std::uint64_t leftJunk = 0;

    std::uint64_t leftAlone() const {
        return leftNewer + leftGroupFolders + leftSubfolders + leftWithoutGroup + unreadable +
               leftWithMainFile + leftJunk;
    }
};

class SortPlan {
public:
    std::size_t moveCount() const { return m_moves.size(); }
    PlannedMove move(std::size_t index) const;
    std::size_t leftAloneCount() const { return m_leftAlone.size(); }
    LeftAloneItem leftAlone(std::size_t index) const;
    // In the order the run would make them.
    std::size_t groupFolderCount() const { return m_groupFolders.size(); }
    std::string_view groupFolder(std::size_t index) const { return Text(m_groupFolders[index]); }
    const PlanCounts& counts() const { return m_counts; }
    // Planning ended before the walk did: the plan holds only what was
    // looked at until then.
    bool stopped() const { return m_stopped; }

    void AddMove(std::string_view from, std::string_view to, bool isFolder, bool nameTaken,
                 std::error_code failure, Arrival arrival = Arrival::Plain,
                 bool insideMerge = false);
    // Counts a merge of the run's own (not one inside another) once the
    // items it carries in are planned: whether some of them fail, or meet
    // a taken name and stay.
    void CountMerge(bool someStay, bool someFail);
    // The calendar month whose group the move `index` goes to, and where the
    // date that chose it came from (in a run by date taken).
    void DateMove(std::size_t index, std::int64_t year, int month,
                  std::optional<DateSource> source = std::nullopt);
    // The last move added was grouped by a date taken shifted by `seconds`.
    void ShiftLastMove(std::int64_t seconds);
    void AddLeftAlone(std::string_view path, LeftAloneReason reason, std::error_code error = {});
    void AddGroupFolder(std::string_view path);
    void MarkStopped() { m_stopped = true; }

private:
    struct Span {
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    struct Move {
        Span from;
        Span to;
        bool isFolder = false;
        bool nameTaken = false;
        std::error_code failure;
        Arrival arrival = Arrival::Plain;
        bool insideMerge = false;
        std::int64_t groupYear = 0;
        int groupMonth = 0;
        std::int64_t clockShiftSeconds = 0;
        std::optional<DateSource> dateSource{};
    };
    struct Left {
        Span path;
        LeftAloneReason reason = LeftAloneReason::Newer;
        std::error_code error;
    };

    Span Keep(std::string_view text);
    std::string_view Text(const Span& span) const {
        return {m_text.data() + span.offset, span.length};
    }

    std::string m_text;
    std::vector<Move> m_moves;
    std::vector<Left> m_leftAlone;
    std::vector<Span> m_groupFolders;
    PlanCounts m_counts;
    bool m_stopped = false;
};

}  // namespace norvane
