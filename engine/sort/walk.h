#pragma once

#include <string>

#include "engine/sort/run_context.h"

namespace norvane {

// Walks one folder for the run: appends '/' to `folderPath` when it lacks one,
// lists the folder whole and sorted by name, then, entry by entry, places each
// file (and writes "MoveFileToNorvane: <folder>/"), and treats each subfolder
// as the subfolder mode says: moved whole, left alone, or walked in its turn
// (then "NorvaneTree: <folder>/"). Entries created at or after the run start
// and items this run already moved or made are left where they are; links are
// items, never walked. A folder that cannot be listed has no entries; unless
// it is simply missing, that is reported as an error. Stops after the current
// item once the run is stopped.
void WalkFolder(std::string& folderPath, RunContext& run);

}  // namespace norvane
