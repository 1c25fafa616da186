#include "ui/sort_runner.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <thread>

#include "ui/progress_window.h"
#include "ui/qt_asker.h"

namespace norvane {
namespace {

constexpr std::chrono::milliseconds kProgressDelay{300};

}  // namespace

SortRunner::SortRunner(QWidget* owner) : m_owner(owner) {}

RunReport SortRunner::Run(const SortSettings& settings, const RunOptions& options) {
    RunReport report;
    OnWorker(Work::Sort, [&](Asker& asker) { report = RunSort(settings, asker, options); });
    return report;
}

UndoReport SortRunner::Undo(const journal::RunSummary& run, const UndoOptions& options) {
    UndoReport report;
    OnWorker(Work::Undo, [&](Asker& asker) { report = UndoRun(run, asker, options); });
    return report;
}

void SortRunner::OnWorker(Work work, const std::function<void(Asker&)>& job) {
    ProgressWindow progress(m_owner);
    if (work == Work::Undo) {
        progress.ShowUndoing();
    }
    QtAsker asker(progress);
    m_asker = &asker;
    if (m_stopRequested) {
        asker.RequestStop();
    }
    QObject::connect(&progress, &ProgressWindow::cancelRequested, &progress,
                     [&asker] { asker.RequestCancel(); });

    // The work's end is what closes this loop; the progress window's Cancel
    // and close button only ask it to stop.
    QEventLoop untilRunEnds;
    std::thread worker([&] {
        job(asker);
        QMetaObject::invokeMethod(&untilRunEnds, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Work that ends at once shows no window that flashes by.
    QTimer::singleShot(kProgressDelay, &progress, &ProgressWindow::ShowNow);
    untilRunEnds.exec();
    worker.join();

    m_asker = nullptr;
    progress.CloseAtRunEnd();
}

void SortRunner::RequestStop() {
    m_stopRequested = true;
    if (m_asker != nullptr) {
        m_asker->RequestStop();
    }
}

}  // namespace norvane
