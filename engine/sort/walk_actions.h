#pragma once

// The walk's rules in one place, for both a sort run and its plan: which
// entries are walked, which are left where they are, which are placed, and
// in what order. What placing means (moving an item, or noting where it
// would go) is up to whoever walks.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/asker/asker.h"

#include "engine/core/folder_entry.h"
#include "engine/core/sort_settings.h"
#include "engine/sort/grouped_item.h"
#include "engine/sort/own_state.h"
#include "engine/sys/folder_listing.h"

namespace norvane {

// What became of a file the walk placed, for the sidecars that go with it.
struct PlacedFile {
    enum class Fate;

    PlacedFile() = default;
    PlacedFile(Fate placedFate, std::string nameNow,
               std::optional<ConflictDecision> answer = std::nullopt)
        : fate(placedFate), name(std::move(nameNow)), unitAnswer(answer) {}

    enum class Fate {
        Moved,  // it is in its group now, named `name`
        Asked,  // a plan only: its name is taken there, so the run will ask
        Stays,  // it stays where it is (skipped, failed, left alone)
    };
    Fate fate = Fate::Stays;
    std::string name;  // its name now: its own, or the one Keep both gave it
    // For the main file of a unit whose name, or a companion's, was taken:
    // the answer given once for the unit, which holds for its other files.
    std::optional<ConflictDecision> unitAnswer;
};

class WalkActions {
public:
    virtual ~WalkActions() = default;

    virtual const SortSettings& settings() const = 0;
    // Polled before each entry: true once nothing more may be done.
    virtual bool ShouldStop() = 0;
    virtual bool stopped() const = 0;

    // A folder that could not be listed (for another cause than being gone),
    // or an entry whose status could not be read.
    virtual void Unreadable(const std::string& path, std::error_code error) = 0;
    // An unfinished copy of the transfer layer's.
    virtual void MeetTransferPart(const FolderListing& listing, std::size_t index) = 0;
    // A folder this walk made or moved something into: never walked or moved.
    virtual bool IsOwnFolder(const FolderEntry& entry, const FileIdentity& identity) const = 0;
    // Whether the entry is the program's own state (its state folder, journal
    // folder or run log) or a folder that holds it.
    virtual OwnStateRole OwnStateRoleOf(const FileIdentity& identity) const = 0;

    // A group folder of an earlier sort, or a subfolder that carries its group.
    virtual void LeaveSortedFolder(const FolderEntry& entry) = 0;
    // Whether folders named as group folders are an earlier sort's, to be
    // left where they are: true in the folder a sort makes its groups in,
    // false in a source whose items go into another folder's groups.
    virtual bool LeavesGroupFolders() const { return true; }
    // Created at or after the run start.
    virtual void LeaveNewer(const FolderEntry& entry) = 0;
    // A subfolder that the subfolder mode leaves where it is.
    virtual void LeaveSubfolder(const FolderEntry& entry) = 0;
    // Junk (see IsJunkName), which stays where it is; a folder is not walked.
    virtual void LeaveJunk(const FolderEntry& entry) = 0;

    virtual PlacedFile PlaceFile(const FolderListing& holding, const FolderEntry& entry,
                                 const FileIdentity& identity, const Grouping& grouping) = 0;
    // A sidecar, right after its main file `mainName`, whatever became of
    // that: it goes where the main file went, under the main file's new
    // name when Keep both gave it one, and stays with a main file that stays.
    virtual void PlaceSidecar(const FolderListing& holding, const FolderEntry& entry,
                              const FileIdentity& identity, const Grouping& grouping,
                              std::string_view mainName, const PlacedFile& main) = 0;
    // The main file of a unit (a raw file and its JPEG, a still and its
    // motion) as PlaceFile does, except that a name taken by any file of the
    // unit (the main file, or one of `others`: the names the other files
    // take beside it) is asked about once, and the answer holds for all.
    virtual PlacedFile PlaceMainOfUnit(const FolderListing& holding, const FolderEntry& entry,
                                       const FileIdentity& identity, const Grouping& grouping,
                                       const std::vector<std::string_view>& others) = 0;
    // A companion of the main file `mainName`, right after that one's
    // sidecars: it goes and stays as a sidecar does, under the main file's
    // new name, by the unit's answer; what became of it, for its own
    // sidecars.
    virtual PlacedFile PlaceCompanion(const FolderListing& holding, const FolderEntry& entry,
                                      const FileIdentity& identity, const Grouping& grouping,
                                      std::string_view mainName, const PlacedFile& main) = 0;
    virtual void PlaceSubfolder(const FolderListing& holding, const FolderEntry& entry,
                                const FileIdentity& identity, const Grouping& grouping) = 0;
    // A subfolder of `holding` was walked to its end.
    virtual void SubfolderWalked(const FolderListing& holding) = 0;
    // The entry was dealt with, whatever became of it.
    virtual void EntryDone(const FolderEntry& entry) = 0;

    // How far the walk is: a folder was listed with `entries` to deal with,
    // and each of them is later either dealt with (placed, left as the
    // subfolder mode says, or failed) or left out (gone, the program's own,
    // sorted already, newer than the run, or a folder walked in its turn).
    virtual void EntriesListed(std::size_t /*entries*/) {}
    virtual void EntryHandled() {}
    virtual void EntryLeftOut() {}
};

// Walks `folderPath` (with its trailing '/') by the rules, telling `actions`
// what to do with each entry.
void WalkWithRules(const std::string& folderPath, WalkActions& actions);

}  // namespace norvane
