#pragma once

// What a sort run's journal says it changed, in the terms an undo needs: the
// items it moved and where they are, the folders it made, and the folders
// its sweep removed that it had not made.

#include <string>
#include <system_error>
#include <vector>

#include "engine/journal/records.h"

namespace norvane::undo {

struct MovedEntry {
    std::string original;  // relative to the sorted folder
    std::string placedAt;
    journal::ItemIdentity identity;  // of the item at placedAt
    bool replacedAFile = false;
    // False when the run was cut off between the intent and the outcome: the
    // item is at `placedAt` or still at `original`.
    bool outcomeKnown = true;
};

struct RunEntries {
    journal::RunStart start;
    std::vector<MovedEntry> moved;                 // in the order the run moved them
    std::vector<std::string> merged;               // subfolders merged into folders already there
    std::vector<journal::FolderMade> foldersMade;  // in the order the run made them
    // Removed by the sweep, or emptied by a merge, and not made by the run.
    std::vector<std::string> sweptFolders;
};

std::error_code ReadRunEntries(const std::string& journalPath, RunEntries& entries);

// The sorted folder's disk was mounted again and has the device number
// `device` now: what the run journaled on it has that number too. Items on
// other file systems keep theirs.
void MoveToDevice(RunEntries& entries, std::uint64_t device);

}  // namespace norvane::undo
