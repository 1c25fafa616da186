/*
 * Puts conflicts, errors and yes-or-no questions to a person and turns the typed lines into
 * decisions. Each question clears or follows the progress output, prints a prompt and reads
 * through ReadAnswer, which returns no value once input has ended. An answer that is not
 * understood repeats the prompt, while ended input leaves the loop with a cautious decision, so a
 * closed input cannot make it ask forever. A conflict decision preset at construction bypasses the
 * conflict prompt but not the other questions.
 */
#include "cli/terminal_asker.h"

#include <string>
#include <utility>

#include "cli/display.h"

namespace norvane::cli {
namespace {

// The carriage return is among the blanks because getline removes only the newline: "s\r" from
// input with CRLF line ends becomes "s". A line of blanks becomes empty.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string ItemLine(const char* label, const ItemSummary& item) {
    std::string line = std::string("  ") + label;
    line += item.isFolder ? "folder" : DisplaySize(item.size);
    line += ", modified " + DisplayTime(item.modified);
    line += "  '" + DisplayPath(item.path) + "'\n";
    return line;
}

// Offers "r" only under the same canReplace flag that ConflictAnswerFor checks, so the prompt and
// the accepted letters must change together.
std::string ConflictPrompt(const ConflictQuestion& question) {
    std::string prompt = question.canReplace ? "Replace (r), skip (s), keep both (k) or cancel (c)"
                                             : "Skip (s), keep both (k) or cancel (c)";
    prompt += question.phase == RunPhase::Backup
                  ? "? Upper case for every further conflict of the backup: "
                  : "? Upper case for every further conflict of the sort: ";
    return prompt;
}

// Accepts exactly one letter, and its case sets the second field: "s" skips this conflict, "S"
// this and the further ones. No value means that the caller asks again, so the word "skip" is not
// accepted here.
std::optional<ConflictAnswer> ConflictAnswerFor(const std::string& answer, bool canReplace) {
    if (answer.size() != 1) {
        return std::nullopt;
    }
    const char letter = answer.front();
    const bool forAll = letter >= 'A' && letter <= 'Z';
    switch (letter) {
        case 'r':
        case 'R':
            // A Replace that was not offered counts as an answer not understood, never as a Skip.
            if (!canReplace) {
                return std::nullopt;
            }
            return ConflictAnswer{ConflictDecision::Replace, forAll};
        case 's':
        case 'S':
            return ConflictAnswer{ConflictDecision::Skip, forAll};
        case 'k':
        case 'K':
            return ConflictAnswer{ConflictDecision::KeepBoth, forAll};
        case 'c':
        case 'C':
            // Upper and lower case give the same answer here; Cancel is not passed on as a choice
            // for further conflicts.
            return ConflictAnswer{ConflictDecision::Cancel, false};
        default:
            return std::nullopt;
    }
}

// Takes whole words as well as letters, but in lower case only: "S" returns no value and the
// question is put again.
std::optional<ErrorDecision> ErrorDecisionFor(const std::string& answer) {
    if (answer == "s" || answer == "skip") {
        return ErrorDecision::Skip;
    }
    if (answer == "a" || answer == "all") {
        return ErrorDecision::SkipAll;
    }
    if (answer == "t" || answer == "stop") {
        return ErrorDecision::Stop;
    }
    return std::nullopt;
}

}  // namespace

// Keeps a reference to the input stream, which must live as long as the asker.
TerminalAsker::TerminalAsker(std::istream& in, std::ostream& out, ProgressLine& progress,
                             StopSource stop, bool quiet,
                             std::optional<ConflictDecision> presetConflict)
    : CommandLineAsker(out, progress, std::move(stop), quiet),
      m_in(in),
      m_presetConflict(presetConflict) {}

// Callers must tell the two empty results apart: an empty string is a person pressing Enter, no
// value is the end of input. The flush makes the prompt visible before the read blocks.
std::optional<std::string> TerminalAsker::ReadAnswer(const std::string& prompt) {
    messages() << prompt << std::flush;
    std::string line;
    if (!std::getline(m_in, line)) {
        // Nobody pressed Enter, so the prompt's line is ended here before other messages follow.
        messages() << '\n' << std::flush;
        return std::nullopt;
    }
    return Trimmed(line);
}

ConflictAnswer TerminalAsker::AskConflict(const ConflictQuestion& question) {
    if (m_presetConflict) {
        ConflictDecision decision = *m_presetConflict;
        // A preset Replace cannot hold where replacing is not possible, so that one conflict
        // becomes a Skip and is noted as skipped. The preset itself is unchanged, and the next
        // replaceable conflict is still replaced.
        if (decision == ConflictDecision::Replace && !question.canReplace) {
            decision = ConflictDecision::Skip;
        }
        if (decision == ConflictDecision::Skip) {
            NoteSkipped(question);
        }
        return {decision, false};
    }
    progress().Clear();
    messages() << "'" << DisplayPath(question.existing.path) << "' already exists.\n"
               << ItemLine("existing: ", question.existing)
               << ItemLine("incoming: ", question.incoming);
    if (question.identical) {
        messages() << "  The two files are identical: the same size and the same bytes.\n";
    }
    const std::string prompt = ConflictPrompt(question);
    while (true) {
        const std::optional<std::string> answer = ReadAnswer(prompt);
        if (!answer) {
            return {ConflictDecision::Cancel, false};
        }
        if (auto decision = ConflictAnswerFor(*answer, question.canReplace)) {
            return *decision;
        }
    }
}

ErrorDecision TerminalAsker::AskError(const ErrorReport& report) {
    ShowError(report);
    while (true) {
        const std::optional<std::string> answer =
            ReadAnswer("Skip (s), skip all further errors (a) or stop (t)? ");
        if (!answer) {
            return ErrorDecision::Stop;
        }
        if (auto decision = ErrorDecisionFor(*answer)) {
            return *decision;
        }
    }
}

// The default counts only for an empty line. When input ends the result is No even with
// defaultYes, since no person agreed to anything.
bool TerminalAsker::AskYesNo(const std::string& text, const std::string& caption, bool defaultYes) {
    progress().Clear();
    messages() << caption << '\n';
    const std::string prompt = text + (defaultYes ? " [Y/n] " : " [y/N] ");
    while (true) {
        const std::optional<std::string> answer = ReadAnswer(prompt);
        if (!answer) {
            return false;
        }
        bool yes = defaultYes;
        if (*answer == "y" || *answer == "Y" || *answer == "yes") {
            yes = true;
        } else if (*answer == "n" || *answer == "N" || *answer == "no") {
            yes = false;
        } else if (!answer->empty()) {
            // Anything else, "YES" in capitals included, is asked again rather than taken as the
            // default.
            continue;
        }
        // A stop asked for during the backup ended the backup; the answer
        // decides whether the sort runs, so it must not end the sort as well.
        ForgetStopRequest();
        return yes;
    }
}

}  // namespace norvane::cli
