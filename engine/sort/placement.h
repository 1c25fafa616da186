#pragma once

// Putting one entry of the walked folder into its group folder.

#include <string>
#include <string_view>

#include "engine/core/folder_entry.h"
#include "engine/sort/run_context.h"
#include "engine/transfer/transfer.h"

namespace norvane {

// Where a placement takes its entry from and where it makes the group
// folders, both held open, and whether the entry is moved or copied there.
// A sort moves the entries of a folder into group folders inside that same
// folder; the two are apart so that entries can be carried from one folder
// into the group folders of another.
struct PlacementFolders {
    int sourceFd = -1;                     // the open folder holding the entry
    int destinationRootFd = -1;            // the open folder the group folders go into
    std::string_view destinationRootPath;  // its path, ending with '/'
    TransferMode mode = TransferMode::Move;

    // The folder holding `entry` (open as `holdingFd`) as both, moving.
    static PlacementFolders Within(int holdingFd, const FolderEntry& entry);
};

// Moves the file `entry` into its group folder inside the folder that holds
// it (open as `holdingFd`): the group folder is made with every missing level,
// never through a link; the line "<full path> to  <destination>" goes to the
// run log before the move, and a log that cannot be written stops the run
// with the file where it was. An empty group path leaves the file in place.
// The file takes the name `nameThere` in its group folder (a sidecar takes
// the name its main file was given); its own when none is given. A placed
// file's name there (`nameThere`, or the one Keep both gave it) goes to
// `placedName` when one is given.
PlacementOutcome PlaceFile(const FolderEntry& entry, const FileIdentity& identity, int holdingFd,
                           RunContext& run, std::string_view nameThere = {},
                           std::string* placedName = nullptr);
// The same from `folders.sourceFd` into the group folders of the
// destination root.
PlacementOutcome PlaceFile(const FolderEntry& entry, const FileIdentity& identity,
                           const PlacementFolders& folders, RunContext& run,
                           std::string_view nameThere = {}, std::string* placedName = nullptr);

// Moves the folder `entry` whole to the holding folder (open as `holdingFd`)
// + group path + its name ("2011/3/14/Trip", or beside the group folder as
// "2011314Trip" in the joined layout), making the missing group folder
// levels first as PlaceFile does; its line "<full path> to  <destination>"
// goes to the run log before the move, as a file's does.
//
// Both work only from the open holding folder and the group folders opened
// from it, never by path, and move an entry only while it is still the one
// listed (`identity`, and the stamp that chose its group): one replaced or
// changed since is left where it is (LeftChanged).
PlacementOutcome PlaceSubfolder(const FolderEntry& entry, const FileIdentity& identity,
                                int holdingFd, RunContext& run);
PlacementOutcome PlaceSubfolder(const FolderEntry& entry, const FileIdentity& identity,
                                const PlacementFolders& folders, RunContext& run);

}  // namespace norvane
