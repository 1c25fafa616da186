#include "engine/sort/placement_journal.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace norvane {

bool JournaledPlacement::Begin(RunContext& run, journal::Action action, const FolderEntry& entry,
                               int holdingFd, const std::string& destination, int destinationFd,
                               const std::string& destinationName) {
    if (!run.journal().begun()) {
        return true;
    }
    struct stat item {};
    if (::fstatat(holdingFd, entry.name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0) {
        return true;  // gone: the move fails and says so, and nothing moves to journal
    }
    m_isFolder = S_ISDIR(item.st_mode);
    m_destination = destination;
    m_destinationFd = destinationFd;
    // What has the name now tells a replace and a merge from a plain move.
    struct stat there {};
    if (::fstatat(destinationFd, destinationName.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        m_taken = S_ISDIR(there.st_mode) ? Taken::ByFolder : Taken::ByFile;
    }
    m_begun = run.Journaled(run.journal().Intend(action, entry.fullPath, destination, item, m_seq));
    return m_begun;
}

void JournaledPlacement::Finish(RunContext& run, PlacementOutcome outcome,
                                const std::string& arrivedAt, const std::string& arrivedName) {
    if (!m_begun) {
        return;
    }
    using journal::Result;
    switch (outcome) {
        case PlacementOutcome::Placed:
            break;
        case PlacementOutcome::Skipped:
            run.Journaled(run.journal().Finish(m_seq, Result::Skipped));
            return;
        case PlacementOutcome::LeftChanged:
            run.Journaled(run.journal().Finish(m_seq, Result::Skipped, {}, nullptr,
                                               "changed since it was listed"));
            return;
        case PlacementOutcome::Failed:
            run.Journaled(run.journal().Finish(m_seq, Result::Failed, {}, nullptr,
                                               run.session().lastError().message()));
            return;
        case PlacementOutcome::Stopped:
            run.Journaled(run.journal().Finish(m_seq, Result::Stopped));
            return;
    }
    Result result = Result::Placed;
    if (arrivedAt == m_destination && m_taken == Taken::ByFile && !m_isFolder) {
        result = Result::Replaced;
    } else if (arrivedAt == m_destination && m_taken == Taken::ByFolder && m_isFolder) {
        result = Result::Merged;
    }
    struct stat now {};
    const bool seen =
        ::fstatat(m_destinationFd, arrivedName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    run.Journaled(run.journal().Finish(m_seq, result, arrivedAt, seen ? &now : nullptr));
}

}  // namespace norvane
