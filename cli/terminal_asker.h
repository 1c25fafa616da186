#pragma once

// The asker for a person at a terminal: questions on `out`, answers read a
// line at a time from `in`. A closed input answers as carefully as it can:
// Cancel, Stop, No.

#include <istream>
#include <optional>

#include "cli/command_line_asker.h"

namespace norvane::cli {

class TerminalAsker final : public CommandLineAsker {
public:
    // With `presetConflict` (--on-conflict=skip, replace or keep-both) no
    // conflict question is asked.
    TerminalAsker(std::istream& in, std::ostream& out, ProgressLine& progress, StopSource stop,
                  bool quiet, std::optional<ConflictDecision> presetConflict);

    ConflictAnswer AskConflict(const ConflictQuestion& question) override;
    // A person reads the question only when no answer was chosen beforehand.
    bool ShowsIdenticalFiles() const override { return !m_presetConflict; }
    ErrorDecision AskError(const ErrorReport& report) override;
    bool AskYesNo(const std::string& text, const std::string& caption, bool defaultYes) override;

private:
    // The answer line without surrounding blanks, or none once input has ended.
    std::optional<std::string> ReadAnswer(const std::string& prompt);

    std::istream& m_in;
    std::optional<ConflictDecision> m_presetConflict;
};

}  // namespace norvane::cli
