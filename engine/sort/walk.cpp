#include "engine/sort/walk.h"

#include <cerrno>

#include "engine/sys/folder_listing.h"
#include "engine/sort/group_path.h"
#include "engine/sort/placement.h"
#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

void WalkListing(const FolderListing& listing, RunContext& run);

// A folder that cannot be listed is walked as one without entries. That it
// is gone (or, for the folder the run was given, names no folder) is no
// news; any other cause (no permission, a failing disk) is reported, since
// everything in that folder stays unsorted.
void ReportUnlistable(const FolderListing& listing, bool isInputFolder, RunContext& run) {
    const std::error_code error = listing.error();
    if (!error || error == std::errc::no_such_file_or_directory ||
        (isInputFolder && error == std::errc::not_a_directory)) {
        return;
    }
    run.session().ReportError(listing.folderPath(), {}, error);
    run.Count(PlacementOutcome::Failed);
}

void WalkSubfolder(const FolderListing& holding, const FolderEntry& entry, RunContext& run) {
    std::string subfolderPath = entry.fullPath;
    EnsureTrailingSlash(subfolderPath);
    const FolderListing subfolder =
        FolderListing::OpenSubfolder(holding.fd(), entry.name, subfolderPath);
    ReportUnlistable(subfolder, false, run);
    WalkListing(subfolder, run);
    if (!run.stopped()) {
        run.WriteLogLine("NorvaneTree: " + holding.folderPath());
    }
}

void HandleFile(const FolderListing& holding, const FolderEntry& entry,
                const FileIdentity& identity, RunContext& run) {
    run.Count(PlaceFile(entry, identity, holding.fd(), run));
    if (!run.logError()) {
        run.WriteLogLine("MoveFileToNorvane: " + holding.folderPath());
    }
}

void HandleFolder(const FolderListing& holding, const FolderEntry& entry,
                  const FileIdentity& identity, RunContext& run) {
    switch (run.settings().subfolderMode) {
        case SubfolderMode::Move:
            run.Count(PlaceSubfolder(entry, identity, holding.fd(), run));
            break;
        case SubfolderMode::DontMove:
            break;
        case SubfolderMode::Recursive:
            WalkSubfolder(holding, entry, run);
            break;
    }
}

void WalkListing(const FolderListing& listing, RunContext& run) {
    FolderEntry entry;
    FileIdentity identity;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        if (run.ShouldStop()) {
            return;
        }
        if (IsTransferPart(listing.name(i))) {
            // Another writer's unfinished copy, left alone while that writer
            // lives; one whose writer is gone (a run killed outright) is only
            // a partial copy of something still whole elsewhere.
            if (RemoveStaleTemporary(listing.fd(), std::string(listing.name(i)))) {
                ++run.counts().temporariesRemoved;
            }
            continue;
        }
        if (const std::error_code error = listing.ReadEntry(i, entry, identity)) {
            if (error != std::errc::no_such_file_or_directory) {
                // Gone since the listing is fine; unreadable is worth a word.
                std::string path = listing.folderPath();
                path += listing.name(i);
                run.session().ReportError(path, {}, error);
                run.Count(PlacementOutcome::Failed);
            }
            continue;
        }
        if (entry.isFolder ? run.IsOwnFolder(identity)
                           : run.IsPlacedFile(identity, listing.folderPath())) {
            continue;
        }
        if (FileTimeToSeconds(entry.created) >= run.settings().runStartTime) {
            // Still being written, or stamped by a wrong clock: not ours to move.
            ++run.counts().leftNewer;
            continue;
        }
        if (entry.isFolder) {
            HandleFolder(listing, entry, identity, run);
        } else {
            HandleFile(listing, entry, identity, run);
        }
        // Moves count themselves as items done; this names the entry and
        // lets a cancel request be seen.
        run.session().AddProgress(0, 0, entry.fullPath);
    }
}

}  // namespace

void WalkFolder(std::string& folderPath, RunContext& run) {
    EnsureTrailingSlash(folderPath);
    const FolderListing listing = FolderListing::Open(folderPath);
    ReportUnlistable(listing, true, run);
    WalkListing(listing, run);
}

}  // namespace norvane
