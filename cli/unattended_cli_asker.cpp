/*
 * Passes every decision to the wrapped UnattendedAsker and adds the reporting, so the rules for
 * conflicts, device errors and yes/no questions stay in one place.
 */
#include "cli/unattended_cli_asker.h"

#include <utility>

namespace norvane::cli {

UnattendedCliAsker::UnattendedCliAsker(ConflictDecision onConflict, std::ostream& messages,
                                       ProgressLine& progress, StopSource stop, bool quiet)
    : CommandLineAsker(messages, progress, std::move(stop), quiet), m_answers(onConflict) {}

ConflictAnswer UnattendedCliAsker::AskConflict(const ConflictQuestion& question) {
    ConflictAnswer answer = m_answers.AskConflict(question);
    // Every conflict comes back here, so each skipped item is reported.
    answer.applyToAll = false;
    // Looks at the answer and not at the configured decision: the member turns Replace into Skip
    // where `canReplace` is false, and that skip is reported too.
    if (answer.decision == ConflictDecision::Skip) {
        NoteSkipped(question);
    }
    return answer;
}

ErrorDecision UnattendedCliAsker::AskError(const ErrorReport& report) {
    ShowError(report);
    return m_answers.AskError(report);
}

bool UnattendedCliAsker::AskYesNo(const std::string& text, const std::string& caption,
                                  bool defaultYes) {
    return m_answers.AskYesNo(text, caption, defaultYes);
}

}  // namespace norvane::cli
