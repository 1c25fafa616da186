#pragma once

// An Asker for tests: scripted answers given in order (then a default), a
// record of every question and progress report, and a cancel switch that can
// be thrown at once or after a number of polls.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/asker/asker.h"

namespace norvane::testing {

struct YesNoQuestion {
    std::string text;
    std::string caption;
    bool defaultYes = false;
};

class ScriptedAsker : public Asker {
public:
    // Answers used in order; once used up, the default answers.
    void QueueConflict(ConflictDecision decision, bool applyToAll = false);
    void QueueError(ErrorDecision decision);
    void QueueYesNo(bool yes);
    void SetDefaultConflict(ConflictDecision decision, bool applyToAll = false);
    void SetDefaultError(ErrorDecision decision);
    void SetDefaultYesNo(bool yes);

    // The cancel switch: on now, or on after `polls` more calls of
    // CancelRequested that answered false.
    void Cancel() { m_cancelled = true; }
    void CancelAfterPolls(std::uint64_t polls) { m_cancelAfterPolls = polls; }
    // Called on every progress report (after it is recorded).
    void OnProgress(std::function<void(const ProgressReport&)> hook) {
        m_onProgress = std::move(hook);
    }

    const std::vector<ConflictQuestion>& conflicts() const { return m_conflicts; }
    const std::vector<ErrorReport>& errors() const { return m_errors; }
    const std::vector<YesNoQuestion>& yesNoQuestions() const { return m_yesNo; }
    const std::vector<ProgressReport>& progress() const { return m_progress; }
    std::size_t conflictCount() const { return m_conflicts.size(); }
    std::size_t errorCount() const { return m_errors.size(); }
    std::size_t yesNoCount() const { return m_yesNo.size(); }
    std::uint64_t cancelPolls() const { return m_polls; }

    ConflictAnswer AskConflict(const ConflictQuestion& question) override;
    ErrorDecision AskError(const ErrorReport& report) override;
    bool AskYesNo(const std::string& text, const std::string& caption, bool defaultYes) override;
    void ReportProgress(const ProgressReport& progress) override;
    bool CancelRequested() override;
    bool ShowsIdenticalFiles() const override { return m_showsIdenticalFiles; }
    // As the dialog does: the question's `identical` is read.
    void ShowIdenticalFiles() { m_showsIdenticalFiles = true; }

private:
    std::deque<ConflictAnswer> m_conflictScript;
    std::deque<ErrorDecision> m_errorScript;
    std::deque<bool> m_yesNoScript;
    ConflictAnswer m_defaultConflict{ConflictDecision::Skip, false};
    ErrorDecision m_defaultError = ErrorDecision::Skip;
    bool m_defaultYesNo = false;
    bool m_showsIdenticalFiles = false;

    bool m_cancelled = false;
    std::optional<std::uint64_t> m_cancelAfterPolls;
    std::uint64_t m_polls = 0;
    std::function<void(const ProgressReport&)> m_onProgress;

    std::vector<ConflictQuestion> m_conflicts;
    std::vector<ErrorReport> m_errors;
    std::vector<YesNoQuestion> m_yesNo;
    std::vector<ProgressReport> m_progress;
};

}  // namespace norvane::testing
