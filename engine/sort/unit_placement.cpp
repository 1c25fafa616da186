/*
 * Treats a main file and its companions as one unit where their names meet items already in the
 * group folder. AskAboutUnit looks for every name of the unit there and puts at most one question,
 * whose answer holds for all of them. JournalUnitSkipped records an item that is left where it is,
 * in the journal and the run log.
 */
#include "engine/sort/unit_placement.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "engine/core/unique_fd.h"
#include "engine/sort/pairs.h"
#include "engine/sort/placement_journal.h"
#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

// Opens the group folder `groupPath` below `holdingFd` where every level
// exists as a real folder; false where one does not.
bool OpenExistingGroup(int holdingFd, std::string_view groupPath, UniqueFd& group) {
    // Borrowed from the caller at first, then from `level`, which keeps the last opened folder
    // alive while the next is opened below it.
    int parent = holdingFd;
    UniqueFd level;
    for (const std::string& name : transfer::Split(std::string(groupPath)).levels) {
        UniqueFd next;
        if (transfer::EnterLevel(parent, name, false, next)) {
            return false;
        }
        level = std::move(next);
        parent = level.get();
    }
    // A path without levels leaves nothing open, which also counts as false.
    group = std::move(level);
    return group.valid();
}

ItemSummary SummaryOf(std::string path, const struct stat& status) {
    ItemSummary summary;
    summary.path = std::move(path);
    summary.isFolder = S_ISDIR(status.st_mode);
    summary.size = summary.isFolder ? 0 : static_cast<std::uint64_t>(status.st_size);
    summary.modified =
        TimeStamp{status.st_mtim.tv_sec, static_cast<std::int32_t>(status.st_mtim.tv_nsec)};
    return summary;
}

// Relies on the full path ending in the name and keeps the slash: "/in/a.jpg" with "a.jpg" gives
// "/in/". The view lasts only as long as the entry's path.
std::string_view HoldingFolder(const FolderEntry& entry) {
    return std::string_view(entry.fullPath).substr(0, entry.fullPath.size() - entry.name.size());
}

}  // namespace

// Gives no answer when there is nothing to ask: the target is no group folder, the folder doesn't
// exist yet, or no name is found in it. Otherwise mainName is filled only for KeepBoth, and stays
// empty if no free name was found.
std::optional<UnitAnswer> AskAboutUnit(const FolderEntry& entry, int holdingFd,
                                       const PlacementTarget& target,
                                       const std::vector<std::string_view>& others,
                                       RunContext& run) {
    UniqueFd group;
    if (target.kind != PlacementTarget::Kind::IntoGroupFolder ||
        !OpenExistingGroup(holdingFd, target.groupPath, group)) {
        return std::nullopt;
    }
    // The main file comes first, so the question shows it if its name is taken, and otherwise the
    // first companion whose name is.
    std::vector<std::string_view> names{entry.name};
    names.insert(names.end(), others.begin(), others.end());
    std::optional<ConflictQuestion> question;
    for (const std::string_view name : names) {
        struct stat existing {};
        // Links are not followed, so even a dangling link counts as taking the name.
        if (::fstatat(group.get(), std::string(name).c_str(), &existing, AT_SYMLINK_NOFOLLOW) !=
            0) {
            continue;
        }
        // The question describes the first taken name only, but the loop goes on, because a folder
        // under a later name must still withdraw Replace for the whole unit.
        if (!question) {
            struct stat incoming {};
            if (::fstatat(holdingFd, std::string(name).c_str(), &incoming, AT_SYMLINK_NOFOLLOW) !=
                0) {
                // The main file's status stands in when the member itself can't be read.
                incoming = entry.status;
            }
            question.emplace();
            question->incoming =
                SummaryOf(std::string(HoldingFolder(entry)).append(name), incoming);
            std::string there = target.path.substr(0, target.path.size() - target.name.size());
            question->existing = SummaryOf(there.append(name), existing);
        }
        // Replace is offered only where every taken name is a file's.
        question->canReplace = question->canReplace && !S_ISDIR(existing.st_mode);
    }
    if (!question) {
        return std::nullopt;
    }
    UnitAnswer answer{run.session().DecideConflict(*question), {}};
    if (answer.decision == ConflictDecision::KeepBoth) {
        const int groupFd = group.get();
        answer.mainName =
            FreeNameForUnit(entry.name, others, [groupFd](const std::string& name) {
                struct stat status {};
                // Only ENOENT proves a name free; after any other error it counts as taken.
                return ::fstatat(groupFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 &&
                       errno == ENOENT;
            }).value_or(std::string());
    }
    return answer;
}

// The journal entry is begun before the log line and finished on both ways out after that: Stopped
// if the line can't be written, Skipped otherwise. False means one of the two records failed.
bool JournalUnitSkipped(const FolderEntry& entry, const std::string& destination, RunContext& run) {
    JournaledPlacement journaled;
    if (!journaled.Begin(run, journal::Action::PlaceFile, entry, destination)) {
        return false;
    }
    if (!run.WriteLogLine({entry.fullPath, " to  ", destination})) {
        journaled.Finish(run, PlacementOutcome::Stopped, {});
        return false;
    }
    journaled.Finish(run, PlacementOutcome::Skipped, {});
    return true;
}

}  // namespace norvane
