#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/sort_settings.h"
#include "engine/import/import_run.h"
#include "engine/journal/journal_reader.h"
#include "engine/sort/sort_run.h"
#include "engine/undo/undo.h"

class QWidget;

namespace norvane {

class Asker;
class ProgressWindow;
class QtAsker;

// Runs one sort, or one undo, on a worker thread while its modal progress
// window keeps the interface painting; the engine's questions come back to
// this thread as dialogs. StartRun and StartUndo return at once; ended()
// follows once the work has ended, however it ended, and the window is gone.
// One runner does one piece of work.
class SortRunner : public QObject {
    Q_OBJECT

public:
    explicit SortRunner(QWidget* owner);
    // Work still going on is asked to stop, and waited for while its
    // questions are answered.
    ~SortRunner() override;
    SortRunner(const SortRunner&) = delete;
    SortRunner& operator=(const SortRunner&) = delete;

    // The run leaves `settings` as they are; its start time comes back in
    // the report.
    void StartRun(SortSettings settings, RunOptions options);
    // The import of `sources` into `settings.inputPath`, the archive, with
    // the same window and the same questions. The sources are listed first,
    // so the window tells the files and bytes to go and the time left.
    void StartImport(SortSettings settings, ImportSources sources, RunOptions options);
    // Takes `run` back, with the same window and the same questions.
    void StartUndo(journal::RunSummary run, UndoOptions options);

    // What the work ended with, once ended() came.
    const SortSettings& settings() const { return m_settings; }
    const RunReport& runReport() const { return m_runReport; }
    const journal::RunSummary& undoRun() const { return m_undoRun; }
    const UndoOptions& undoOptions() const { return m_undoOptions; }
    const UndoReport& undoReport() const { return m_undoReport; }

    // The program is closing: the run stops after its current item and asks
    // nothing more.
    void RequestStop();

signals:
    void ended();

private:
    enum class Work { Sort, Import, Undo };
    void StartOnWorker(Work work, std::function<void(Asker&)> job);
    void OnWorkerDone();

    QPointer<QWidget> m_owner;
    QPointer<ProgressWindow> m_progress;
    std::unique_ptr<QtAsker> m_asker;  // set while the work goes on
    std::thread m_worker;
    std::atomic<bool> m_workDone = false;
    bool m_stopRequested = false;

    SortSettings m_settings;
    RunOptions m_runOptions;
    ImportSources m_importSources;
    RunReport m_runReport;
    journal::RunSummary m_undoRun;
    UndoOptions m_undoOptions;
    UndoReport m_undoReport;
};

}  // namespace norvane
