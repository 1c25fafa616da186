/*
 * Turns a finished RunReport into an exit status, a block of counts and, for a run that did not
 * complete, the reason it ended. The functions only read the report and return text or a number;
 * printing is left to the caller. StopText chooses between the backup and the stop reasons by the
 * run's ending, and both log and journal failures are worded by LogFailureText, which the undo
 * command uses too.
 */
#include "cli/summary.h"

#include <cerrno>

#include "cli/display.h"

namespace norvane::cli {
namespace {

constexpr const char* kStoppedText = "Stopped. Items already placed stay where they are.";

std::string Line(const char* name, std::uint64_t count) {
    return std::string(name) + ": " + std::to_string(count) + "\n";
}

// The order of the tests matters: an interruption is named first, even when nobody could be asked,
// because it is the more direct cause.
std::string BackupDeclinedText(const RunReport& report, const StopContext& context) {
    if (context.interrupted) {
        return "interrupted during the backup; nothing was sorted";
    }
    // An empty backup path means that no copy was begun, so there is no path to name; otherwise
    // the text below names the partial copy.
    if (context.nobodyToAsk && report.backupPath.empty()) {
        return "the backup could not begin and nobody can be asked whether to continue without"
               " it; nothing was sorted (--no-backup sorts without a backup)";
    }
    if (context.nobodyToAsk) {
        return "the backup '" + DisplayPath(report.backupPath) +
               "' is not complete and nobody can be asked whether to continue without it;"
               " nothing was sorted (--no-backup sorts without a backup)";
    }
    return "continuing without a complete backup was declined; nothing was sorted";
}

// Reasons that carry a cause include it. DeviceError does so only if the asker kept a last error,
// and None falls through to the general sentence at the end.
std::string StoppedReason(const RunReport& report, const StopContext& context) {
    switch (report.stopReason) {
        case StopReason::LogFailure:
            return LogFailureText(report.logError, report.logPath);
        case StopReason::JournalFailure:
            return LogFailureText(report.journalError, report.journalPath);
        case StopReason::DeviceError:
            return context.lastError
                       ? "a device error stopped the run: " + CauseText(context.lastError->cause)
                       : "a device error stopped the run";
        case StopReason::StopAnswered:
            return "Stop was answered";
        // One stop reason covers both a signal and a typed Cancel; the context tells them apart.
        case StopReason::Cancelled:
            return context.interrupted ? "interrupted" : "Cancel was answered";
        case StopReason::None:
            break;
    }
    return "the run ended early";
}

// Junk stays behind and is no failure, but the person sees what stayed.
std::string JunkText(const RunReport& report) {
    if (report.leftJunk == 0) {
        return {};
    }
    std::string text = Line("Junk left behind", report.leftJunk);
    for (const std::string& path : report.junkPaths) {
        text += "  " + DisplayPath(path) + "\n";
    }
    // junkPaths may hold fewer paths than leftJunk counts: with 12 left and 10 paths listed, the
    // text ends in "and 2 more". The test also keeps the unsigned subtraction from wrapping.
    if (report.leftJunk > report.junkPaths.size()) {
        text += "  and " + std::to_string(report.leftJunk - report.junkPaths.size()) + " more\n";
    }
    return text;
}

}  // namespace

int ExitCode(const RunReport& report) {
    // A run that did not complete returns 3 whatever its counts say, so a script can tell an early
    // end from skipped items.
    if (report.ending != RunEnding::Completed) {
        return kExitStopped;
    }
    // An item that changed after the listing stayed where it was, as a
    // skipped one does.
    return report.skipped + report.failed + report.leftChanged > 0 ? kExitSomeNotPlaced
                                                                   : kExitAllPlaced;
}

// Lines for rarer outcomes appear only when their count is above zero, while the main counts are
// shown even at zero. Scripts that read the output can therefore rely on "Placed", "Skipped" and
// "Failed" being there.
std::string SummaryText(const RunReport& report, bool backupWanted, bool groupedByDateTaken) {
    std::string text;
    for (const RunReport::SourceBackup& backup : report.sourceBackups) {
        text +=
            "Backup: " + DisplayPath(backup.path) + (backup.complete ? "\n" : " (not complete)\n");
    }
    // Empty on purpose: the loop above has already written a line for each source's backup, and
    // the single backup line would repeat or contradict them.
    if (!report.sourceBackups.empty()) {
    } else if (backupWanted && report.backupPath.empty()) {
        text += "Backup: none, the copy could not begin\n";
    } else if (backupWanted) {
        text += "Backup: " + DisplayPath(report.backupPath) +
                (report.backupComplete ? "\n" : " (not complete)\n");
    }
    text += Line("Placed", report.placed);
    text += Line("Skipped", report.skipped);
    text += Line("Failed", report.failed);
    text += Line("Left alone (newer than the run)", report.leftNewer);
    if (report.leftChanged > 0) {
        text += Line("Left alone (changed since it was listed)", report.leftChanged);
    }
    if (report.alreadyThere > 0) {
        text += Line("Already in the archive", report.alreadyThere);
    }
    text += JunkText(report);
    // These lines tell which source of the date grouped the items, which has a meaning only when
    // the run groups by date taken.
    if (groupedByDateTaken) {
        text += Line("Grouped by date taken", report.byDateTaken);
        text += Line("Grouped by date from an export's JSON file", report.byExportSidecar);
        text += Line("Grouped by date in the file name", report.byFileName);
        text += Line("Grouped by modification time (no date taken)", report.byModifiedTime);
        text += Line("Sidecars with their photo or video", report.withMainFile);
        if (report.sidecarsWithSplitMainFiles > 0) {
            text += Line("Sidecars whose photo or video of the same name went elsewhere",
                         report.sidecarsWithSplitMainFiles);
        }
    }
    text += Line("Folders removed", report.foldersRemoved);
    text += "Log: " + DisplayPath(report.logPath) + "\n";
    return text;
}

std::string StopText(const RunReport& report, const StopContext& context) {
    switch (report.ending) {
        case RunEnding::Completed:
            return {};
        case RunEnding::BackupDeclined:
            return "norvane-sort: stopped: " + BackupDeclinedText(report, context) + "\n";
        case RunEnding::Stopped:
            break;
    }
    // Both lines carry the program name, so each can be recognised by itself among other messages
    // on standard error.
    return "norvane-sort: " + StoppedReason(report, context) + "\nnorvane-sort: " + kStoppedText +
           "\n";
}

std::string LogFailureText(std::error_code cause, const std::string& logPath) {
    // ENOSPC and EDQUOT are errno numbers, so they are compared only in the categories that use
    // errno; the same number in another category can mean something else. An exhausted quota is
    // reported as a full disk too.
    const bool errnoValue =
        cause.category() == std::generic_category() || cause.category() == std::system_category();
    const bool full = errnoValue && (cause.value() == ENOSPC || cause.value() == EDQUOT);
    const std::string what = full ? std::string("Disk full") : CauseText(cause);
    return what + " while accessing " + DisplayPath(logPath) + ".";
}

}  // namespace norvane::cli
