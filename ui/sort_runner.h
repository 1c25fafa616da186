#pragma once

#include <QPointer>

#include "engine/sort/sort_run.h"
#include "engine/sort/sort_settings.h"

class QWidget;

namespace norvane {

class QtAsker;

// Runs one sort on a worker thread while its modal progress window keeps the
// interface painting; the engine's questions come back to this thread as
// dialogs. Run returns when the run has ended, however it ended.
class SortRunner {
public:
    explicit SortRunner(QWidget* owner);
    SortRunner(const SortRunner&) = delete;
    SortRunner& operator=(const SortRunner&) = delete;

    // `settings` is the run's own: the walk extends its input path with '/'
    // and the run stores its start time there.
    RunReport Run(SortSettings& settings, const RunOptions& options);

    // The program is closing: the run stops after its current item and asks
    // nothing more.
    void RequestStop();

private:
    QPointer<QWidget> m_owner;
    QtAsker* m_asker = nullptr;  // set while Run is running
    bool m_stopRequested = false;
};

}  // namespace norvane
