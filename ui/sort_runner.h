#pragma once

#include <QPointer>
#include <functional>

#include "engine/journal/journal_reader.h"
#include "engine/sort/sort_run.h"
#include "engine/sort/sort_settings.h"
#include "engine/undo/undo.h"

class QWidget;

namespace norvane {

class QtAsker;

// Runs one sort, or one undo, on a worker thread while its modal progress
// window keeps the interface painting; the engine's questions come back to
// this thread as dialogs. Run and Undo return when the work has ended,
// however it ended.
class SortRunner {
public:
    explicit SortRunner(QWidget* owner);
    SortRunner(const SortRunner&) = delete;
    SortRunner& operator=(const SortRunner&) = delete;

    // The run leaves `settings` as they are; its start time comes back in
    // the report.
    RunReport Run(const SortSettings& settings, const RunOptions& options);

    // Takes `run` back, with the same window and the same questions.
    UndoReport Undo(const journal::RunSummary& run, const UndoOptions& options);

    // The program is closing: the run stops after its current item and asks
    // nothing more.
    void RequestStop();

private:
    enum class Work { Sort, Undo };
    void OnWorker(Work work, const std::function<void(Asker&)>& job);

    QPointer<QWidget> m_owner;
    QtAsker* m_asker = nullptr;  // set while Run is running
    bool m_stopRequested = false;
};

}  // namespace norvane
