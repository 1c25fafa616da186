#include "engine/sort/walk.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

#include "engine/sys/folder_listing.h"
#include "engine/sort/group_path.h"
#include "engine/sort/placement.h"
#include "engine/sort/taken_grouping.h"
#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

void WalkListing(const FolderListing& listing, RunContext& run);

// Group folders have names of digits only ("2011", "3", "2011314"): a folder
// named so is an earlier run's group folder (or one the user made to look
// like it), which a run neither moves nor walks into, so that sorting again
// changes nothing the first sort did.
bool IsGroupFolderName(std::string_view name) {
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A subfolder the joined layout has moved before carries its group in front
// of its name ("2011314Trip"); moving it again would put the group in front
// twice.
bool CarriesItsGroup(const FolderEntry& entry, const SortSettings& settings) {
    if (settings.subfolderMode != SubfolderMode::Move ||
        settings.layout == FolderLayout::MultipleLevel) {
        return false;
    }
    const std::string groupPath = BuildGroupPath(entry, settings);
    return !groupPath.empty() && entry.name.size() > groupPath.size() &&
           entry.name.compare(0, groupPath.size(), groupPath) == 0;
}

bool IsSortedAlready(const FolderEntry& entry, const RunContext& run) {
    return IsGroupFolderName(entry.name) || CarriesItsGroup(entry, run.settings());
}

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
        run.WriteLogLineLater("NorvaneTree: " + holding.folderPath());
    }
}

void HandleFile(const FolderListing& holding, const FolderEntry& entry,
                const FileIdentity& identity, const Grouping& grouping, RunContext& run) {
    const PlacementOutcome outcome = PlaceFile(entry, identity, holding.fd(), run);
    if (outcome == PlacementOutcome::Placed) {
        // The file is in the group folder its placement opened last, which
        // the sweep therefore need not look at.
        run.groupFolders().NoteLastFilled();
    }
    run.Count(outcome);
    run.NoteGrouped(entry, grouping, outcome);
    if (!run.logError()) {
        run.WriteLogLineLater("MoveFileToNorvane: " + holding.folderPath());
    }
}

void HandleFolder(const FolderListing& holding, const FolderEntry& entry,
                  const FileIdentity& identity, const Grouping& grouping, RunContext& run) {
    switch (run.settings().subfolderMode) {
        case SubfolderMode::Move: {
            const PlacementOutcome outcome = PlaceSubfolder(entry, identity, holding.fd(), run);
            run.Count(outcome);
            run.NoteGrouped(entry, grouping, outcome);
            break;
        }
        case SubfolderMode::DontMove:
            break;
        case SubfolderMode::Recursive:
            WalkSubfolder(holding, entry, run);
            break;
    }
}

// The birth time decides what is newer than the run; the chosen stamp
// groups; the last write stands in for a birth time not recorded and for
// a date taken not found.
StampsWanted StampsToRead(const SortSettings& settings) {
    StampsWanted wanted;
    wanted.created = true;
    wanted.lastWritten = settings.timeStampKind != TimeStampKind::LastAccessed;
    wanted.lastAccessed = settings.timeStampKind == TimeStampKind::LastAccessed;
    return wanted;
}

void WalkListing(const FolderListing& listing, RunContext& run) {
    FolderEntry entry;
    FileIdentity identity;
    const StampsWanted wanted = StampsToRead(run.settings());
    std::optional<TakenDateGrouping> byDateTaken;
    if (run.settings().timeStampKind == TimeStampKind::DateTaken) {
        byDateTaken.emplace(listing, run.settings());
    }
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
        if (const std::error_code error = listing.ReadEntry(i, entry, identity, wanted)) {
            if (error != std::errc::no_such_file_or_directory) {
                // Gone since the listing is fine; unreadable is worth a word.
                std::string path = listing.folderPath();
                path += listing.name(i);
                run.session().ReportError(path, {}, error);
                run.Count(PlacementOutcome::Failed);
            }
            continue;
        }
        if (entry.isFolder && (run.IsOwnFolder(identity) || IsSortedAlready(entry, run))) {
            continue;
        }
        if (FileTimeToSeconds(entry.created) >= run.settings().runStartTime) {
            // Still being written, or stamped by a wrong clock: not ours to move.
            ++run.counts().leftNewer;
            run.JournalLeftNewer(entry.fullPath);
            continue;
        }
        const Grouping grouping = byDateTaken ? byDateTaken->Prepare(i, entry) : Grouping{};
        if (entry.isFolder) {
            HandleFolder(listing, entry, identity, grouping, run);
        } else {
            HandleFile(listing, entry, identity, grouping, run);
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
