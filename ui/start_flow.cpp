/*
 * Runs a sort or an import through a SortRunner and reports how it ended. Both ways in fill the
 * settings and options, take a fresh runner, announce the start and hand everything over by move;
 * the runner's ended signal is passed on as workEnded. ShowEnd then reads the report out of that
 * same runner, so it needs a run begun before it.
 */
#include "ui/start_flow.h"

#include <QCoreApplication>
#include <utility>

#include "engine/log/run_log.h"
#include "ui/file_manager.h"
#include "ui/log_box.h"
#include "ui/message_box.h"
#include "ui/path_text.h"
#include "ui/run_messages.h"
#include "ui/sort_runner.h"

namespace norvane {

StartFlow::StartFlow(QWidget* owner) : m_owner(owner) {}

// Defined here, where SortRunner is a complete type, as the unique_ptr needs. A runner still at
// work is asked to stop and waited for.
StartFlow::~StartFlow() = default;

void StartFlow::Begin(const std::string& folder, SortSettings settings, bool makeBackup) {
    settings.inputPath = folder;
    RunOptions options;
    options.logPath = LogFilePath();
    options.makeBackup = makeBackup;

    SortRunner& runner = NewRunner();
    // Sent before the worker thread exists. A stop requested in answer to it is kept by the runner
    // and given to the asker once that is made.
    emit workStarted();
    runner.StartRun(std::move(settings), std::move(options));
}

void StartFlow::BeginImport(const std::string& archive, SortSettings settings,
                            ImportSources sources, bool makeBackup) {
    settings.inputPath = archive;
    RunOptions options;
    options.logPath = LogFilePath();
    options.makeBackup = makeBackup;
    SortRunner& runner = NewRunner();
    emit workStarted();
    runner.StartImport(std::move(settings), std::move(sources), std::move(options));
}

SortRunner& StartFlow::NewRunner() {
    if (m_runner != nullptr) {
        // Released first, or the assignment below would delete the runner at once, perhaps while
        // it is still emitting ended.
        m_runner.release()->deleteLater();
    }
    m_runner = std::make_unique<SortRunner>(m_owner);
    connect(m_runner.get(), &SortRunner::ended, this, &StartFlow::workEnded);
    return *m_runner;
}

void StartFlow::RequestStop() {
    if (m_runner != nullptr) {
        m_runner->RequestStop();
    }
}

void StartFlow::ShowEnd() {
    const RunReport& report = m_runner->runReport();
    if (report.ending == RunEnding::BackupDeclined) {
        return;
    }
    if (report.ending == RunEnding::Stopped && report.stopReason == StopReason::LogFailure) {
        ShowAppMessageBox(m_owner, LogFailureText(report.logError, report.logPath), QMessageBox::Ok,
                          QMessageBox::Critical);
        return;
    }
    // The journal stops a run as the log does, and is reported the same way.
    if (report.ending == RunEnding::Stopped && report.stopReason == StopReason::JournalFailure) {
        ShowAppMessageBox(m_owner, LogFailureText(report.journalError, report.journalPath),
                          QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    if (EveryItemPlaced(report)) {
        ShowAppMessageBox(m_owner, QCoreApplication::translate("Norvane", kAllDoneText) +
                                       ExpectedLeftText(report));
    } else {
        // A stop is worth the warning; an ended run with items left is news.
        ShowWithLogButton(
            m_owner, RunSummaryText(report),
            report.ending == RunEnding::Stopped ? QMessageBox::Warning : QMessageBox::Information,
            report.logPath);
    }
    // A stopped run gets here too, unless its log or journal stopped it: items already placed stay
    // placed.
    const QString folder = PathText(report.folderToOpen);
    const OpenOutcome opened = OpenInFileManager(folder);
    if (opened != OpenOutcome::Opened) {
        ShowAppMessageBox(m_owner, NotOpenedText(opened, folder, false));
    }
}

}  // namespace norvane
