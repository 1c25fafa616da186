#pragma once

#include "engine/sort/folder_entry.h"
#include "engine/sort/sort_settings.h"

namespace norvane {

// Sets `entry.camera` when the folder template names the camera: read from
// the entry's file in the open folder `folderFd` when it is a photo, none
// (the unknown camera) for anything else. Clears it otherwise, so an entry
// filled for one item and then another never keeps the first one's camera.
void NoteCamera(int folderFd, FolderEntry& entry, const SortSettings& settings);

}  // namespace norvane
