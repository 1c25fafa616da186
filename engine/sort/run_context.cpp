/*
 * Keeps the shared state of one sort run: its counts, the folders it made and the first journal
 * error. Journal writes made here pass through Journaled, whose stored error ShouldStop then
 * reports along with a log failure or a pending cancel.
 */
#include "engine/sort/run_context.h"

#include <utility>

namespace norvane {

// Settings and session are held by reference, so both must outlive the run.
RunContext::RunContext(const SortSettings& settings, TransferSession& session, std::string logPath)
    : m_settings(settings), m_session(session), m_log(std::move(logPath)) {}

// The session is polled only while log and journal are free of errors.
bool RunContext::ShouldStop() {
    return logError() || m_journalError || m_session.CancelPending();
}

// The first error sticks: a later successful write still returns false.
bool RunContext::Journaled(std::error_code error) {
    if (error && !m_journalError) {
        m_journalError = error;
    }
    return !m_journalError;
}

void RunContext::NoteJunk(std::string_view path) {
    ++m_counts.leftJunk;
    // The count goes on past the limit: 1200 junk items give leftJunk 1200 and 1000 paths.
    if (m_junkPaths.size() < kJunkListed) {
        m_junkPaths.emplace_back(path);
    }
}

void RunContext::JournalLeftNewer(std::string_view path) {
    if (m_journal.begun()) {
        Journaled(m_journal.LeftNewer(path));
    }
}

void RunContext::RememberMadeFolder(const MadeFolder& made) {
    m_madeFolders.push_back(made);
    // Makes IsOwnFolder true for this folder, whether or not a journal was begun.
    m_ownFolders.insert(made.identity);
    if (m_journal.begun()) {
        Journaled(m_journal.FolderMade(made.path, made.identity.device, made.identity.inode));
    }
}

void RunContext::Count(PlacementOutcome outcome) {
    switch (outcome) {
        case PlacementOutcome::Placed:
            ++m_counts.placed;
            break;
        case PlacementOutcome::Skipped:
            ++m_counts.skipped;
            break;
        case PlacementOutcome::Failed:
            ++m_counts.failed;
            break;
        case PlacementOutcome::LeftChanged:
            ++m_counts.leftChanged;
            break;
        // A stopped item raises no counter, so the counts may add up to less than the items met.
        case PlacementOutcome::Stopped:
            break;
    }
}

void RunContext::CountDateSource(DateSource source) {
    switch (source) {
        case DateSource::Embedded:
            ++m_counts.byDateTaken;
            break;
        case DateSource::Sidecar:
            ++m_counts.byExportSidecar;
            break;
        case DateSource::Name:
            ++m_counts.byFileName;
            break;
        case DateSource::Modified:
            // Shares its counter with items grouped by GroupClock::ModifiedTime.
            ++m_counts.byModifiedTime;
            break;
    }
}

void RunContext::NoteGrouped(const Grouping& grouping, PlacementOutcome outcome) {
    if (outcome != PlacementOutcome::Placed) {
        return;
    }
    switch (grouping.clock) {
        case GroupClock::DateTaken:
            CountDateSource(grouping.dateSource);
            break;
        case GroupClock::ModifiedTime:
            ++m_counts.byModifiedTime;
            break;
        case GroupClock::MainFile:
            ++m_counts.withMainFile;
            // Counted on top of withMainFile, so one split sidecar raises both.
            if (!grouping.otherMainFile.empty()) {
                ++m_counts.sidecarsWithSplitMainFiles;
            }
            break;
        case GroupClock::FileStamp:
            break;
    }
}

}  // namespace norvane
