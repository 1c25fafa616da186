#include "engine/sort/placement.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/sort/group_path.h"
#include "engine/sort/placement_journal.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

std::string_view HoldingFolder(const FolderEntry& entry) {
    return std::string_view(entry.fullPath).substr(0, entry.fullPath.size() - entry.name.size());
}

PlacementOutcome MoveItem(const FolderEntry& entry, const std::string& destination,
                          RunContext& run) {
    TransferSession& session = run.session();
    if (ShellMove(entry.fullPath, destination, session)) {
        return PlacementOutcome::Placed;
    }
    switch (session.lastOutcome()) {
        case TransferOutcome::Done:
        case TransferOutcome::Failed:
            return PlacementOutcome::Failed;
        case TransferOutcome::Skipped:
            return PlacementOutcome::Skipped;
        case TransferOutcome::Cancelled:
            break;
    }
    return PlacementOutcome::Stopped;
}

// The common case of a move, done on the open folders: one rename that never
// overwrites. Anything else (a taken name, another file system, a file system
// that cannot refuse to overwrite, an error) is left to ShellMove, which asks,
// copies or reports as the case needs.
bool RenameInto(const FolderEntry& entry, int holdingFd, int groupFd, RunContext& run) {
    if (sys::RenameAt(holdingFd, entry.name.c_str(), groupFd, entry.name.c_str(),
                      RENAME_NOREPLACE) != 0) {
        return false;
    }
    run.session().setLastOutcome(TransferOutcome::Done);
    run.session().AddProgress(1, 0, entry.fullPath);
    return true;
}

std::error_code OpenGroupFolder(int holdingFd, std::string_view holdingFolder,
                                std::string_view groupPath, RunContext& run, int& groupFd) {
    return run.groupFolders().Open(
        holdingFd, holdingFolder, groupPath,
        [&run](const MadeFolder& made) { run.RememberMadeFolder(made); }, groupFd);
}

}  // namespace

PlacementOutcome PlaceFile(const FolderEntry& entry, int holdingFd, RunContext& run) {
    const std::string groupPath = BuildGroupPath(entry, run.settings());
    if (groupPath.empty()) {
        // The destination would be the file's own path: nothing to move.
        return PlacementOutcome::Skipped;
    }
    const std::string_view holdingFolder = HoldingFolder(entry);
    std::string groupFolder(holdingFolder);
    groupFolder += groupPath;
    int groupFd = -1;
    if (const std::error_code error =
            OpenGroupFolder(holdingFd, holdingFolder, groupPath, run, groupFd)) {
        run.session().ReportError(entry.fullPath, groupFolder, error);
        return PlacementOutcome::Failed;
    }

    std::string destination = std::move(groupFolder);
    EnsureTrailingSlash(destination);
    destination += entry.name;

    JournaledPlacement journaled;
    if (!journaled.Begin(run, journal::Action::PlaceFile, entry, holdingFd, destination)) {
        return PlacementOutcome::Stopped;
    }
    std::string line = entry.fullPath;
    line += " to  ";
    line += destination;
    if (!run.WriteLogLine(line)) {
        journaled.Finish(run, PlacementOutcome::Stopped, {});
        return PlacementOutcome::Stopped;
    }
    if (RenameInto(entry, holdingFd, groupFd, run)) {
        journaled.Finish(run, PlacementOutcome::Placed, destination);
        return PlacementOutcome::Placed;
    }
    const PlacementOutcome outcome = MoveItem(entry, destination, run);
    journaled.Finish(run, outcome, run.session().arrivedAt());
    return outcome;
}

PlacementOutcome PlaceSubfolder(const FolderEntry& entry, int holdingFd, RunContext& run) {
    const std::string groupPath = BuildGroupPath(entry, run.settings());
    if (groupPath.empty()) {
        return PlacementOutcome::Skipped;
    }
    const std::string_view holdingFolder = HoldingFolder(entry);
    std::string destination(holdingFolder);
    destination += groupPath;
    if (groupPath.back() == '/') {
        // The group folder is made here, as for a file, so that the run knows
        // the levels it made and the sweep can take them away again if the
        // subfolder does not arrive.
        int groupFd = -1;
        if (const std::error_code error =
                OpenGroupFolder(holdingFd, holdingFolder, groupPath, run, groupFd)) {
            run.session().ReportError(entry.fullPath, destination, error);
            return PlacementOutcome::Failed;
        }
    }
    destination += entry.name;
    JournaledPlacement journaled;
    if (!journaled.Begin(run, journal::Action::PlaceFolder, entry, holdingFd, destination)) {
        return PlacementOutcome::Stopped;
    }
    const PlacementOutcome outcome = MoveItem(entry, destination, run);
    journaled.Finish(run, outcome, run.session().arrivedAt());
    if (outcome == PlacementOutcome::Placed) {
        // Where it merged into a folder of this listing (the joined layout
        // puts "2011314Trip" beside it), that folder is not to move again.
        struct stat status {};
        if (::lstat(destination.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            run.RememberOwnFolder({static_cast<std::uint64_t>(status.st_dev),
                                   static_cast<std::uint64_t>(status.st_ino)});
        }
    }
    return outcome;
}

}  // namespace norvane
