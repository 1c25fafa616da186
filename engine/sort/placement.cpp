#include "engine/sort/placement.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/sort/group_path.h"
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

// An earlier run's group folder that takes a file becomes this run's group
// folder: the Move mode must not carry it, and the file with it, into another
// group when the walk reaches it later in the same listing.
void RememberReceivingTop(std::string_view holdingFolder, std::string_view groupPath, int holdingFd,
                          RunContext& run) {
    const std::string top(groupPath.substr(0, groupPath.find('/')));
    std::string topPath(holdingFolder);
    topPath += top;
    if (!run.NoteReceivingTop(std::move(topPath))) {
        return;
    }
    struct stat status {};
    if (::fstatat(holdingFd, top.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(status.st_mode)) {
        run.RememberOwnFolder(
            {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)});
    }
}

}  // namespace

PlacementOutcome PlaceFile(const FolderEntry& entry, const FileIdentity& identity, int holdingFd,
                           RunContext& run) {
    const std::string groupPath = BuildGroupPath(entry, run.settings());
    if (groupPath.empty()) {
        // The destination would be the file's own path: nothing to move.
        return PlacementOutcome::Skipped;
    }
    const std::string_view holdingFolder = HoldingFolder(entry);
    std::string groupFolder(holdingFolder);
    groupFolder += groupPath;
    int groupFd = -1;
    const std::error_code error = run.groupFolders().Open(
        holdingFd, holdingFolder, groupPath,
        [&run](const FileIdentity& made) { run.RememberOwnFolder(made); }, groupFd);
    if (error) {
        run.session().ReportError(entry.fullPath, groupFolder, error);
        return PlacementOutcome::Failed;
    }

    std::string destination = std::move(groupFolder);
    EnsureTrailingSlash(destination);
    destination += entry.name;

    std::string line = entry.fullPath;
    line += " to  ";
    line += destination;
    if (!run.WriteLogLine(line)) {
        return PlacementOutcome::Stopped;
    }
    PlacementOutcome outcome = RenameInto(entry, holdingFd, groupFd, run)
                                   ? PlacementOutcome::Placed
                                   : MoveItem(entry, destination, run);
    if (outcome == PlacementOutcome::Placed &&
        run.settings().subfolderMode == SubfolderMode::Move) {
        RememberReceivingTop(holdingFolder, groupPath, holdingFd, run);
    }
    if (outcome == PlacementOutcome::Placed &&
        run.settings().subfolderMode == SubfolderMode::Recursive) {
        // The walk may yet reach the group folder the file went into.
        destination.resize(destination.size() - entry.name.size());
        run.RememberPlacedFile(identity, destination);
    }
    return outcome;
}

PlacementOutcome PlaceSubfolder(const FolderEntry& entry, RunContext& run) {
    const std::string groupPath = BuildGroupPath(entry, run.settings());
    if (groupPath.empty()) {
        return PlacementOutcome::Skipped;
    }
    std::string destination(HoldingFolder(entry));
    destination += groupPath;
    destination += entry.name;
    const PlacementOutcome outcome = MoveItem(entry, destination, run);
    if (outcome == PlacementOutcome::Placed) {
        // It may be an earlier run's group folder: the next items of its
        // group go to a new one at its old path, as their log lines say.
        std::string movedFolder = entry.fullPath;
        EnsureTrailingSlash(movedFolder);
        run.groupFolders().Forget(movedFolder);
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
