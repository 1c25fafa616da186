/*
 * Lists, forgets and takes back journaled runs. All three commands start from the run journals in
 * the journal folder; listing and forgetting work on their summaries, while undo chooses one run,
 * plans it, shows the plan and then carries it out through an asker. Undo can be refused at the
 * choice, at the plan or when it is carried out, and all three refusals end with the usage status.
 * Details of items that stay go to standard error, and the counts go to standard output unless
 * --quiet is given.
 */
#include "cli/undo_command.h"

#include <unistd.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/display.h"
#include "cli/progress_line.h"
#include "cli/stop_signal.h"
#include "cli/summary.h"
#include "cli/terminal_asker.h"
#include "cli/unattended_cli_asker.h"
#include "engine/journal/journal_files.h"
#include "engine/journal/journal_reader.h"
#include "engine/journal/old_journals.h"
#include "engine/log/run_log.h"
#include "engine/sys/clock.h"
#include "engine/sys/sys_ops.h"
#include "engine/undo/choose_run.h"
#include "engine/undo/undo.h"

namespace norvane::cli {
namespace {

int Refuse(const std::string& message) {
    std::cerr << "norvane-sort: " << message << "\n";
    return kExitUsage;
}

// The first match wins, so what an undo did outranks how the run itself ended: a run that was cut
// off and later taken back reads "taken back". The ending is read last because run.end may hold no
// value.
std::string StateOf(const journal::RunSummary& run) {
    if (run.undone) {
        return "taken back";
    }
    if (run.undoLeftItems) {
        return "partly taken back";
    }
    if (run.undoInterrupted) {
        return "undo interrupted";
    }
    if (!run.end) {
        return "cut off";
    }
    return run.end->ending;
}

// Returns the chosen run, or none with the reason in `problem`. The folder may be empty when
// --undo=RUN was given alone, in which case the run id has to identify the run.
std::optional<journal::RunSummary> ChooseRun(const CommandLine& line, std::string& problem) {
    const std::string& folder = line.settings.inputPath;
    RunChoice choice =
        ChooseRunToUndo(journal::ListRuns(journal::JournalFolder()), folder, line.undoRun);
    switch (choice.problem) {
        case RunChoiceProblem::None:
            break;
        case RunChoiceProblem::NotOfFolder:
            problem = "run " + line.undoRun + " did not sort " + folder;
            break;
        case RunChoiceProblem::NoSuchRun:
            problem = "no journaled run " + line.undoRun + " (see --list-runs FOLDER)";
            break;
        case RunChoiceProblem::NoRunLeft:
            problem = "no run of " + folder + " is left to take back";
            break;
    }
    return std::move(choice.run);
}

// The caller puts "norvane-sort: " in front, so the texts start in lower case and carry no final
// stop. None gives an empty text.
std::string RefusalText(const UndoPlan& plan, const std::string& runId) {
    switch (plan.refusal) {
        case UndoRefusal::AlreadyUndone:
            return "run " + runId + " was taken back already";
        case UndoRefusal::JournalUnreadable:
            // Line number 0 stands for no particular line, so the bracketed part is left out then.
            return "the journal of run " + runId + " cannot be read" +
                   (plan.journalLine == 0 ? std::string()
                                          : " (line " + std::to_string(plan.journalLine) + ")") +
                   ": " + plan.error.message();
        case UndoRefusal::FolderNotFound:
            return "the folder run " + runId + " sorted is not at " + plan.folder +
                   " any more; name it: norvane-sort --undo=" + runId + " FOLDER";
        case UndoRefusal::StillGoing:
            return "run " + runId + " is still going; take it back when it has ended";
        case UndoRefusal::UndoToMissing:
            return "--undo-to names no folder that is there: " + plan.error.message() +
                   "; nothing was changed";
        case UndoRefusal::UndoToInsideArchive:
            return "--undo-to names the archive " + plan.folder +
                   " or a folder inside it; the items go back outside it, and nothing was changed";
        case UndoRefusal::UndoToNotImport:
            return "run " + runId + " sorted " + plan.folder +
                   " in place; --undo-to is for an import, and nothing was changed";
        case UndoRefusal::None:
            break;
    }
    return {};
}

// Says what will happen before anything is moved. Merged folders count among what stays: with 2
// items staying and 1 merged folder the line ends in "3 to stay".
void PrintPlan(const journal::RunSummary& run, const UndoPlan& plan, std::ostream& out) {
    out << "Taking back run " << run.id << " of " << plan.folder << " ("
        << ReadableTime(run.start.started) << "): " << plan.goingBack
        << (run.start.sources.empty() ? " to move back, " : " to take back, ")
        << plan.staying + plan.merged.size() << " to stay\n";
    // Undo can move the placed item away, but the file that it replaced is not brought back, so
    // each such place is named beforehand.
    for (const UndoItem& item : plan.items) {
        if (item.replacedAFile) {
            out << "Cannot come back: the file the run replaced at " << item.placedAt << "\n";
        }
    }
    for (const std::string& merged : plan.merged) {
        out << "Stays: " << merged << " was merged into a folder that was there before\n";
    }
}

// No conflict choice from the command line is used here: a person is asked about each conflict,
// and without a terminal conflicts are skipped.
std::unique_ptr<CommandLineAsker> MakeAsker(const CommandLine& line, ProgressLine& progress) {
    StopSource stop{StopSignalled, ResetStopSignal};
    if (::isatty(STDIN_FILENO) != 0) {
        return std::make_unique<TerminalAsker>(std::cin, std::cerr, progress, stop, line.quiet,
                                               std::nullopt);
    }
    return std::make_unique<UnattendedCliAsker>(ConflictDecision::Skip, std::cerr, progress, stop,
                                                line.quiet);
}

// A subfolder merged into one that was there before stays too: its items
// cannot be told apart from those that were there.
std::uint64_t Stayed(const UndoReport& report) {
    return report.stayed + report.plan.merged.size();
}

// A completed undo still returns 1 when something stayed behind. With nothing failed, no item
// stayed and one merged folder, Stayed gives 1 and the status is kExitSomeNotPlaced.
int ExitCodeOf(const UndoReport& report) {
    switch (report.ending) {
        case UndoEnding::Completed:
            return Stayed(report) + report.failed == 0 ? kExitAllPlaced : kExitSomeNotPlaced;
        case UndoEnding::Refused:
            return kExitUsage;
        case UndoEnding::Stopped:
        case UndoEnding::LogFailure:
        case UndoEnding::JournalFailure:
            break;
    }
    return kExitStopped;
}

// An import is listed with where its items came from.
std::string ImportText(const journal::RunSummary& run) {
    if (run.start.sources.empty()) {
        return {};
    }
    std::string text = "  " + run.start.importMode + " import from";
    for (const std::string& source : run.start.sources) {
        text += " " + DisplayPath(source);
    }
    return text;
}

// What an import's undo did besides moving items back.
void PrintImportCounts(const journal::RunSummary& run, const UndoReport& report,
                       std::ostream& out) {
    if (run.start.sources.empty()) {
        return;
    }
    out << "Copies removed: " << report.copiesRemoved << "\n"
        << "Sources restored from the archive: " << report.sourcesRestored << "\n";
}

}  // namespace

int ListRunsCommand(const CommandLine& line) {
    const std::vector<journal::RunSummary> runs =
        journal::RunsOfFolder(journal::ListRuns(journal::JournalFolder()), line.settings.inputPath);
    // Having no runs is an answer and not a failure, so the status is the one for success.
    if (runs.empty()) {
        std::cout << "No journaled runs of " << line.settings.inputPath << ".\n";
        return kExitAllPlaced;
    }
    for (const journal::RunSummary& run : runs) {
        std::cout << run.id << "  " << ReadableTime(run.start.started) << "  " << run.itemsPlaced
                  << " placed  " << StateOf(run) << ImportText(run) << "\n";
    }
    return kExitAllPlaced;
}

// With no folder given, the empty string goes on to ForgetOldRuns as it is; only a non-empty
// relative path is completed, so "photos" in /srv becomes "/srv/photos".
int ForgetRunsCommand(const CommandLine& line) {
    std::string folder = line.settings.inputPath;
    // Journals name their folders in full; a folder may be gone by now, so
    // it is not looked up, only completed from the working folder.
    if (!folder.empty() && folder.front() != '/') {
        char working[4096];
        // getcwd also fails when the path does not fit the buffer. The command then stops before
        // any journal is removed, since the folder to match would be unknown.
        if (::getcwd(working, sizeof working) == nullptr) {
            std::cerr << "norvane-sort: the working folder cannot be read\n";
            return kExitStopped;
        }
        folder = std::string(working) + "/" + folder;
    }
    const journal::ForgetResult result = journal::ForgetOldRuns(
        {.journalFolder = journal::JournalFolder(),
         .olderThanSeconds = journal::DaysBefore(CurrentInstant().seconds, line.forgetDays),
         .inputFolder = folder});
    // The removed runs are listed before the error is looked at, because some journals may be gone
    // even when others could not be removed.
    for (const journal::RunSummary& run : result.removed) {
        std::cout << "Removed: " << run.id << "  " << ReadableTime(run.start.started) << "  "
                  << DisplayPath(run.start.input) << "\n";
    }
    // The flush puts the list out before a failure message on standard error, so the two appear in
    // order on a terminal.
    std::cout << "Runs forgotten: " << result.removed.size() << "\n" << std::flush;
    if (result.error) {
        std::cerr << "norvane-sort: some journals in " << DisplayPath(journal::JournalFolder())
                  << " could not be removed: " << result.error.message() << "\n";
        return kExitStopped;
    }
    return kExitAllPlaced;
}

// Works in two steps: PlanUndo decides what can go back, and UndoRun does it. A refusal from the
// plan returns before the handlers are installed and before UndoRun is called.
int UndoCommand(const CommandLine& line) {
    std::string problem;
    const std::optional<journal::RunSummary> run = ChooseRun(line, problem);
    if (!run) {
        return Refuse(problem);
    }
    const UndoPlan plan = PlanUndo(*run, line.settings.inputPath, line.undoTo);
    if (plan.refusal != UndoRefusal::None) {
        return Refuse(RefusalText(plan, run->id));
    }
    if (!line.quiet) {
        PrintPlan(*run, plan, std::cout);
        // Flushed so that the plan is on screen before questions and messages on standard error
        // begin.
        std::cout << std::flush;
    }

    // An asker needs a progress line to clear, but undo draws none, so this one is switched off
    // and its width has no bearing. It is declared before the asker so that it is destroyed after
    // it.
    ProgressLine progress(std::cerr, false, 80);
    std::unique_ptr<CommandLineAsker> asker = MakeAsker(line, progress);
    InstallStopSignals();
    // Ctrl-C also ends a wait inside a system call (a slow copy back).
    sys::SetStopCheck(StopSignalled);
    UndoOptions options;
    options.logPath = line.run.logPath.empty() ? LogFilePath() : line.run.logPath;
    options.folder = line.settings.inputPath;
    options.undoTo = line.undoTo;
    // UndoRun is given the run, not the plan above, and reports a plan of its own. It can
    // therefore refuse even though the first check passed, for instance if the folder has changed
    // in between; the refusal text must come from report.plan.
    const UndoReport report = UndoRun(*run, *asker, options);
    if (report.ending == UndoEnding::Refused) {
        return Refuse(RefusalText(report.plan, run->id));
    }

    // Names each item that stays with its state and, if there is one, the error behind it. Items
    // in the four states tested here are passed over; the rest are shown even with --quiet, as
    // they may need attention by hand.
    for (const UndoItem& item : report.plan.items) {
        if (item.state == UndoItemState::MovedBack || item.state == UndoItemState::AlreadyBack ||
            item.state == UndoItemState::Stopped || item.state == UndoItemState::GoesBack) {
            continue;
        }
        std::cerr << "Stays: " << item.placedAt << ": " << UndoStateText(item.state);
        if (item.cause) {
            std::cerr << " (" << item.cause.message() << ")";
        }
        std::cerr << "\n";
    }
    // The two failures share their wording but name different files: the log chosen above, or the
    // journal that the undo reports.
    if (report.ending == UndoEnding::LogFailure) {
        std::cerr << "norvane-sort: " << LogFailureText(report.error, options.logPath) << "\n";
    } else if (report.ending == UndoEnding::JournalFailure) {
        std::cerr << "norvane-sort: " << LogFailureText(report.error, report.journalPath) << "\n";
    } else if (report.ending == UndoEnding::Stopped) {
        std::cerr << "Stopped. Items already moved back stay where they are; run --undo again"
                     " to finish.\n";
    }
    // --quiet drops only the counts; the messages above and the exit status still tell how the
    // undo went.
    if (!line.quiet) {
        PrintImportCounts(*run, report, std::cout);
        std::cout << "Moved back: " << report.movedBack << "\n"
                  << "Already back: " << report.alreadyBack << "\n"
                  << "Stayed: " << Stayed(report) << "\n"
                  << "Failed: " << report.failed << "\n"
                  << "Group folders removed: " << report.foldersRemoved << "\n"
                  << "Folders made again: " << report.foldersMade << "\n"
                  << "Log: " << options.logPath << "\n"
                  << "Journal: " << report.journalPath << "\n"
                  << std::flush;
    }
    // The status comes from the ending first, so a stopped undo or a log or journal failure
    // returns 3 even when no item failed.
    return ExitCodeOf(report);
}

}  // namespace norvane::cli
