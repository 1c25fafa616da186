#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sort/group_path.h"
#include "engine/sort/run_start.h"
#include "engine/sort/taken_grouping.h"
#include "engine/sort/walk_actions.h"

namespace norvane {
namespace {

void WalkListing(const FolderListing& listing, WalkActions& actions);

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

// A folder named as a group folder is an earlier run's (or one the user
// made to look like it): sorting again changes nothing the first sort did.
bool IsSortedAlready(const FolderEntry& entry, const SortSettings& settings) {
    return IsGroupFolderName(entry.name) || CarriesItsGroup(entry, settings);
}

// The program's own state below the folder (its journals, the run log) is
// never sorted away: those items stay where they are, and a folder that
// holds them is never moved whole, though it may be walked.
bool LeavesOwnState(const FileIdentity& identity, const WalkActions& actions) {
    switch (actions.OwnStateRoleOf(identity)) {
        case OwnStateRole::Kept:
            return true;
        case OwnStateRole::Holder:
            return actions.settings().subfolderMode == SubfolderMode::Move;
        case OwnStateRole::None:
            break;
    }
    return false;
}

// A folder that cannot be listed is walked as one without entries. That it
// is gone (or, for the folder the run was given, names no folder) is no
// news; any other cause (no permission, a failing disk) is reported, since
// everything in that folder stays unsorted.
void ReportUnlistable(const FolderListing& listing, bool isInputFolder, WalkActions& actions) {
    const std::error_code error = listing.error();
    if (!error || error == std::errc::no_such_file_or_directory ||
        (isInputFolder && error == std::errc::not_a_directory)) {
        return;
    }
    actions.Unreadable(listing.folderPath(), error);
}

void WalkSubfolder(const FolderListing& holding, const FolderEntry& entry, WalkActions& actions) {
    std::string subfolderPath = entry.fullPath;
    EnsureTrailingSlash(subfolderPath);
    const FolderListing subfolder =
        FolderListing::OpenSubfolder(holding.fd(), entry.name, subfolderPath);
    ReportUnlistable(subfolder, false, actions);
    WalkListing(subfolder, actions);
    if (!actions.stopped()) {
        actions.SubfolderWalked(holding);
    }
}

void HandleFolder(const FolderListing& holding, const FolderEntry& entry,
                  const FileIdentity& identity, const Grouping& grouping, WalkActions& actions) {
    switch (actions.settings().subfolderMode) {
        case SubfolderMode::Move:
            actions.PlaceSubfolder(holding, entry, identity, grouping);
            break;
        case SubfolderMode::DontMove:
            actions.LeaveSubfolder(entry);
            break;
        case SubfolderMode::Recursive:
            WalkSubfolder(holding, entry, actions);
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

// The main file a sidecar goes with, once the walk has dealt with it.
struct MainFileDone {
    std::string_view name;
    const PlacedFile& placed;
};

// Deals with the entry at `index` of the listing (read into `entry`); a
// sidecar goes with `main` when that is given. What became of the entry
// when it is a file that sidecars may follow; nothing when it is gone, or a
// folder.
std::optional<PlacedFile> WalkEntry(const FolderListing& listing, std::size_t index,
                                    StampsWanted wanted, TakenDateGrouping* byDateTaken,
                                    const MainFileDone* main, FolderEntry& entry,
                                    FileIdentity& identity, WalkActions& actions) {
    const SortSettings& settings = actions.settings();
    if (const std::error_code error = listing.ReadEntry(index, entry, identity, wanted)) {
        if (error == std::errc::no_such_file_or_directory) {
            return std::nullopt;  // gone since the listing: fine
        }
        // Unreadable is worth a word.
        std::string path = listing.folderPath();
        path += listing.name(index);
        actions.Unreadable(path, error);
        return PlacedFile{};
    }
    if (LeavesOwnState(identity, actions)) {
        return std::nullopt;
    }
    if (entry.isFolder && actions.IsOwnFolder(entry, identity)) {
        return std::nullopt;
    }
    if (entry.isFolder && IsSortedAlready(entry, settings)) {
        actions.LeaveSortedFolder(entry);
        return std::nullopt;
    }
    if (IsNewerThanRun(entry, settings)) {
        // Still being written, or stamped by a wrong clock: not ours to move.
        actions.LeaveNewer(entry);
        return PlacedFile{};
    }
    const Grouping grouping = byDateTaken ? byDateTaken->Prepare(index, entry) : Grouping{};
    std::optional<PlacedFile> placed;
    if (entry.isFolder) {
        HandleFolder(listing, entry, identity, grouping, actions);
    } else if (main != nullptr) {
        actions.PlaceSidecar(listing, entry, identity, grouping, main->name, main->placed);
        placed.emplace();
    } else {
        placed = actions.PlaceFile(listing, entry, identity, grouping);
    }
    actions.EntryDone(entry);
    return placed;
}

// The sidecars that wait for the file at `mainIndex`, right after it: with
// it wherever it went, or (when it was gone) each as it would go alone.
void WalkSidecarsAfter(const FolderListing& listing, std::size_t mainIndex,
                       const std::optional<PlacedFile>& placed, StampsWanted wanted,
                       TakenDateGrouping& byDateTaken, FolderEntry& entry, FileIdentity& identity,
                       WalkActions& actions) {
    const std::vector<std::size_t>& sidecars = byDateTaken.sidecars().SidecarsAfter(mainIndex);
    if (sidecars.empty()) {
        return;
    }
    const std::string mainName(listing.name(mainIndex));
    for (const std::size_t index : sidecars) {
        if (actions.ShouldStop()) {
            return;
        }
        if (placed) {
            const MainFileDone main{mainName, *placed};
            WalkEntry(listing, index, wanted, &byDateTaken, &main, entry, identity, actions);
        } else {
            WalkEntry(listing, index, wanted, &byDateTaken, nullptr, entry, identity, actions);
        }
    }
}

void WalkListing(const FolderListing& listing, WalkActions& actions) {
    const SortSettings& settings = actions.settings();
    FolderEntry entry;
    FileIdentity identity;
    const StampsWanted wanted = StampsToRead(settings);
    std::optional<TakenDateGrouping> byDateTaken;
    if (settings.timeStampKind == TimeStampKind::DateTaken) {
        byDateTaken.emplace(listing, settings);
    }
    TakenDateGrouping* grouping = byDateTaken ? &*byDateTaken : nullptr;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        if (actions.ShouldStop()) {
            return;
        }
        if (IsTransferPart(listing.name(i))) {
            actions.MeetTransferPart(listing, i);
            continue;
        }
        if (grouping != nullptr && !grouping->sidecars().MainsOf(i).empty()) {
            continue;  // a sidecar: placed right after its main file
        }
        const std::optional<PlacedFile> placed =
            WalkEntry(listing, i, wanted, grouping, nullptr, entry, identity, actions);
        if (grouping != nullptr) {
            WalkSidecarsAfter(listing, i, placed, wanted, *grouping, entry, identity, actions);
        }
    }
}

}  // namespace

void WalkWithRules(std::string& folderPath, WalkActions& actions) {
    EnsureTrailingSlash(folderPath);
    const FolderListing listing = FolderListing::Open(folderPath);
    ReportUnlistable(listing, true, actions);
    WalkListing(listing, actions);
}

}  // namespace norvane
