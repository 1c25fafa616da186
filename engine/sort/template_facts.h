#pragma once

#include "engine/core/folder_entry.h"
#include "engine/core/sort_settings.h"

namespace norvane {

// Reads what the folder template names of an item beyond its name and
// stamps, from its file in the open folder `folderFd`: the camera of a photo
// when the template names {camera} (the unknown camera for anything else),
// and when it names {kind}, the kind the first bytes show for a file whose
// extension shows none. Clears both otherwise, so an entry filled for one
// item and then another never keeps the first one's.
void NoteTemplateFacts(int folderFd, FolderEntry& entry, const SortSettings& settings);

}  // namespace norvane
