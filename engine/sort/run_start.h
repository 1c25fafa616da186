#pragma once

// The run start at the clock's full precision, and which entries it leaves
// alone: a file copied in the same second as the run began, but before it,
// is sorted; one born at or after that instant (still being written by
// another program, or stamped by a wrong clock) stays where it is.

#include "engine/core/folder_entry.h"
#include "engine/core/sort_settings.h"

namespace norvane {

// Puts `instant` into the settings as the run start.
void SetRunStart(SortSettings& settings, const TimeStamp& instant);

// The run start the settings hold.
TimeStamp RunStartOf(const SortSettings& settings);

// Whether `entry` came into being at or after the run started. The birth
// time decides; where the file system records none, the later of the last
// write and the last change of status stands in for it, so that a file
// being written during the run is never taken for an old one.
bool IsNewerThanRun(const FolderEntry& entry, const SortSettings& settings);

}  // namespace norvane
