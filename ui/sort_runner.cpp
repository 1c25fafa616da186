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

RunReport SortRunner::Run(SortSettings& settings, const RunOptions& options) {
    ProgressWindow progress(m_owner);
    QtAsker asker(progress);
    m_asker = &asker;
    if (m_stopRequested) {
        asker.RequestStop();
    }
    QObject::connect(&progress, &ProgressWindow::cancelRequested, &progress,
                     [&asker] { asker.RequestCancel(); });

    // The run's end is what closes this loop; the progress window's Cancel
    // and close button only ask the run to stop.
    QEventLoop untilRunEnds;
    RunReport report;
    std::thread worker([&] {
        report = RunSort(settings, asker, options);
        QMetaObject::invokeMethod(&untilRunEnds, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // A run that ends at once shows no window that flashes by.
    QTimer::singleShot(kProgressDelay, &progress, &ProgressWindow::ShowNow);
    untilRunEnds.exec();
    worker.join();

    m_asker = nullptr;
    progress.CloseAtRunEnd();
    return report;
}

void SortRunner::RequestStop() {
    m_stopRequested = true;
    if (m_asker != nullptr) {
        m_asker->RequestStop();
    }
}

}  // namespace norvane
