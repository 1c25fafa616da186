#include "engine/import/import_run.h"

#include "engine/core/unique_fd.h"
#include "engine/log/run_log.h"
#include "engine/sort/archive_duplicates.h"
#include "engine/sort/backup_name.h"
#include "engine/sort/run_context.h"
#include "engine/sort/walk.h"
#include "engine/sys/folder_listing.h"

namespace norvane {

namespace {

// Backs up each source beside it, as a sort backs up its folder: the first
// free "<source>backup", "(2)", ... True when every backup is complete, or
// the person goes on without; otherwise the report says why the import
// ended before it began.
bool BackUpSources(const ImportSources& sources, Asker& asker, RunReport& report) {
    report.backupAsked = true;
    report.backupComplete = true;
    for (const std::string& source : sources.folders) {
        TransferSession backup(asker, RunPhase::Backup);
        std::string folder = source;
        EnsureTrailingSlash(folder);
        const TransferResult copied =
            ShellCopy(folder, FirstFreeBackupPath(source + "backup"), backup);
        report.backupPath = copied.arrivedAt;
        report.sourceBackups.push_back({copied.arrivedAt, copied.ok()});
        if (backup.stopCause() == TransferStop::StopAnswered) {
            report.ending = RunEnding::Stopped;
            report.stopError = copied.error;
            report.stopReason =
                IsDeviceError(copied.error) ? StopReason::DeviceError : StopReason::StopAnswered;
            return false;
        }
        if (!copied.ok()) {
            report.backupComplete = false;
            if (!asker.AskYesNo(kContinueWithoutBackupText, kContinueWithoutBackupCaption,
                                /*defaultYes=*/false)) {
                report.ending = RunEnding::BackupDeclined;
                return false;
            }
        }
    }
    return true;
}

}  // namespace

RunReport RunImport(const SortSettings& settings, const ImportSources& sources, Asker& asker,
                    const RunOptions& options) {
    // Only a source that loses files is backed up.
    RunReport backedUp;
    if (options.makeBackup && sources.mode == TransferMode::Move &&
        !BackUpSources(sources, asker, backedUp)) {
        backedUp.logPath = options.logPath.empty() ? LogFilePath() : options.logPath;
        backedUp.folderToOpen = settings.inputPath;
        EnsureTrailingSlash(backedUp.folderToOpen);
        return backedUp;
    }
    const auto walkSources = [&](RunContext& run) {
        run.session().setVerifyCopies(sources.verify);
        WalkDestination archive;
        archive.folderPath = settings.inputPath;
        EnsureTrailingSlash(archive.folderPath);
        archive.mode = sources.mode;
        // Opened once: every group folder is made from this descriptor, so
        // a path swapped for a link meanwhile leads nowhere else.
        UniqueFd archiveFd;
        if (const std::error_code error =
                transfer::OpenGivenFolder(archive.folderPath, archiveFd)) {
            run.session().ReportError(archive.folderPath, {}, error);
            run.Count(PlacementOutcome::Failed);
            return;
        }
        archive.folderFd = archiveFd.get();
        // The copies a killed import made ahead wait in a temporary folder
        // of the archive, where no walk goes: they go before anything else.
        run.counts().temporariesRemoved += RemoveStaleTemporaries(archive.folderFd);
        ArchiveDuplicates duplicates(archive.folderFd,
                                     sources.duplicates == ImportSources::Duplicates::WholeArchive
                                         ? ArchiveDuplicates::Scope::WholeArchive
                                         : ArchiveDuplicates::Scope::GroupFolder);
        if (sources.duplicates != ImportSources::Duplicates::Off) {
            archive.duplicates = &duplicates;
        }
        for (const std::string& source : sources.folders) {
            if (run.ShouldStop()) {
                return;
            }
            std::string folder = source;
            EnsureTrailingSlash(folder);
            WalkFolderInto(folder, archive, run);
        }
    };
    RunOptions journaled = options;
    journaled.importSources = sources.folders;
    journaled.importMode = sources.mode == TransferMode::Move ? "move" : "copy";
    RunReport report = RunWithoutBackup(settings, asker, journaled, walkSources);
    report.backupAsked = backedUp.backupAsked;
    report.backupComplete = backedUp.backupComplete;
    report.backupPath = backedUp.backupPath;
    report.sourceBackups = std::move(backedUp.sourceBackups);
    return report;
}

}  // namespace norvane
