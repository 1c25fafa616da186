/*
 * Takes a journaled run back after a confirmation, then tells how that went. Begin picks the run,
 * checks a plan for it and asks, all before any worker starts; the undo itself goes on in a
 * SortRunner, whose ended signal is passed on as workEnded. ShowEnd reads the report and options
 * from that runner, so it is for use only after an undo was started.
 */
#include "ui/undo_flow.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <utility>

#include "engine/journal/journal_files.h"
#include "engine/journal/journal_reader.h"
#include "engine/log/run_log.h"
#include "engine/undo/choose_run.h"
#include "engine/undo/undo.h"
#include "ui/log_box.h"
#include "ui/message_box.h"
#include "ui/path_text.h"
#include "ui/run_messages.h"
#include "ui/sort_runner.h"
#include "ui/undo_messages.h"

namespace norvane {

UndoFlow::UndoFlow(QWidget* owner) : m_owner(owner) {}

UndoFlow::~UndoFlow() = default;

void UndoFlow::Begin(const std::string& folder) {
    const QString folderText = PathText(folder);
    RunChoice choice = ChooseRunToUndo(journal::ListRuns(journal::JournalFolder()), folder);
    // Returning here, or at a refusal or a No below, emits no workStarted and leaves the earlier
    // runner in place.
    if (!choice.run) {
        ShowAppMessageBox(
            m_owner, QCoreApplication::translate("Norvane", kNothingToUndoText).arg(folderText),
            QMessageBox::Ok, QMessageBox::Information);
        return;
    }
    // Refers into choice, which is moved from when the undo starts, so it must not be used after
    // that.
    const journal::RunSummary& run = *choice.run;
    const UndoPlan plan = PlanUndo(run, folder);
    if (plan.refusal != UndoRefusal::None) {
        ShowAppMessageBox(m_owner, UndoRefusalText(plan, folderText));
        return;
    }
    MessageBoxRequest question;
    question.caption = QCoreApplication::applicationName();
    question.text = UndoQuestionText(run, plan);
    question.icon = QMessageBox::Question;
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    // No is both the default and the escape button, so a stray Enter or Escape undoes nothing.
    question.defaultButton = QMessageBox::No;
    question.escapeButton = QMessageBox::No;
    if (ShowMessageBox(m_owner, question) != QMessageBox::Yes) {
        return;
    }

    UndoOptions options;
    options.logPath = LogFilePath();
    options.folder = folder;
    // The last undo's runner may be the one whose end is being shown.
    if (m_runner != nullptr) {
        m_runner.release()->deleteLater();
    }
    m_runner = std::make_unique<SortRunner>(m_owner);
    connect(m_runner.get(), &SortRunner::ended, this, &UndoFlow::workEnded);
    emit workStarted();
    // The plan is not handed over: the worker gets the run and the options, and can still end in a
    // refusal with a plan of its own in the report.
    m_runner->StartUndo(std::move(*choice.run), std::move(options));
}

void UndoFlow::RequestStop() {
    if (m_runner != nullptr) {
        m_runner->RequestStop();
    }
}

void UndoFlow::ShowEnd() {
    const UndoReport& report = m_runner->undoReport();
    const UndoOptions& options = m_runner->undoOptions();
    switch (report.ending) {
        case UndoEnding::Refused:
            ShowAppMessageBox(m_owner, UndoRefusalText(report.plan, PathText(options.folder)));
            return;
        case UndoEnding::LogFailure:
            // The log's path comes from the options this undo began with, the journal's from the
            // report.
            ShowAppMessageBox(m_owner, LogFailureText(report.error, options.logPath),
                              QMessageBox::Ok, QMessageBox::Critical);
            return;
        case UndoEnding::JournalFailure:
            ShowAppMessageBox(m_owner, LogFailureText(report.error, report.journalPath),
                              QMessageBox::Ok, QMessageBox::Critical);
            return;
        case UndoEnding::Completed:
        case UndoEnding::Stopped:
            break;
    }
    ShowWithLogButton(
        m_owner, UndoSummaryText(m_runner->undoRun(), report),
        report.ending == UndoEnding::Stopped ? QMessageBox::Warning : QMessageBox::Information,
        options.logPath);
}

}  // namespace norvane
