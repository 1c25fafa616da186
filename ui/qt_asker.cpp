/*
 * Carries questions from the engine's worker thread to the thread that owns the progress window,
 * and holds the worker until the dialog is answered. Progress reports take the same road but are
 * queued without waiting. Two atomic flags join the threads: a cancel, which a yes/no question
 * clears, and a stop, which nothing here clears and which makes later questions answer themselves.
 */
#include "ui/qt_asker.h"

#include <QMetaObject>
#include <QString>
#include <QThread>

#include "ui/conflict_dialog.h"
#include "ui/engine_texts.h"
#include "ui/error_dialog.h"
#include "ui/message_box.h"
#include "ui/progress_window.h"

namespace norvane {

QtAsker::QtAsker(ProgressWindow& progress) : m_progress(progress) {}

template <typename Answer, typename Ask>
Answer QtAsker::OnUiThread(Ask ask) {
    // A question stands over the progress window, which is up by then.
    const auto showAndAsk = [this, &ask] {
        m_progress.ShowNow();
        return ask();
    };
    // A blocking queued call to the caller's own thread would deadlock, so a call already on the
    // window's thread asks directly. Otherwise the caller sleeps until the answer is written,
    // which is why the lambdas may capture its locals by reference.
    if (QThread::currentThread() == m_progress.thread()) {
        return showAndAsk();
    }
    Answer answer{};
    QMetaObject::invokeMethod(&m_progress, showAndAsk, Qt::BlockingQueuedConnection, &answer);
    return answer;
}

ConflictAnswer QtAsker::AskConflict(const ConflictQuestion& question) {
    if (m_stop) {
        return {ConflictDecision::Cancel, true};
    }
    return OnUiThread<ConflictAnswer>([this, &question] {
        ConflictDialog dialog(question, &m_progress);
        return dialog.Ask();
    });
}

ErrorDecision QtAsker::AskError(const ErrorReport& report) {
    // After a stop no dialog opens: the engine gets Stop at once.
    if (m_stop) {
        return ErrorDecision::Stop;
    }
    return OnUiThread<ErrorDecision>([this, &report] {
        ErrorDialog dialog(report, &m_progress);
        return dialog.Ask();
    });
}

bool QtAsker::AskYesNo(const std::string& text, const std::string& caption, bool defaultYes) {
    if (m_stop) {
        return false;
    }
    return OnUiThread<bool>([this, &text, &caption, defaultYes] {
        // A cancel that ended the backup copy has done its work; the answer
        // decides whether the sort goes on.
        m_cancel = false;
        // The button is rearmed together with the flag; otherwise it would still show a cancel
        // that CancelRequested no longer reports.
        m_progress.RearmCancel();
        MessageBoxRequest request;
        request.text = EngineText(text);
        request.caption = EngineText(caption);
        request.buttons = QMessageBox::Yes | QMessageBox::No;
        request.defaultButton = defaultYes ? QMessageBox::Yes : QMessageBox::No;
        return ShowMessageBox(&m_progress, request) == QMessageBox::Yes;
    });
}

void QtAsker::ReportProgress(const ProgressReport& progress) {
    // Not waited for: the run goes on while the window repaints.
    ProgressWindow* window = &m_progress;
    // The report is copied into the lambda because the caller's reference may be gone when the
    // queued call runs. With the window as context, calls still pending when it is destroyed are
    // dropped.
    QMetaObject::invokeMethod(
        window, [window, progress] { window->Show(progress); }, Qt::QueuedConnection);
}

bool QtAsker::CancelRequested() {
    // A stop also counts as a cancel, and still does after AskYesNo has cleared m_cancel.
    return m_cancel || m_stop;
}

void QtAsker::RequestStop() {
    m_stop = true;
}

}  // namespace norvane
