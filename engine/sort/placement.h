#pragma once

// Putting one entry of the walked folder into its group folder.

#include <string_view>

#include "engine/sort/folder_entry.h"
#include "engine/sort/run_context.h"

namespace norvane {

// Moves the file `entry` into its group folder inside the folder that holds
// it (open as `holdingFd`): the group folder is made with every missing level,
// never through a link; the line "<full path> to  <destination>" goes to the
// run log before the move, and a log that cannot be written stops the run
// with the file where it was. An empty group path leaves the file in place.
// The file takes the name `nameThere` in its group folder (a sidecar takes
// the name its main file was given); its own when none is given.
PlacementOutcome PlaceFile(const FolderEntry& entry, const FileIdentity& identity, int holdingFd,
                           RunContext& run, std::string_view nameThere = {});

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

}  // namespace norvane
