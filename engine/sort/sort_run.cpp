#include "engine/sort/sort_run.h"

#include <time.h>

#include "engine/sys/folder_listing.h"
#include "engine/sort/run_context.h"
#include "engine/log/run_log.h"
#include "engine/sort/sweep.h"
#include "engine/transfer/transfer.h"
#include "engine/sort/walk.h"

namespace norvane {
namespace {

enum class BackupResult {
    GoOn,      // complete, or the person goes on without it
    Declined,  // "Continue Without Backup?" answered No
    Stopped,   // Stop answered to an error of the copy
};

// Makes the backup, or asks whether to go on without one.
BackupResult BackUpOrAsk(const std::string& inputPath, Asker& asker, RunReport& report,
                         bool& skipAllErrors) {
    TransferSession backup(asker, RunPhase::Backup);
    // With its '/' the path names the folder itself even when it is given
    // as a link, so the backup is a copy of what the walk sorts.
    std::string source = inputPath;
    EnsureTrailingSlash(source);
    report.backupComplete = ShellCopy(source, report.backupPath, backup);
    // Keep both puts the backup beside a file that had its name.
    report.backupPath = backup.arrivedAt();
    skipAllErrors = backup.skipAllErrors();
    if (backup.stopCause() == TransferStop::StopAnswered) {
        report.ending = RunEnding::Stopped;
        report.stopError = backup.lastError();
        report.stopReason = IsDeviceError(report.stopError) ? StopReason::DeviceError
                                                            : StopReason::StopAnswered;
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

void ReportStop(RunContext& run, RunReport& report) {
    report.ending = RunEnding::Stopped;
    if (run.logError()) {
        report.stopReason = StopReason::LogFailure;
        report.logError = run.logError();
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

// The fine clock: time() may read a coarse clock that lags the stamps the file
// system gives new files, which would make a file made just before the run
// look newer than the run.
std::int64_t CurrentSeconds() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec);
}

}  // namespace

RunReport RunSort(SortSettings& settings, Asker& asker, const RunOptions& options) {
    RunReport report;
    report.logPath = options.logPath.empty() ? LogFilePath() : options.logPath;
    report.backupPath = settings.inputPath + "backup";
    if (settings.inputPath.empty()) {
        return report;
    }

    // The time zone as it is now holds for the run: localtime_r does not
    // look at it again, so a zone changed since the last run takes effect.
    ::tzset();

    bool skipAllErrors = false;
    if (options.makeBackup &&
        BackUpOrAsk(settings.inputPath, asker, report, skipAllErrors) != BackupResult::GoOn) {
        return report;
    }

    settings.runStartTime = options.runStartTime.value_or(CurrentSeconds());
    TransferSession session(asker, RunPhase::Sort);
    session.setSkipAllErrors(skipAllErrors);
    RunContext run(settings, session, report.logPath);
    run.setGroupedItemHook(options.onItemGrouped);

    WalkFolder(settings.inputPath, run);
    if (!run.stopped()) {
        report.foldersRemoved =
            SweepEmptyFolders(settings.inputPath, run.madeFolders(), &run.groupFolders());
    }
    run.CloseLog();

    const SortCounts& counts = run.counts();
    report.placed = counts.placed;
    report.skipped = counts.skipped;
    report.failed = counts.failed;
    report.leftNewer = counts.leftNewer;
    report.byDateTaken = counts.byDateTaken;
    report.byModifiedTime = counts.byModifiedTime;
    report.withMainFile = counts.withMainFile;
    report.sidecarsWithSplitMainFiles = counts.sidecarsWithSplitMainFiles;
    report.leftChanged = counts.leftChanged;
    report.temporariesRemoved = counts.temporariesRemoved;
    if (run.stopped()) {
        ReportStop(run, report);
    }
    report.folderToOpen = settings.inputPath;
    return report;
}

}  // namespace norvane
