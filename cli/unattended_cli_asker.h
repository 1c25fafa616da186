#pragma once

// The asker when nobody is at a terminal: the engine's unattended answers,
// with every error and skipped conflict reported on the way.

#include "cli/command_line_asker.h"

namespace norvane::cli {

class UnattendedCliAsker final : public CommandLineAsker {
public:
    UnattendedCliAsker(ConflictDecision onConflict, std::ostream& messages, ProgressLine& progress,
                       StopSource stop, bool quiet);

    ConflictAnswer AskConflict(const ConflictQuestion& question) override;
    ErrorDecision AskError(const ErrorReport& report) override;
    bool AskYesNo(const std::string& text, const std::string& caption, bool defaultYes) override;

private:
    UnattendedAsker m_answers;
};

}  // namespace norvane::cli
