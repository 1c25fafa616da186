#pragma once

// Copy and move of one file or folder, done so that no file is ever lost:
// every create and rename refuses to overwrite unless the person answered
// Replace, copies appear under their names only when complete and flushed, and
// a source is removed only after its copy is safely published.

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/asker/asker.h"
#include "engine/core/unique_fd.h"

namespace norvane {

// What became of the last item a transfer was asked to carry.
enum class TransferOutcome {
    Done,       // the whole item is at its destination
    Skipped,    // a conflict answered Skip, or nothing to do (same file, same path)
    Failed,     // an error; reported through the asker
    Cancelled,  // Cancel or Stop answered, or a cancel requested: the phase ends
};

// What a transfer does with its source: a copy keeps it, a move takes it
// away once its copy is safely published (or renames it, on one file system).
enum class TransferMode {
    Copy,
    Move,
};

// Why a session stopped.
enum class TransferStop {
    None,
    Cancelled,     // a cancel was requested, or Cancel answered to a conflict
    StopAnswered,  // Stop answered to an error (the unattended asker answers so on device errors)
};

// The transfer layer's own refusals, in TransferCategory(); every other cause
// is an errno in std::generic_category().
enum class TransferError {
    DestinationInsideSource = 1,  // kSubfolderOfSourceMessage
    SourceChanged,                // the source changed while it was copied; it was kept
    UnsupportedItem,              // an item of a kind that cannot be recreated
    NotAFolderOnPath,             // a level of the destination's path is a link or a file
    CopyDiffers,  // the copy read back from the device differs from the source; it was removed
};

const std::error_category& TransferCategory();
std::error_code make_error_code(TransferError error);

// A move across file systems that could not take its source out of its
// folder, and so took its copy back: the value is the errno the removal met
// (or would meet), and the message names it: "The item could not be removed
// from its folder (Operation not permitted), so it was not moved."
std::error_code SourceNotRemovable(int cause);
bool IsSourceNotRemovable(std::error_code error);

struct ItemAt;
class CopyLookahead;
namespace transfer {
class CopiesAhead;
}

// Told of every item a merge carries into a folder that was there already.
// A merged folder is no longer one item that can be taken back whole, so a
// sort run journals each item the merge moves, and each folder it empties.
class MergeWatcher {
public:
    virtual ~MergeWatcher() = default;
    // `source` is about to be merged into the folder `target`: either the
    // item the transfer was given, or one inside a merge (after ItemBegins).
    virtual void MergeBegins(const ItemAt& source, const ItemAt& target) = 0;
    // Before `source` (lstat `status`) is carried to `target` inside a
    // merge. False: it must stay where it is, and the merge stops.
    virtual bool ItemBegins(const ItemAt& source, const struct stat& status,
                            const ItemAt& target) = 0;
    // After: what became of it, and its name in `target.folder` now (its
    // own, or the one Keep both gave it).
    virtual void ItemEnds(TransferOutcome outcome, const ItemAt& target,
                          const std::string& finalName) = 0;
    // The merged folder `source` was emptied and removed.
    virtual void SourceRemoved(const ItemAt& source) = 0;
};

// The state one phase of a run (the backup copy, or the sort) shares across
// its transfers: the asker, the "apply to all" answers of this phase, the
// stop flag and the progress counters.
class TransferSession {
public:
    TransferSession(Asker& asker, RunPhase phase);
    ~TransferSession();
    TransferSession(const TransferSession&) = delete;
    TransferSession& operator=(const TransferSession&) = delete;

    Asker& asker() { return m_asker; }
    RunPhase phase() const { return m_phase; }

    // True once Cancel or Stop was answered, a device error stopped the run or
    // the asker requested a cancel: no further item is started.
    bool stopped() const { return m_stopped; }
    void RequestStop() { RequestStop(TransferStop::Cancelled); }
    void RequestStop(TransferStop cause);
    TransferStop stopCause() const { return m_stopCause; }
    // Polls the asker's cancel request; true once the session is stopped.
    bool CancelPending();
    // The cause of the last error reported through ReportError, if any: the
    // one Stop was answered to, once stopped.
    std::error_code lastError() const { return m_lastError; }
    // How many errors were reported through ReportError so far.
    std::uint64_t errorsReported() const { return m_errorsReported; }

    // "Skip all further errors of this run": the run carries it from the
    // backup's session into the sort's.
    bool skipAllErrors() const { return m_skipAllErrors; }
    void setSkipAllErrors(bool skip) { m_skipAllErrors = skip; }

    // Asks about a taken name, or answers with this phase's "apply to all"
    // decision. Replace is never the answer where question.canReplace is false:
    // a "Replace for all" does not cover a file meeting a folder, which is asked
    // (and remembered) on its own. Cancel stops the session.
    ConflictDecision DecideConflict(const ConflictQuestion& question);
    // Whether the next taken name of this kind is asked about, by an asker
    // that shows whether the two files are identical: only then is it worth
    // comparing them.
    bool AsksWhetherIdentical(bool canReplace) const;
    // The answer already given for the files of one unit (a photo and the
    // files that travel with it): it answers their taken names without
    // asking, until it is let go (none).
    void HoldConflictDecision(std::optional<ConflictDecision> decision) {
        m_heldDecision = decision;
    }
    // Reports an error and returns the decision (Skip when errors are skipped
    // for the rest of the run). Stop sets stopped().
    ErrorDecision ReportError(const std::string& item, const std::string& destination,
                              std::error_code cause);
    // Counts progress and passes it to the asker a few times a second at most;
    // also polls the asker's cancel request.
    void AddProgress(std::uint64_t items, std::uint64_t bytes, const std::string& currentName);
    std::uint64_t itemsDone() const { return m_itemsDone; }
    // The sort's entries to deal with, as the walk lists folders and meets
    // entries it leaves alone; reported with the progress from then on.
    void AddToTotal(std::uint64_t entries) { m_entriesTotal += entries; }
    void TakeFromTotal(std::uint64_t entries) {
        m_entriesTotal -= entries < m_entriesTotal ? entries : m_entriesTotal;
    }
    void NoteEntryHandled() { ++m_entriesHandled; }
    void SetTotalFinal(bool final) { m_totalFinal = final; }
    std::uint64_t entriesTotal() const { return m_entriesTotal; }
    std::uint64_t entriesHandled() const { return m_entriesHandled; }
    std::uint64_t bytesDone() const { return m_bytesDone; }

    // Whether each file copied is read back after its flush, from the
    // device where the system lets its cached pages go, and kept only when
    // its bytes equal those read from the source (an import's copies).
    bool verifyCopies() const { return m_verifyCopies; }
    void setVerifyCopies(bool verify) { m_verifyCopies = verify; }

    // Who is told of the items merges carry; none unless set.
    MergeWatcher* mergeWatcher() const { return m_mergeWatcher; }
    void setMergeWatcher(MergeWatcher* watcher) { m_mergeWatcher = watcher; }

    // Who names the files a copy of a file may be joined by; none unless
    // set. Changing it drops the copies made ahead that still wait.
    CopyLookahead* copyLookahead() const { return m_copyLookahead; }
    void setCopyLookahead(CopyLookahead* lookahead);
    // The copies made ahead of the run, waiting to be taken (the transfer
    // layer's own).
    transfer::CopiesAhead& copiesAhead();

private:
    MergeWatcher* m_mergeWatcher = nullptr;
    CopyLookahead* m_copyLookahead = nullptr;
    std::unique_ptr<transfer::CopiesAhead> m_copiesAhead;
    // The "apply to all" decision that answers a taken name of this kind
    // without asking; none when it is asked about.
    std::optional<ConflictDecision> DecidedForAll(bool canReplace) const;

    bool m_verifyCopies = false;
    Asker& m_asker;
    RunPhase m_phase;
    bool m_stopped = false;
    TransferStop m_stopCause = TransferStop::None;
    bool m_skipAllErrors = false;
    std::error_code m_lastError;
    std::uint64_t m_errorsReported = 0;
    std::optional<ConflictDecision> m_conflictDecisionForAll;
    std::optional<ConflictDecision> m_heldDecision;
    // "Apply to all" for conflicts that cannot be replaced (file against folder).
    std::optional<ConflictDecision> m_clashDecisionForAll;
    std::uint64_t m_itemsDone = 0;
    std::uint64_t m_bytesDone = 0;
    std::uint64_t m_entriesHandled = 0;
    std::uint64_t m_entriesTotal = 0;
    bool m_totalFinal = false;
    std::chrono::steady_clock::time_point m_lastReport{};
};

// What one transfer did with the item it was given. True exactly when the
// whole item arrived.
struct TransferResult {
    TransferOutcome outcome = TransferOutcome::Failed;
    // The item's name in its destination folder: its own, or the free name
    // Keep both found for it.
    std::string finalName;
    // The path it went to: its destination, or the name Keep both gave it there.
    std::string arrivedAt;
    // The cause of the last error this transfer reported, if it reported one.
    std::error_code error;

    bool ok() const { return outcome == TransferOutcome::Done; }
    explicit operator bool() const { return ok(); }
};

// Both operations below take `source` as one item and never follow it when it
// is a symbolic link: the link itself is copied or moved. A `source` ending
// with '/' names the folder it leads to, as POSIX paths do. The folders of
// `destination` that it shares with `source` are used as given (links in
// them included); every level below them is entered or created only as a real
// folder, never through a link.

// Copies the file or folder at `source` to the full path `destination`,
// creating missing folders on the way. True exactly when the whole item
// arrived; a cancel, a failure or a skipped item inside a folder makes it
// false. A folder copied into itself or below itself is refused with
// "The destination folder is a subfolder of the source folder.".
TransferResult ShellCopy(const std::string& source, const std::string& destination,
                         TransferSession& session);

// Moves the file or folder at `source` to the full path `destination`,
// creating missing folders on the way: one rename within a file system, a
// flushed copy then removal of the source across file systems. True exactly
// when the whole item arrived. The same path, or another name of the same
// file, moves nothing and gives false.
TransferResult ShellMove(const std::string& source, const std::string& destination,
                         TransferSession& session);

// An item named relative to the open folder that holds it.
struct ItemAt {
    int folder = -1;   // the open folder that holds the item (O_PATH will do)
    std::string name;  // its name there: one level, no '/'
    std::string path;  // the path shown in questions and reports
};

// A regular file a run is about to copy, in the open folder that holds it.
struct UpcomingFile {
    ItemAt item;
    struct stat status {};  // its lstat, as listed
};

// Names the files a run will copy next, so that their copies can be made
// ahead, flushed together (the device works on many at once, rather than
// one flush waiting for the next) and verified, each still taking its real
// name only when its own turn comes. A copy made ahead of a file that then
// is not copied (already there, skipped) is removed again.
class CopyLookahead {
public:
    virtual ~CopyLookahead() = default;
    // Appends up to `most` regular files that the run reaches after
    // `current` (the file it copies now), in the order it reaches them.
    virtual void FilesAfter(const ItemAt& current, std::size_t most,
                            std::vector<UpcomingFile>& files) = 0;
    // The open folder in which the copies made ahead wait, on the file
    // system of the destinations (their temporary folder is made there).
    virtual int WaitingPlace() const = 0;
};

// ShellMove between two open folders, for callers that already hold them:
// nothing is looked up by path, so a folder on either path that is swapped
// for a link meanwhile changes nothing, and paths of any length work.
// `status` is the source's lstat as the caller last checked it: a copy
// across file systems is refused (SourceChanged) if the item opened is not
// that one. Missing folders are not made here.
TransferResult ShellMoveAt(const ItemAt& source, const struct stat& status,
                           const ItemAt& destination, TransferSession& session);

// ShellMoveAt, or its copy: the source stays where it is.
TransferResult TransferAt(TransferMode mode, const ItemAt& source, const struct stat& status,
                          const ItemAt& destination, TransferSession& session);

// The message of the refused copy into itself.
inline constexpr const char* kSubfolderOfSourceMessage =
    "The destination folder is a subfolder of the source folder.";

// The name Keep both gives the incoming item on its `attempt`-th try (2, 3,
// ...): "name (2).ext"; a folder, a name without extension and a dot-file
// such as ".bashrc" get the number at the end: "Trip (2)", ".bashrc (2)".
std::string KeepBothName(const std::string& name, bool isFolder, int attempt);

// True for a temporary name whose writer no longer exists: made before the
// last boot, or by a process that has ended (a run killed outright).
bool IsStaleTemporaryName(std::string_view name);
// Removes `name` in the open `folder`, with everything in it and never
// through a link, when it is a stale temporary item; true when it did.
bool RemoveStaleTemporary(int folder, const std::string& name);
// Removes every stale temporary item in the open `folder`; how many.
std::uint64_t RemoveStaleTemporaries(int folder);

// What the sort, the plan and the undo share with the transfer layer: the
// way folders are entered and listed, path levels, and the carrying of one
// item between folders they hold open.
namespace transfer {

inline constexpr int kFolderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens a folder by its path as given, links in it included.
std::error_code OpenGivenFolder(const std::string& path, UniqueFd& folder);

// Opens `name` in `parent` as a real folder (never a link), creating it first
// when `create` is set and it is missing.
std::error_code EnterLevel(int parent, const std::string& name, bool create, UniqueFd& folder);

// The names in an open folder, "." and ".." left out, in byte order.
std::error_code ListFolder(int folder, std::vector<std::string>& names);

struct SplitPath {
    bool absolute = false;
    bool trailingSlash = false;
    std::vector<std::string> levels;  // without empty and "." levels
};

SplitPath Split(const std::string& path);

// `folder` + "/" + `name`, without doubling a '/'.
std::string ChildPath(const std::string& folder, const std::string& name);

// A fresh ".norvane-part-" name that says who made it: the boot's id and
// the process id, then random digits.
std::string NewTemporaryName();

// Renames `from` in `fromFolder` to `to` in `toFolder`; EEXIST when `to` is
// taken, which is never overwritten. Where the file system refuses
// RENAME_NOREPLACE (EINVAL: NFS, some FUSE), a non-folder is published with
// link + unlink (which fail atomically on a taken name) and a folder with a
// check just before its rename.
std::error_code RenameNoReplace(int fromFolder, const std::string& from, int toFolder,
                                const std::string& to, bool isFolder);

using Mode = TransferMode;

// Carries `source` (whose lstat is `status`) to `target`, both folders held
// open by the caller and used as they are, not reopened. Errors are
// reported through the session here; the result says what became of the
// item.
TransferResult TransferItem(Mode mode, const ItemAt& source, const struct stat& status,
                            const ItemAt& target, TransferSession& session);

}  // namespace transfer

}  // namespace norvane

template <>
struct std::is_error_code_enum<norvane::TransferError> : std::true_type {};
