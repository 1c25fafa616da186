#include "ui/plan_runner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "engine/preview/plan_sort.h"
#include "ui/progress_window.h"

namespace norvane {
namespace {

constexpr std::chrono::milliseconds kProgressDelay{300};

}  // namespace

PlanRunner::PlanRunner(QWidget* owner) : m_owner(owner) {}

SortPlan PlanRunner::Plan(const SortSettings& settings) {
    ProgressWindow progress(m_owner);
    progress.ShowPlanning();
    QObject::connect(&progress, &ProgressWindow::cancelRequested, &progress,
                     [this] { m_stopRequested = true; });

    PlanOptions options;
    options.stopRequested = [this] { return m_stopRequested.load(); };
    // Waited for: the count shown is never behind, and a Cancel pressed
    // meanwhile stops the walk at its next entry. It happens a few times a
    // second at most, and the window thread never waits for the walk while
    // the walk goes on.
    ProgressWindow* window = &progress;
    options.progress = [window](std::uint64_t lookedAt) {
        QMetaObject::invokeMethod(
            window, [window, lookedAt] { window->ShowLookedAt(lookedAt); },
            Qt::BlockingQueuedConnection);
    };

    SortPlan plan;
    std::atomic<bool> planned = false;
    QEventLoop untilPlanned;
    std::thread worker([&] {
        plan = PlanSort(settings, options);
        planned = true;
        QMetaObject::invokeMethod(&untilPlanned, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // A plan made at once shows no window that flashes by.
    QTimer::singleShot(kProgressDelay, &progress, &ProgressWindow::ShowNow);
    untilPlanned.exec();
    // The application ends every event loop when it quits, this one too,
    // perhaps while the walk waits for its count to be shown: it is stopped,
    // and answered until it has ended.
    while (!planned) {
        m_stopRequested = true;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    worker.join();
    progress.CloseAtRunEnd();
    return plan;
}

}  // namespace norvane
