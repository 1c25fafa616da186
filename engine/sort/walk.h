#pragma once

#include <string>

#include "engine/sort/run_context.h"
#include "engine/transfer/transfer.h"

namespace norvane {

class ArchiveDuplicates;

// Walks one folder for the run, given by its path with a trailing '/' (which
// names the folder itself even where the path is a link): lists it whole and sorted by name, then,
// entry by entry, places each file (and writes "MoveFileToNorvane: <folder>/"), and treats each
// subfolder as the subfolder mode says: moved whole, left alone, or walked in its turn (then
// "NorvaneTree: <folder>/"). Group folders (names the group path builder makes, by this run or an
// earlier one), a subfolder whose name already starts with its joined group, the program's own
// state, and entries created at or after the run start are left where they are; links are items,
// never walked. A folder that cannot be listed has no entries; unless it is simply missing, that is
// reported as an error. Stops after the current item once the run is stopped.
void WalkFolder(const std::string& folderPath, RunContext& run);

// The folder another folder's items go into, held open: its group folders
// are made there, and the items are moved or copied into them.
struct WalkDestination {
    int folderFd = -1;
    std::string folderPath;  // ending with '/'
    TransferMode mode = TransferMode::Copy;
    // Where set, a file whose group folder there holds one of the same
    // bytes is not carried again: it counts as already there and stays.
    ArchiveDuplicates* duplicates = nullptr;
};

// WalkFolder on `sourcePath` (with its trailing '/'), placing every item
// into the group folders of `destination` instead of the source's own; the
// source's folders named as group folders are walked (or moved whole) like
// any other, since they are no groups of the destination's.
void WalkFolderInto(const std::string& sourcePath, const WalkDestination& destination,
                    RunContext& run);

}  // namespace norvane
