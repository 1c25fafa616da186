#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/sort_settings.h"
#include "engine/preview/sort_plan.h"

class QWidget;

namespace norvane {

class ProgressWindow;

// Works out a sort's plan on a worker thread while the progress window
// counts the entries looked at and keeps the interface painting. Start
// returns at once; ended() follows once the plan is made and the window is
// gone. Its Cancel ends the planning, and so does RequestStop; the plan then
// says it was stopped. One runner makes one plan.
class PlanRunner : public QObject {
    Q_OBJECT

public:
    explicit PlanRunner(QWidget* owner);
    // Planning still going on is stopped and waited for.
    ~PlanRunner() override;
    PlanRunner(const PlanRunner&) = delete;
    PlanRunner& operator=(const PlanRunner&) = delete;

    // With `importSources`, the plan is of their import into
    // `settings.inputPath`, the archive, whose files are looked at for
    // those already there as the run looks.
    void Start(SortSettings settings, std::vector<std::string> importSources = {});
    // The plan, once ended() came; it is handed over, once.
    SortPlan TakePlan() { return std::move(m_plan); }
    void RequestStop() { m_stopRequested = true; }

signals:
    void ended();

private:
    void OnWorkerDone();

    QPointer<QWidget> m_owner;
    QPointer<ProgressWindow> m_progress;
    std::thread m_worker;
    std::atomic<bool> m_stopRequested = false;
    std::atomic<bool> m_planned = false;
    SortSettings m_settings;
    SortPlan m_plan;
};

}  // namespace norvane
