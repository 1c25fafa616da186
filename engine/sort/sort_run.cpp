#include "engine/sort/sort_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "engine/journal/journal_files.h"
#include "engine/journal/old_journals.h"
#include "engine/log/log_rotation.h"
#include "engine/log/run_log.h"
#include "engine/sort/backup_name.h"
#include "engine/sort/folder_template.h"
#include "engine/sort/run_context.h"
#include "engine/sort/run_start.h"
#include "engine/sort/sweep.h"
#include "engine/sort/walk.h"
#include "engine/sys/clock.h"
#include "engine/sys/folder_listing.h"
#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

enum class BackupResult {
    GoOn,      // complete, or the person goes on without it
    Declined,  // "Continue Without Backup?" answered No
    Stopped,   // Stop answered to an error of the copy
};

// Makes the backup, or asks whether to go on without one.
// The folder is given with its '/', which names the folder itself even when
// the path is a link, so the backup is a copy of what the walk sorts.
BackupResult BackUpOrAsk(const std::string& folder, Asker& asker, RunReport& report,
                         bool& skipAllErrors) {
    TransferSession backup(asker, RunPhase::Backup);
    const TransferResult copied = ShellCopy(folder, report.backupPath, backup);
    report.backupComplete = copied.ok();
    // Keep both puts the backup beside an item that took its name since.
    report.backupPath = copied.arrivedAt;
    // A copy refused before it began left nothing to name.
    struct stat status {};
    if (!report.backupComplete && ::lstat(report.backupPath.c_str(), &status) != 0) {
        report.backupPath.clear();
    }
    skipAllErrors = backup.skipAllErrors();
    if (backup.stopCause() == TransferStop::StopAnswered) {
        report.ending = RunEnding::Stopped;
        report.stopError = copied.error;
        report.stopReason =
            IsDeviceError(report.stopError) ? StopReason::DeviceError : StopReason::StopAnswered;
        return BackupResult::Stopped;
    }
    if (report.backupComplete ||
        asker.AskYesNo(kContinueWithoutBackupText, kContinueWithoutBackupCaption,
                       /*defaultYes=*/false)) {
        return BackupResult::GoOn;
    }
    report.ending = RunEnding::BackupDeclined;
    return BackupResult::Declined;
}

// A backup killed before it was published left its copy beside the folder
// under a temporary name, where no walk of the folder meets it: the next
// backup removes those whose writer is gone before it writes there.
std::uint64_t RemoveLeftoverCopiesBeside(const std::string& backupPath) {
    const std::size_t slash = backupPath.rfind('/');
    const std::string parent =
        slash == 0 || slash == std::string::npos ? std::string("/") : backupPath.substr(0, slash);
    const int folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return 0;  // the copy says why, if it cannot write there either
    }
    const std::uint64_t removed = RemoveStaleTemporaries(folder);
    ::close(folder);
    return removed;
}

void ReportStop(RunContext& run, RunReport& report) {
    report.ending = RunEnding::Stopped;
    if (run.logError()) {
        report.stopReason = StopReason::LogFailure;
        report.logError = run.logError();
        return;
    }
    if (run.journalError()) {
        report.stopReason = StopReason::JournalFailure;
        report.journalError = run.journalError();
        return;
    }
    const TransferSession& session = run.session();
    switch (session.stopCause()) {
        case TransferStop::StopAnswered:
            report.stopError = session.lastError();
            report.stopReason = IsDeviceError(report.stopError) ? StopReason::DeviceError
                                                                : StopReason::StopAnswered;
            return;
        case TransferStop::Cancelled:
        case TransferStop::None:
            break;
    }
    report.stopReason = StopReason::Cancelled;
}

std::string JournalFolderOf(const RunOptions& options) {
    return options.journalFolder.empty() ? journal::JournalFolder() : options.journalFolder;
}

// What earlier runs left grows no further: a large log is rotated before
// this run opens it, and journals older than a year go. Neither stops the
// run when it fails; what stays is tried again at the next.
void TidyOwnState(const RunOptions& options, const RunReport& report) {
    static_cast<void>(RotateLogIfLarge(report.logPath));
    static_cast<void>(
        journal::ForgetOldRuns({.journalFolder = JournalFolderOf(options),
                                .olderThanSeconds = journal::DaysBefore(CurrentInstant().seconds,
                                                                        journal::kJournalKeepDays),
                                .inputFolder = {}}));
}

void BeginJournal(const RunOptions& options, RunReport& report, RunContext& run) {
    const std::string folder = JournalFolderOf(options);
    const SortSettings& settings = run.settings();
    run.journal().NameSources(options.importSources, options.importMode);
    if (settings.renameTemplate) {
        run.journal().NameRenameTemplate(settings.renameTemplate->text());
    }
    // One language names both templates' months (--name-language).
    for (const auto* used : {settings.folderTemplate.get(), settings.renameTemplate.get()}) {
        if (used != nullptr && !used->languageCode().empty()) {
            run.journal().NameLanguageOfNames(used->languageCode());
        }
    }
    run.Journaled(run.journal().Begin(
        folder, settings, report.folderToOpen,
        options.makeBackup ? report.backupPath : std::string(), report.backupComplete,
        settings.folderTemplate ? settings.folderTemplate->text() : std::string()));
    report.journalPath = run.journal().path();
    report.runId = run.journal().id();
    // Learnt once the journal folder exists, which its beginning makes sure of.
    run.setOwnState(OwnStateItems(OwnStatePaths(report.logPath, folder)));
}

// The sweep removed the run's own folders that held nothing at its end.
void JournalSweep(RunContext& run, const std::vector<const MadeFolder*>& removed) {
    run.counts().foldersRemoved = removed.size();
    for (const MadeFolder* made : removed) {
        run.Journaled(run.journal().FolderRemoved(made->path));
    }
}

const char* EndingName(const RunReport& report) {
    switch (report.ending) {
        case RunEnding::Completed:
            return "completed";
        case RunEnding::BackupDeclined:
            return "backup-declined";
        case RunEnding::Stopped:
            break;
    }
    return "stopped";
}

void EndJournal(RunContext& run, RunReport& report) {
    if (!run.journal().begun()) {
        return;
    }
    const std::error_code error =
        run.journal().End(EndingName(report), {{"placed", report.placed},
                                               {"skipped", report.skipped},
                                               {"failed", report.failed},
                                               {"leftNewer", report.leftNewer},
                                               {"leftChanged", report.leftChanged},
                                               {"leftJunk", report.leftJunk},
                                               {"alreadyThere", report.alreadyThere},
                                               {"foldersRemoved", report.foldersRemoved}});
    report.journalPath = run.journal().path();  // compressed, once it ended
    // Every item's outcome is in already; a run whose last record failed
    // is reported so, but nothing is left undone by it.
    if (error && !report.journalError && !run.logError()) {
        report.journalError = error;
        report.ending = RunEnding::Stopped;
        report.stopReason = StopReason::JournalFailure;
    }
}

// The run from its start time on: `walk` places the items, the sweep
// removes the group folders made below the report's folder that stayed
// empty, and the journal ends with the counts.
void PlaceAndSweep(const SortSettings& settings, Asker& asker, const RunOptions& options,
                   bool skipAllErrors, RunReport& report,
                   const std::function<void(RunContext&)>& walk) {
    const std::string& folder = report.folderToOpen;
    report.runStart = options.runStartTime
                          ? TimeStamp{*options.runStartTime, options.runStartNanoseconds}
                          : CurrentInstant();
    // The run's own copy, which the journal records with the run start.
    SortSettings runSettings = settings;
    SetRunStart(runSettings, report.runStart);
    TransferSession session(asker, RunPhase::Sort);
    session.setSkipAllErrors(skipAllErrors);
    RunContext run(runSettings, session, report.logPath);
    run.counts().temporariesRemoved = report.temporariesRemoved;
    BeginJournal(options, report, run);

    if (!run.stopped()) {
        walk(run);
    }
    // The lines held back go out as soon as the walk has ended or stopped,
    // before the sweep, which writes none.
    run.CloseLog();
    // A stop skips the rest of the walk, not the sweep: no empty group
    // folder of this run's own is left behind either way.
    JournalSweep(run, SweepEmptyFolders(folder, run.madeFolders(), &run.groupFolders()));

    static_cast<SortCounts&>(report) = run.counts();
    report.junkPaths = run.junkPaths();
    if (run.stopped()) {
        ReportStop(run, report);
    }
    EndJournal(run, report);
}

}  // namespace

RunReport RunSort(const SortSettings& settings, Asker& asker, const RunOptions& options) {
    RunReport report;
    report.logPath = options.logPath.empty() ? LogFilePath() : options.logPath;
    report.backupAsked = options.makeBackup;
    if (options.makeBackup) {
        report.backupPath = settings.inputPath + "backup";
    }
    if (settings.inputPath.empty()) {
        return report;
    }
    // The input folder with its '/', as the backup, the walk and the sweep
    // take it, and what the caller opens however the run ends.
    report.folderToOpen = settings.inputPath;
    EnsureTrailingSlash(report.folderToOpen);
    const std::string& folder = report.folderToOpen;

    // The time zone as it is now holds for the run: localtime_r does not
    // look at it again, so a zone changed since the last run takes effect.
    ::tzset();
    TidyOwnState(options, report);

    report.temporariesRemoved =
        options.makeBackup ? RemoveLeftoverCopiesBeside(report.backupPath) : 0;
    // Chosen after the leftovers went, which may have held a name.
    if (options.makeBackup) {
        report.backupPath = FirstFreeBackupPath(report.backupPath);
    }
    bool skipAllErrors = false;
    if (options.makeBackup &&
        BackUpOrAsk(folder, asker, report, skipAllErrors) != BackupResult::GoOn) {
        return report;
    }
    PlaceAndSweep(settings, asker, options, skipAllErrors, report,
                  [&folder](RunContext& run) { WalkFolder(folder, run); });
    return report;
}

RunReport RunWithoutBackup(const SortSettings& settings, Asker& asker, const RunOptions& options,
                           const std::function<void(RunContext&)>& walk) {
    RunReport report;
    report.logPath = options.logPath.empty() ? LogFilePath() : options.logPath;
    if (settings.inputPath.empty()) {
        return report;
    }
    report.folderToOpen = settings.inputPath;
    EnsureTrailingSlash(report.folderToOpen);
    ::tzset();
    TidyOwnState(options, report);
    RunOptions withoutBackup = options;
    withoutBackup.makeBackup = false;
    PlaceAndSweep(settings, asker, withoutBackup, false, report, walk);
    return report;
}

}  // namespace norvane
