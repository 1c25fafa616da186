#include "ui/plan_runner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <utility>

#include "engine/preview/plan_sort.h"
#include "ui/progress_window.h"

namespace norvane {
namespace {

constexpr std::chrono::milliseconds kProgressDelay{300};

}  // namespace

PlanRunner::PlanRunner(QWidget* owner) : m_owner(owner) {}

PlanRunner::~PlanRunner() {
    // An end that comes while the runner goes is told to no one.
    blockSignals(true);
    if (m_worker.joinable()) {
        // The walk may be waiting for its count to be shown on this thread:
        // it is stopped, and answered until it has ended.
        m_stopRequested = true;
        while (!m_planned) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    // Its end may have been handled meanwhile.
    if (m_worker.joinable()) {
        m_worker.join();
    }
    delete m_progress.data();
}

void PlanRunner::Start(SortSettings settings, std::vector<std::string> importSources) {
    m_settings = std::move(settings);
    m_progress = new ProgressWindow(m_owner);
    m_progress->ShowPlanning();
    connect(m_progress, &ProgressWindow::cancelRequested, m_progress,
            [this] { m_stopRequested = true; });

    PlanOptions options;
    if (!importSources.empty()) {
        options.importSources = std::move(importSources);
        options.importDuplicates = ArchiveDuplicates::Scope::GroupFolder;
    }
    options.stopRequested = [this] { return m_stopRequested.load(); };
    // Waited for: the count shown is never behind, and a Cancel pressed
    // meanwhile stops the walk at its next entry. It happens a few times a
    // second at most, and the window thread never waits for the walk while
    // the walk goes on.
    ProgressWindow* window = m_progress;
    options.progress = [window](std::uint64_t lookedAt) {
        QMetaObject::invokeMethod(
            window, [window, lookedAt] { window->ShowLookedAt(lookedAt); },
            Qt::BlockingQueuedConnection);
    };

    m_worker = std::thread([this, options = std::move(options)] {
        m_plan = PlanSort(m_settings, options);
        m_planned = true;
        QMetaObject::invokeMethod(this, &PlanRunner::OnWorkerDone, Qt::QueuedConnection);
    });
    // A plan made at once shows no window that flashes by.
    QTimer::singleShot(kProgressDelay, m_progress, &ProgressWindow::ShowNow);
}

void PlanRunner::OnWorkerDone() {
    m_worker.join();
    // The window goes with its owner, should the owner have gone first.
    if (m_progress != nullptr) {
        m_progress->CloseAtRunEnd();
        delete m_progress.data();
    }
    emit ended();
}

}  // namespace norvane
