#include "engine/import/import_run.h"

#include "engine/sort/archive_duplicates.h"
#include "engine/sort/run_context.h"
#include "engine/sort/walk.h"
#include "engine/sys/folder_listing.h"
#include "engine/sys/unique_fd.h"

namespace norvane {

RunReport RunImport(const SortSettings& settings, const ImportSources& sources, Asker& asker,
                    const RunOptions& options) {
    const auto walkSources = [&](RunContext& run) {
        run.session().setVerifyCopies(sources.verify);
        WalkDestination archive;
        archive.folderPath = settings.inputPath;
        EnsureTrailingSlash(archive.folderPath);
        archive.mode = sources.mode;
        // Opened once: every group folder is made from this descriptor, so
        // a path swapped for a link meanwhile leads nowhere else.
        sys::UniqueFd archiveFd;
        if (const std::error_code error =
                transfer::OpenGivenFolder(archive.folderPath, archiveFd)) {
            run.session().ReportError(archive.folderPath, {}, error);
            run.Count(PlacementOutcome::Failed);
            return;
        }
        archive.folderFd = archiveFd.get();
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
    return RunWithoutBackup(settings, asker, journaled, walkSources);
}

}  // namespace norvane
