/*
 * Turns the arguments into one run and its exit status. Parsing comes first, then the folder or
 * archive is settled, then list, undo, forget and dry-run requests go to their own commands; what
 * remains is a sort or an import. A stage that fails returns at once, so later stages can rely on
 * line.settings.inputPath and the options being settled. Questions, progress and the reason for a
 * stop go to standard error, and the summary goes to standard output.
 */
#include "cli/sort_command.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/display.h"
#include "cli/dry_run_command.h"
#include "cli/import_command.h"
#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/same_as_last.h"
#include "cli/stop_signal.h"
#include "cli/summary.h"
#include "cli/terminal_asker.h"
#include "cli/unattended_cli_asker.h"
#include "cli/undo_command.h"
#include "engine/import/import_run.h"
#include "engine/input/input_folder_check.h"
#include "engine/log/run_log.h"
#include "engine/sort/sort_run.h"
#include "engine/sys/sys_ops.h"

namespace norvane::cli {
namespace {

constexpr std::size_t kDefaultWidth = 80;

int UsageFailure(const std::string& error) {
    std::cerr << "norvane-sort: " << error << "\n\n"
              << UsageText() << "\nSee norvane-sort --help for more.\n";
    return kExitUsage;
}

// Asks about standard error because the progress line is drawn there; standard output may be
// redirected without changing the width. A terminal that reports zero columns gets the default as
// well.
std::size_t TerminalWidth() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return kDefaultWidth;
}

// The asker works with `progress` by reference, clearing it before it prints a question, so the
// progress line must outlive the asker.
std::unique_ptr<CommandLineAsker> MakeAsker(const CommandLine& line, bool nobodyToAsk,
                                            ProgressLine& progress) {
    StopSource stop{StopSignalled, ResetStopSignal};
    const std::optional<ConflictDecision> preset = PresetDecision(line.onConflict);
    if (!nobodyToAsk) {
        return std::make_unique<TerminalAsker>(std::cin, std::cerr, progress, stop, line.quiet,
                                               preset);
    }
    // The notice appears only when the choice was left at Ask; somebody who named a choice with
    // --on-conflict gets that choice without a word.
    if (line.onConflict == ConflictChoice::Ask) {
        std::cerr << "norvane-sort: standard input is not a terminal, so nobody can be asked:"
                     " conflicts are skipped\n";
    }
    return std::make_unique<UnattendedCliAsker>(preset.value_or(ConflictDecision::Skip), std::cerr,
                                                progress, stop, line.quiet);
}

}  // namespace

int SortCommand(int argc, char** argv) {
    // An argc of 0 gives an empty range instead of one that starts past its end.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    ParseResult parsed = ParseCommandLine(args);
    switch (parsed.outcome) {
        case ParseOutcome::Help:
            std::cout << HelpText();
            return kExitAllPlaced;
        case ParseOutcome::Version:
            std::cout << VersionText();
            return kExitAllPlaced;
        case ParseOutcome::UsageError:
            return UsageFailure(parsed.error);
        case ParseOutcome::Run:
            break;
    }
    CommandLine& line = parsed.commandLine;
    if (line.command == Command::ForgetRuns) {
        return ForgetRunsCommand(line);
    }
    // --undo=RUN may go without FOLDER: the run's journal names it.
    if (line.command == Command::Undo && line.settings.inputPath.empty()) {
        return UndoCommand(line);
    }
    if (!line.archive.empty() && !SettleImport(line)) {
        return kExitUsage;
    }
    // An import skips the folder check: its archive is wrapped as an accepted result, so the code
    // below handles both cases alike.
    const InputFolderCheck input =
        line.archive.empty()
            ? CheckInputFolder(line.settings.inputPath, {.relativeFromWorkingFolder = true})
            : InputFolderCheck{line.archive, InputRefusal::None, {}};
    if (!input.accepted()) {
        std::cerr << "norvane-sort: " << DisplayPath(input.reason) << "\n";
        return kExitUsage;
    }
    // Must come before TakeLastRunSettings and the commands below, which look runs up by this
    // settled folder.
    line.settings.inputPath = input.folder;
    if (line.sameAsLast && !TakeLastRunSettings(line)) {
        return kExitUsage;
    }
    if (line.command == Command::ListRuns) {
        return ListRunsCommand(line);
    }
    if (line.command == Command::Undo) {
        return UndoCommand(line);
    }
    if (line.command == Command::DryRun) {
        return DryRunCommand(line);
    }
    // Listing, undo and dry run have returned by now, so a missing log location stops only a real
    // sort or import.
    if (line.run.logPath.empty()) {
        line.run.logPath = LogFilePath();
        if (line.run.logPath.empty()) {
            std::cerr << "norvane-sort: there is no place for the run log (no home folder and no"
                         " XDG_STATE_HOME); name one with --log=FILE\n";
            return kExitStopped;
        }
    }

    // Standard input decides whether anybody can be asked, standard error whether progress is
    // drawn. With input from /dev/null at a terminal, progress still shows but no question is put.
    const bool nobodyToAsk = ::isatty(STDIN_FILENO) == 0;
    ProgressLine progress(std::cerr, !line.quiet && ::isatty(STDERR_FILENO) != 0, TerminalWidth());
    std::unique_ptr<CommandLineAsker> asker = MakeAsker(line, nobodyToAsk, progress);
    InstallStopSignals();
    sys::SetStopCheck(StopSignalled);

    const RunReport report =
        line.archive.empty()
            ? RunSort(line.settings, *asker, line.run)
            : RunImport(line.settings,
                        {line.sources, line.importMode, line.verifyCopies, line.duplicates}, *asker,
                        line.run);

    // Takes the progress line off the terminal before the summary and stop text are written.
    progress.Clear();
    if (!line.quiet) {
        std::cout << SummaryText(report, line.run.makeBackup,
                                 line.settings.timeStampKind == TimeStampKind::DateTaken)
                  << std::flush;
    }
    // Printed even with --quiet; a completed run yields an empty text, so nothing appears.
    std::cerr << StopText(report, {nobodyToAsk, StopSignalled(), asker->lastError()});
    return ExitCode(report);
}

}  // namespace norvane::cli
