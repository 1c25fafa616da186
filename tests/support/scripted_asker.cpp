/*
 * Plays the person answering the engine's questions. A question is first recorded, then answered
 * from the front of its own queue, or with that queue's default once it is empty. Progress reports
 * are recorded and passed to an optional hook, while cancel polls are counted and may throw the
 * cancel switch.
 */
#include "tests/support/scripted_asker.h"

namespace norvane::testing {
namespace {

template <typename T>
T TakeNext(std::deque<T>& script, const T& fallback) {
    if (script.empty()) {
        return fallback;
    }
    // Copied before pop_front, which destroys the element that front() refers to.
    T next = script.front();
    script.pop_front();
    return next;
}

}  // namespace

void ScriptedAsker::QueueConflict(ConflictDecision decision, bool applyToAll) {
    m_conflictScript.push_back({decision, applyToAll});
}

void ScriptedAsker::QueueError(ErrorDecision decision) {
    m_errorScript.push_back(decision);
}

void ScriptedAsker::QueueYesNo(bool yes) {
    m_yesNoScript.push_back(yes);
}

void ScriptedAsker::SetDefaultConflict(ConflictDecision decision, bool applyToAll) {
    m_defaultConflict = {decision, applyToAll};
}

void ScriptedAsker::SetDefaultError(ErrorDecision decision) {
    m_defaultError = decision;
}

void ScriptedAsker::SetDefaultYesNo(bool yes) {
    m_defaultYesNo = yes;
}

ConflictAnswer ScriptedAsker::AskConflict(const ConflictQuestion& question) {
    m_conflicts.push_back(question);
    return TakeNext(m_conflictScript, m_defaultConflict);
}

ErrorDecision ScriptedAsker::AskError(const ErrorReport& report) {
    m_errors.push_back(report);
    return TakeNext(m_errorScript, m_defaultError);
}

bool ScriptedAsker::AskYesNo(const std::string& text, const std::string& caption, bool defaultYes) {
    m_yesNo.push_back({text, caption, defaultYes});
    return TakeNext(m_yesNoScript, m_defaultYesNo);
}

void ScriptedAsker::ReportProgress(const ProgressReport& progress) {
    m_progress.push_back(progress);
    // The hook may call Cancel(); the next CancelRequested then answers true.
    if (m_onProgress) {
        m_onProgress(progress);
    }
}

bool ScriptedAsker::CancelRequested() {
    ++m_polls;
    // After CancelAfterPolls(2), two polls answer false (2 to 1, 1 to 0) and the third answers
    // true, as does every later one.
    if (!m_cancelled && m_cancelAfterPolls) {
        if (*m_cancelAfterPolls == 0) {
            m_cancelled = true;
        } else {
            --*m_cancelAfterPolls;
        }
    }
    return m_cancelled;
}

}  // namespace norvane::testing
