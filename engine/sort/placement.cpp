#include "engine/sort/placement.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/sort/entry_check.h"
#include "engine/sort/merge_journal.h"
#include "engine/sort/placement_journal.h"
#include "engine/sort/placement_target.h"
#include "engine/sys/folder_listing.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

std::string_view HoldingFolder(const FolderEntry& entry) {
    return std::string_view(entry.fullPath).substr(0, entry.fullPath.size() - entry.name.size());
}

PlacementOutcome OutcomeOf(const TransferResult& carried) {
    if (carried) {
        return PlacementOutcome::Placed;
    }
    switch (carried.outcome) {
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

// Where a placement puts its item: a name in an open folder. The name and
// path are the placement's own strings, which outlive it.
struct Target {
    int folderFd = -1;
    const std::string& name;
    std::string_view path;
};

// What became of the item, and the name and path it has now: the target's,
// or the ones Keep both gave it beside it.
struct Carried {
    PlacementOutcome outcome = PlacementOutcome::Stopped;
    std::string finalName;
    std::string arrivedAt;
};

Carried Unplaced(PlacementOutcome outcome, const Target& target) {
    return {outcome, target.name, std::string(target.path)};
}

// The destination's full path below the destination root: the target's
// path was worked out below the folder holding the entry.
std::string BelowRoot(const PlacementFolders& folders, const FolderEntry& entry,
                      const std::string& path) {
    const std::string_view holding = HoldingFolder(entry);
    if (folders.destinationRootPath == holding) {
        return path;
    }
    std::string below(folders.destinationRootPath);
    EnsureTrailingSlash(below);
    below.append(path, holding.size());
    return below;
}

// The entry as a second look, when the fast rename could not be done, found it.
struct EntryNow {
    EntryState state = EntryState::Gone;
    struct stat status {};
    std::error_code error;
};

EntryNow LookAgain(const FolderEntry& entry, const FileIdentity& identity, int holdingFd,
                   RunContext& run) {
    EntryNow now;
    now.state = CheckEntry(holdingFd, entry.name.c_str(), entry, identity,
                           run.settings().timeStampKind, now.status, now.error);
    return now;
}

// A changed or vanished entry is left alone; one that could not be looked at
// fails with the cause.
std::optional<PlacementOutcome> RefuseChanged(const FolderEntry& entry, const EntryNow& now,
                                              RunContext& run) {
    if (now.state == EntryState::AsListed) {
        return std::nullopt;
    }
    if (now.error && now.error != std::errc::no_such_file_or_directory) {
        run.session().ReportError(entry.fullPath, {}, now.error);
        return PlacementOutcome::Failed;
    }
    return PlacementOutcome::LeftChanged;
}

// The common case of a move, done on the open folders: one rename that never
// overwrites. The entry may have been swapped between the check and the
// rename, which renameat2 cannot tell: what arrived is looked at, and put
// back when it is not the listed item. Anything else (a taken name, another
// file system, a file system that cannot refuse to overwrite, an error) is
// left to TransferAt, which asks, copies or reports as the case needs. A
// copy never takes this way.
std::optional<PlacementOutcome> RenameInto(const FolderEntry& entry, const FileIdentity& identity,
                                           int holdingFd, const Target& target, RunContext& run,
                                           JournaledPlacement& journaled) {
    if (sys::RenameAt(holdingFd, entry.name.c_str(), target.folderFd, target.name.c_str(),
                      RENAME_NOREPLACE) != 0) {
        return std::nullopt;
    }
    struct stat arrived {};
    std::error_code error;
    const EntryState state = CheckEntry(target.folderFd, target.name.c_str(), entry, identity,
                                        run.settings().timeStampKind, arrived, error);
    if (state == EntryState::Changed) {
        if (sys::RenameAt(target.folderFd, target.name.c_str(), holdingFd, entry.name.c_str(),
                          RENAME_NOREPLACE) == 0) {
            return PlacementOutcome::LeftChanged;
        }
        run.session().ReportError(std::string(target.path), entry.fullPath,
                                  make_error_code(TransferError::SourceChanged));
        return PlacementOutcome::Failed;
    }
    if (!error) {
        journaled.NoteArrived(arrived);
    }
    run.session().AddProgress(1, 0, entry.fullPath);
    return PlacementOutcome::Placed;
}

// The fast rename first: the listing looked at the entry just before, and
// the check after the rename puts back whatever was swapped in since. Only
// when that rename cannot be done is the entry looked at again, since what
// follows may ask, copy or replace.
Carried CarryItem(const FolderEntry& entry, const FileIdentity& identity,
                  const PlacementFolders& folders, const Target& target, RunContext& run,
                  JournaledPlacement& journaled) {
    if (folders.mode == TransferMode::Move) {
        if (auto renamed = RenameInto(entry, identity, folders.sourceFd, target, run, journaled)) {
            return Unplaced(*renamed, target);
        }
    }
    const EntryNow now = LookAgain(entry, identity, folders.sourceFd, run);
    if (auto refused = RefuseChanged(entry, now, run)) {
        return Unplaced(*refused, target);
    }
    journaled.NoteDestination(target.folderFd, target.name);
    const ItemAt source{folders.sourceFd, entry.name, entry.fullPath};
    const ItemAt destination{target.folderFd, target.name, std::string(target.path)};
    TransferResult carried =
        TransferAt(folders.mode, source, now.status, destination, run.session());
    if (carried.finalName.empty()) {
        return Unplaced(OutcomeOf(carried), target);
    }
    return {OutcomeOf(carried), std::move(carried.finalName), std::move(carried.arrivedAt)};
}

std::error_code OpenGroupFolder(int holdingFd, std::string_view holdingFolder,
                                std::string_view groupPath, RunContext& run, int& groupFd) {
    const std::error_code error = run.groupFolders().Open(
        holdingFd, holdingFolder, groupPath,
        [&run](const MadeFolder& made) { run.RememberMadeFolder(made); }, groupFd);
    run.counts().temporariesRemoved += run.groupFolders().TakeTemporariesRemoved();
    return error;
}

}  // namespace

PlacementFolders PlacementFolders::Within(int holdingFd, const FolderEntry& entry) {
    return {holdingFd, holdingFd, HoldingFolder(entry), TransferMode::Move};
}

PlacementOutcome PlaceFile(const FolderEntry& entry, const FileIdentity& identity, int holdingFd,
                           RunContext& run, std::string_view nameThere, std::string* placedName) {
    return PlaceFile(entry, identity, PlacementFolders::Within(holdingFd, entry), run, nameThere,
                     placedName);
}

PlacementOutcome PlaceSubfolder(const FolderEntry& entry, const FileIdentity& identity,
                                int holdingFd, RunContext& run) {
    return PlaceSubfolder(entry, identity, PlacementFolders::Within(holdingFd, entry), run);
}

PlacementOutcome PlaceFile(const FolderEntry& entry, const FileIdentity& identity,
                           const PlacementFolders& folders, RunContext& run,
                           std::string_view nameThere, std::string* placedName) {
    const PlacementTarget placement =
        FileTarget(entry, run.settings(), nameThere.empty() ? entry.name : nameThere);
    if (placement.kind == PlacementTarget::Kind::Stays) {
        // The destination would be the file's own path: nothing to move.
        return PlacementOutcome::Skipped;
    }
    const std::string_view rootFolder = folders.destinationRootPath;
    int groupFd = -1;
    if (const std::error_code error = OpenGroupFolder(folders.destinationRootFd, rootFolder,
                                                      placement.groupPath, run, groupFd)) {
        std::string groupFolder(rootFolder);
        groupFolder += placement.groupPath;
        run.session().ReportError(entry.fullPath, groupFolder, error);
        return PlacementOutcome::Failed;
    }
    const std::string destination = BelowRoot(folders, entry, placement.path);

    JournaledPlacement journaled;
    if (!journaled.Begin(run, journal::Action::PlaceFile, entry, destination)) {
        return PlacementOutcome::Stopped;
    }
    if (!run.WriteLogLine({entry.fullPath, " to  ", destination})) {
        journaled.Finish(run, PlacementOutcome::Stopped, {});
        return PlacementOutcome::Stopped;
    }
    const Target target{groupFd, placement.name, destination};
    Carried carried = CarryItem(entry, identity, folders, target, run, journaled);
    journaled.Finish(run, carried.outcome, carried.arrivedAt, groupFd, carried.finalName);
    if (placedName != nullptr && carried.outcome == PlacementOutcome::Placed) {
        *placedName = std::move(carried.finalName);
    }
    return carried.outcome;
}

PlacementOutcome PlaceSubfolder(const FolderEntry& entry, const FileIdentity& identity,
                                const PlacementFolders& folders, RunContext& run) {
    const PlacementTarget placement = SubfolderTarget(entry, run.settings());
    int folderFd = -1;
    switch (placement.kind) {
        case PlacementTarget::Kind::Stays:
            return PlacementOutcome::Skipped;
        case PlacementTarget::Kind::BesideGroupFolder:
            folderFd = folders.destinationRootFd;
            break;
        case PlacementTarget::Kind::IntoItself:
            run.session().ReportError(entry.fullPath, placement.path,
                                      make_error_code(TransferError::DestinationInsideSource));
            return PlacementOutcome::Failed;
        case PlacementTarget::Kind::IntoGroupFolder:
            // The group folder is made here, as for a file, so that the run
            // knows the levels it made and the sweep can take them away again
            // if the subfolder does not arrive.
            if (const std::error_code error =
                    OpenGroupFolder(folders.destinationRootFd, folders.destinationRootPath,
                                    placement.groupPath, run, folderFd)) {
                run.session().ReportError(entry.fullPath, BelowRoot(folders, entry, placement.path),
                                          error);
                return PlacementOutcome::Failed;
            }
            break;
    }
    const std::string destination = BelowRoot(folders, entry, placement.path);
    const Target target{folderFd, placement.name, destination};
    JournaledPlacement journaled;
    if (!journaled.Begin(run, journal::Action::PlaceFolder, entry, destination)) {
        return PlacementOutcome::Stopped;
    }
    // Logged before the move, as a file is, so the log says where every
    // folder went.
    if (!run.WriteLogLine({entry.fullPath, " to  ", destination})) {
        journaled.Finish(run, PlacementOutcome::Stopped, {});
        return PlacementOutcome::Stopped;
    }
    Carried carried;
    bool merged = false;
    {
        const MergeJournal mergeJournal(run);
        carried = CarryItem(entry, identity, folders, target, run, journaled);
        merged = mergeJournal.merged();
    }
    const PlacementOutcome outcome = carried.outcome;
    if (merged) {
        journaled.FinishMerge(run, target.folderFd, target.name);
    } else {
        journaled.Finish(run, outcome, carried.arrivedAt, target.folderFd, carried.finalName);
    }
    if (outcome == PlacementOutcome::Placed || merged) {
        // What now has the final name (the moved folder, the folder it merged
        // into, even in part, or the moved folder under its Keep both name)
        // is not to move again when this listing reaches it.
        struct stat status {};
        if (::fstatat(target.folderFd, carried.finalName.c_str(), &status, AT_SYMLINK_NOFOLLOW) ==
                0 &&
            S_ISDIR(status.st_mode)) {
            run.RememberOwnFolder({static_cast<std::uint64_t>(status.st_dev),
                                   static_cast<std::uint64_t>(status.st_ino)});
        }
    }
    return outcome;
}

}  // namespace norvane
