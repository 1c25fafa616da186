/*
 * Keeps the undo's own journal and the run log, and turns a failure of either into the ending of
 * the report it shares with its caller. Begin opens the journal and comes before any Record; a
 * false from Begin, Record or Log means the undo has to stop. End comes last, since it copies the
 * report's counts into the closing record.
 */
#include "engine/undo/undo_recorder.h"

#include <unistd.h>

#include "engine/journal/journal_files.h"
#include "engine/journal/run_folder.h"
#include "engine/log/run_log.h"

namespace norvane::undo {

UndoRecorder::UndoRecorder(const UndoOptions& options, UndoReport& report)
    : m_options(options),
      m_report(report),
      m_log(options.logPath.empty() ? LogFilePath() : options.logPath) {}

// `start` is a copy of the start record passed in: fields not set below carry over into the undo's
// journal.
bool UndoRecorder::Begin(const journal::RunSummary& run, journal::RunStart start,
                         const std::string& folder) {
    const journal::RunId id = journal::NewRunId();
    const std::string journalFolder =
        m_options.journalFolder.empty() ? journal::JournalFolder() : m_options.journalFolder;
    // Set before the journal is opened, so a report of a failed open still names the file.
    m_report.journalPath =
        journalFolder + "/" + journal::JournalFileName(id.id, journal::JournalKind::Undo);
    start.kind = journal::JournalKind::Undo;
    start.version = NORVANE_VERSION;
    start.started = id.started;
    start.pid = ::getpid();
    start.input = folder;
    start.backup.clear();
    start.backupComplete = false;
    start.undoes = run.id;
    // An undo imports nothing: only the run it takes back names sources.
    start.sources.clear();
    start.importMode.clear();
    if (auto error = m_journal.Open(m_report.journalPath)) {
        m_report.ending = UndoEnding::JournalFailure;
        m_report.error = error;
        return false;
    }
    return Record(start);
}

bool UndoRecorder::Record(const journal::Record& record) {
    if (auto error = m_journal.Append(record)) {
        // An ending already set, such as Stopped, is kept as the first cause; the caller still
        // gets false.
        if (m_report.ending == UndoEnding::Completed) {
            m_report.ending = UndoEnding::JournalFailure;
            m_report.error = error;
        }
        return false;
    }
    return true;
}

bool UndoRecorder::Log(const std::string& from, const std::string& to) {
    if (!m_log.WriteLine({from, " to  ", to})) {
        m_report.ending = UndoEnding::LogFailure;
        m_report.error = m_log.error();
        return false;
    }
    return true;
}

// An undo that left items where the run put them does not count as the
// run taken back: it may be tried again once the way is clear.
std::string UndoRecorder::Ending() const {
    if (m_report.ending != UndoEnding::Completed) {
        return "stopped";
    }
    // Items already back do not count against completion: 5 moved back, 3 already back and none
    // stayed or failed is "completed", while a single failed one makes it "items-stayed".
    return m_report.stayed + m_report.failed == 0 ? "completed" : "items-stayed";
}

void UndoRecorder::End(bool import) {
    // The log is closed before the end record is built, because closing can fail too: the journal
    // then says "stopped" and not "completed".
    m_log.Close();
    if (m_log.error() && m_report.ending == UndoEnding::Completed) {
        m_report.ending = UndoEnding::LogFailure;
        m_report.error = m_log.error();
    }
    journal::RunEnd end{Ending(),
                        {{"movedBack", m_report.movedBack},
                         {"alreadyBack", m_report.alreadyBack},
                         {"stayed", m_report.stayed},
                         {"failed", m_report.failed},
                         {"foldersRemoved", m_report.foldersRemoved},
                         {"foldersMade", m_report.foldersMade}}};
    if (import) {
        end.counts["copiesRemoved"] = m_report.copiesRemoved;
        end.counts["sourcesRestored"] = m_report.sourcesRestored;
    }
    // A failure here can only be told in the report, as the journal itself is what could not be
    // finished.
    if (auto error = m_journal.CloseWith(end); error && m_report.ending == UndoEnding::Completed) {
        m_report.ending = UndoEnding::JournalFailure;
        m_report.error = error;
    }
    m_report.journalPath = m_journal.path();  // compressed, once it ended
}

}  // namespace norvane::undo
