#include "ui/sort_runner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <utility>

#include "ui/import_totals.h"
#include "ui/progress_window.h"
#include "ui/qt_asker.h"

namespace norvane {
namespace {

constexpr std::chrono::milliseconds kProgressDelay{300};

}  // namespace

SortRunner::SortRunner(QWidget* owner) : m_owner(owner) {}

SortRunner::~SortRunner() {
    // An end that comes while the runner goes is told to no one.
    blockSignals(true);
    if (m_worker.joinable()) {
        // The worker may be waiting for a question to be answered on this
        // thread: it is told to stop, and this thread keeps answering until
        // it has.
        RequestStop();
        while (!m_workDone) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    // Its end may have been handled meanwhile.
    if (m_worker.joinable()) {
        m_worker.join();
    }
    delete m_progress.data();
}

void SortRunner::StartRun(SortSettings settings, RunOptions options) {
    m_settings = std::move(settings);
    m_runOptions = std::move(options);
    StartOnWorker(Work::Sort,
                  [this](Asker& asker) { m_runReport = RunSort(m_settings, asker, m_runOptions); });
}

void SortRunner::StartImport(SortSettings settings, ImportSources sources, RunOptions options) {
    m_settings = std::move(settings);
    m_importSources = std::move(sources);
    m_runOptions = std::move(options);
    StartOnWorker(Work::Import, [this](Asker& asker) {
        const ImportSize totals = ImportTotals(m_settings, m_importSources);
        // The window is this thread's to touch only.
        QMetaObject::invokeMethod(this, [this, totals] {
            if (m_progress != nullptr) {
                m_progress->ShowImportTotals(totals, m_importSources.mode);
            }
        });
        m_runReport = RunImport(m_settings, m_importSources, asker, m_runOptions);
    });
}

void SortRunner::StartUndo(journal::RunSummary run, UndoOptions options) {
    m_undoRun = std::move(run);
    m_undoOptions = std::move(options);
    StartOnWorker(Work::Undo, [this](Asker& asker) {
        m_undoReport = UndoRun(m_undoRun, asker, m_undoOptions);
    });
}

void SortRunner::StartOnWorker(Work work, std::function<void(Asker&)> job) {
    m_progress = new ProgressWindow(m_owner);
    if (work == Work::Undo) {
        m_progress->ShowUndoing();
    } else if (work == Work::Import) {
        m_progress->ShowImporting();
    }
    m_asker = std::make_unique<QtAsker>(*m_progress);
    if (m_stopRequested) {
        m_asker->RequestStop();
    }
    QtAsker* asker = m_asker.get();
    connect(m_progress, &ProgressWindow::cancelRequested, m_progress,
            [asker] { asker->RequestCancel(); });

    // The work's end is what closes the window; its Cancel and close button
    // only ask the work to stop.
    m_worker = std::thread([this, asker, job = std::move(job)] {
        job(*asker);
        m_workDone = true;
        QMetaObject::invokeMethod(this, &SortRunner::OnWorkerDone, Qt::QueuedConnection);
    });
    // Work that ends at once shows no window that flashes by.
    QTimer::singleShot(kProgressDelay, m_progress, &ProgressWindow::ShowNow);
}

void SortRunner::OnWorkerDone() {
    m_worker.join();
    m_asker.reset();
    // The window goes with its owner, should the owner have gone first.
    if (m_progress != nullptr) {
        m_progress->CloseAtRunEnd();
        delete m_progress.data();
    }
    emit ended();
}

void SortRunner::RequestStop() {
    m_stopRequested = true;
    if (m_asker != nullptr) {
        m_asker->RequestStop();
    }
}

}  // namespace norvane
