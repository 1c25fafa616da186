#pragma once

#include <atomic>

#include "engine/asker/asker.h"

namespace norvane {

class ProgressWindow;

// The engine's questions, asked of the person in dialogs. The engine calls
// from its worker thread; each question is brought to the thread of the
// progress window and the worker waits for the answer there.
class QtAsker : public Asker {
public:
    explicit QtAsker(ProgressWindow& progress);

    ConflictAnswer AskConflict(const ConflictQuestion& question) override;
    ErrorDecision AskError(const ErrorReport& report) override;
    bool AskYesNo(const std::string& text, const std::string& caption, bool defaultYes) override;
    void ReportProgress(const ProgressReport& progress) override;
    bool CancelRequested() override;
    bool ShowsIdenticalFiles() const override { return true; }

    // Cancel pressed: the current phase ends (the backup copy, or the sort).
    void RequestCancel() { m_cancel = true; }
    // The program is closing: the run ends, and nothing more is asked.
    void RequestStop();

private:
    template <typename Answer, typename Ask>
    Answer OnUiThread(Ask ask);

    ProgressWindow& m_progress;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_stop{false};
};

}  // namespace norvane
