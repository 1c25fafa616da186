/*
 * Keeps the journal record of one placement: Begin writes the intent before the item moves, and
 * Finish or FinishMerge closes it under the same sequence number with what happened. In between,
 * NoteDestination remembers what held the target name, which Finish needs to tell a plain
 * placement from a replacement or a merge.
 */
#include "engine/sort/placement_journal.h"

#include <fcntl.h>

namespace norvane {

bool JournaledPlacement::Begin(RunContext& run, journal::Action action, const FolderEntry& entry,
                               std::string_view destination) {
    m_dateSource = entry.dateSource;
    return Begin(run, action, entry.fullPath, entry.status, destination);
}

bool JournaledPlacement::Begin(RunContext& run, journal::Action action, std::string_view fromPath,
                               const struct stat& status, std::string_view destination) {
    // A run without a journal goes ahead: true is returned and m_begun is not set, which the later
    // calls test first.
    if (!run.journal().begun()) {
        return true;
    }
    m_isFolder = S_ISDIR(status.st_mode);
    m_destination = destination;
    m_begun = run.Journaled(run.journal().Intend(action, fromPath, destination, status, m_seq));
    return m_begun;
}

void JournaledPlacement::FinishMerge(RunContext& run, int destinationFd,
                                     const std::string& destinationName) {
    if (!m_begun) {
        return;
    }
    struct stat there {};
    const bool looked =
        ::fstatat(destinationFd, destinationName.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    run.Journaled(run.journal().FinishMerge(m_seq, m_destination, looked ? &there : nullptr));
}

void JournaledPlacement::NoteDestination(int destinationFd, const std::string& destinationName) {
    if (!m_begun) {
        return;
    }
    struct stat there {};
    // This has to run before the transfer, since afterwards the name shows the item that arrived.
    // A link is not followed and so counts as a file.
    if (::fstatat(destinationFd, destinationName.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        m_taken = S_ISDIR(there.st_mode) ? Taken::ByFolder : Taken::ByFile;
    }
}

void JournaledPlacement::Finish(RunContext& run, PlacementOutcome outcome,
                                std::string_view arrivedAt, int arrivedFd,
                                const std::string& arrivedName) {
    if (!m_begun) {
        return;
    }
    using journal::Result;
    switch (outcome) {
        case PlacementOutcome::Placed:
            break;
        case PlacementOutcome::Skipped:
            run.Journaled(
                run.journal().Finish(m_seq, Result::Skipped, {}, nullptr, {}, m_dateSource));
            return;
        case PlacementOutcome::LeftChanged:
            run.Journaled(run.journal().Finish(m_seq, Result::Skipped, {}, nullptr,
                                               "changed since it was listed", m_dateSource));
            return;
        case PlacementOutcome::Failed:
            // The text is the session's last error, so the failure must be reported there before
            // Finish is called.
            run.Journaled(run.journal().Finish(m_seq, Result::Failed, {}, nullptr,
                                               run.session().lastError().message(), m_dateSource));
            return;
        case PlacementOutcome::Stopped:
            run.Journaled(
                run.journal().Finish(m_seq, Result::Stopped, {}, nullptr, {}, m_dateSource));
            return;
    }
    Result result = Result::Placed;
    // Under a Keep both name the arrival path differs from the destination, so the result stays
    // Placed although the name was taken. A file arriving at "a.jpg" where another file was is
    // Replaced.
    if (arrivedAt == m_destination && m_taken == Taken::ByFile && !m_isFolder) {
        result = Result::Replaced;
    } else if (arrivedAt == m_destination && m_taken == Taken::ByFolder && m_isFolder) {
        result = Result::Merged;
    }
    // A status already noted at arrival is used first; if the look here fails, the journal is
    // given null.
    if (!m_arrived) {
        struct stat now {};
        if (::fstatat(arrivedFd, arrivedName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0) {
            m_arrived = now;
        }
    }
    run.Journaled(run.journal().Finish(m_seq, result, arrivedAt, m_arrived ? &*m_arrived : nullptr,
                                       {}, m_dateSource));
}

}  // namespace norvane
