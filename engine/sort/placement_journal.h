#pragma once

// The journal's part in one placement: the intent, with the item's identity,
// written before the item moves; the outcome, with where the item is now,
// written after. What the run already learned about the item (the listing's
// lstat, what had the destination's name, the look at the arrived item) is
// handed in rather than asked of the system again.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/folder_entry.h"
#include "engine/journal/records.h"
#include "engine/sort/run_context.h"

namespace norvane {

class JournaledPlacement {
public:
    // Writes the intent to move `entry`, as the listing found it just
    // before, to `destination`, which must outlive the placement. False
    // when it could not be written: the item must stay where it is, and the
    // run stops.
    bool Begin(RunContext& run, journal::Action action, const FolderEntry& entry,
               std::string_view destination);
    // The same for the item at `fromPath` whose lstat is `status`.
    bool Begin(RunContext& run, journal::Action action, std::string_view fromPath,
               const struct stat& status, std::string_view destination);
    // Before a move that may replace or merge into what has the name
    // `destinationName` in the open `destinationFd`: what is there now tells
    // a replace and a merge from a plain move afterwards.
    void NoteDestination(int destinationFd, const std::string& destinationName);
    // The arrived item's lstat, when the move already looked at it.
    void NoteArrived(const struct stat& arrived) { m_arrived = arrived; }
    // Writes what became of the item; `arrivedAt` is where a placed item is
    // now (the destination, or the name Keep both gave it), `arrivedName`
    // its name in the open folder `arrivedFd`.
    void Finish(RunContext& run, PlacementOutcome outcome, std::string_view arrivedAt,
                int arrivedFd = -1, const std::string& arrivedName = {});
    // Writes that the folder was merged into the one at the destination,
    // named `destinationName` in the open `destinationFd`: what became of
    // each of its items is journaled on its own, in part or whole.
    void FinishMerge(RunContext& run, int destinationFd, const std::string& destinationName);

private:
    enum class Taken {
        Free,
        ByFile,
        ByFolder,
    };

    bool m_begun = false;
    std::uint64_t m_seq = 0;
    bool m_isFolder = false;
    Taken m_taken = Taken::Free;
    std::string_view m_destination;
    std::optional<struct stat> m_arrived;
    std::optional<DateSource> m_dateSource;  // the entry's, in a run by date taken
};

}  // namespace norvane
