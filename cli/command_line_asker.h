#pragma once

// What both of norvane-sort's askers share: the progress line, the stop
// request from Ctrl-C, and how errors and skipped conflicts are reported.

#include <functional>
#include <optional>
#include <ostream>

#include "cli/progress_line.h"
#include "engine/asker/asker.h"

namespace norvane::cli {

// Whether a stop was asked for (Ctrl-C), and how to forget it once it has
// ended the phase it was meant for.
struct StopSource {
    std::function<bool()> requested;
    std::function<void()> reset;
};

class CommandLineAsker : public Asker {
public:
    // `messages` is where errors and notes go; `quiet` drops the notes only.
    CommandLineAsker(std::ostream& messages, ProgressLine& progress, StopSource stop, bool quiet);

    void ReportProgress(const ProgressReport& progress) override;
    bool CancelRequested() override;

    // The last error shown, so a stop can name its cause.
    const std::optional<ErrorReport>& lastError() const { return m_lastError; }

protected:
    void ShowError(const ErrorReport& report);
    void NoteSkipped(const ConflictQuestion& question);
    void ForgetStopRequest();
    std::ostream& messages() { return m_messages; }
    ProgressLine& progress() { return m_progress; }

private:
    std::ostream& m_messages;
    ProgressLine& m_progress;
    StopSource m_stop;
    bool m_quiet;
    std::optional<ErrorReport> m_lastError;
};

// "could not place 'X' at 'Y': <cause>", one line without the newline.
std::string ErrorText(const ErrorReport& report);

}  // namespace norvane::cli
