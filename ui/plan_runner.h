#pragma once

#include <QPointer>
#include <atomic>

#include "engine/preview/sort_plan.h"
#include "engine/sort/sort_settings.h"

class QWidget;

namespace norvane {

// Works out a sort's plan on a worker thread while the progress window
// counts the entries looked at and keeps the interface painting. Its Cancel
// ends the planning, and so does RequestStop; the plan then says it was
// stopped.
class PlanRunner {
public:
    explicit PlanRunner(QWidget* owner);
    PlanRunner(const PlanRunner&) = delete;
    PlanRunner& operator=(const PlanRunner&) = delete;

    SortPlan Plan(const SortSettings& settings);
    void RequestStop() { m_stopRequested = true; }

private:
    QPointer<QWidget> m_owner;
    std::atomic<bool> m_stopRequested = false;
};

}  // namespace norvane
