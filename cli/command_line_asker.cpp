/*
 * Tells the user about progress, errors and skipped conflicts, and passes on the stop request.
 * ShowError and NoteSkipped clear the progress line before they write, so a message does not land
 * on top of it, and flush so that it appears at once. Paths go through DisplayPath, so a line
 * break in a name cannot split a message.
 */
#include "cli/command_line_asker.h"

#include <utility>

#include "cli/display.h"

namespace norvane::cli {

std::string ErrorText(const ErrorReport& report) {
    const bool backup = report.phase == RunPhase::Backup;
    std::string text = backup ? "could not back up '" : "could not place '";
    text += DisplayPath(report.item) + "'";
    if (!report.destination.empty()) {
        text += (backup ? " to '" : " at '") + DisplayPath(report.destination) + "'";
    }
    return text + ": " + CauseText(report.cause);
}

CommandLineAsker::CommandLineAsker(std::ostream& messages, ProgressLine& progress, StopSource stop,
                                   bool quiet)
    : m_messages(messages), m_progress(progress), m_stop(std::move(stop)), m_quiet(quiet) {}

void CommandLineAsker::ReportProgress(const ProgressReport& progress) {
    m_progress.Show(progress);
}

bool CommandLineAsker::CancelRequested() {
    // Calling an empty std::function throws, so a missing callback simply means no stop.
    return m_stop.requested && m_stop.requested();
}

void CommandLineAsker::ShowError(const ErrorReport& report) {
    // Each error replaces the one before; m_quiet has no say here.
    m_lastError = report;
    m_progress.Clear();
    m_messages << "norvane-sort: " << ErrorText(report) << '\n' << std::flush;
}

void CommandLineAsker::NoteSkipped(const ConflictQuestion& question) {
    if (m_quiet) {
        return;
    }
    m_progress.Clear();
    m_messages << "norvane-sort: skipped '" << DisplayPath(question.incoming.path) << "': '"
               << DisplayPath(question.existing.path) << "' already exists\n"
               << std::flush;
}

void CommandLineAsker::ForgetStopRequest() {
    if (m_stop.reset) {
        m_stop.reset();
    }
}

}  // namespace norvane::cli
