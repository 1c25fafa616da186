#pragma once

// The asker an undo's moves go through: a name taken between the undo's look
// and its move is never replaced, whatever the person answered elsewhere;
// errors, progress and cancel requests reach the real asker.

#include "engine/asker/asker.h"

namespace norvane::undo {

class NeverReplaceAsker : public Asker {
public:
    explicit NeverReplaceAsker(Asker& asker) : m_asker(asker) {}

    ConflictAnswer AskConflict(const ConflictQuestion&) override {
        return {ConflictDecision::Skip, false};
    }
    ErrorDecision AskError(const ErrorReport& report) override { return m_asker.AskError(report); }
    bool AskYesNo(const std::string& text, const std::string& caption, bool defaultYes) override {
        return m_asker.AskYesNo(text, caption, defaultYes);
    }
    void ReportProgress(const ProgressReport& progress) override {
        m_asker.ReportProgress(progress);
    }
    bool CancelRequested() override { return m_asker.CancelRequested(); }

private:
    Asker& m_asker;
};

}  // namespace norvane::undo
