#pragma once

// Reading journals back: one journal's records, and the runs of a folder
// with what became of them (complete, undone).

#include <cstddef>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/journal/records.h"

namespace norvane::journal {

struct JournalContents {
    std::vector<Record> records;
    // The last line was cut off (the writer was killed mid-write, or the disk
    // filled): it is left out.
    bool tornTail = false;
    // Lines before the last that are not records; a sound journal has none.
    std::size_t damagedLines = 0;
};

std::error_code ReadJournal(const std::string& path, JournalContents& contents);

// A sort run as its journals tell it.
struct RunSummary {
    std::string id;
    std::string path;  // its journal
    RunStart start;
    std::optional<RunEnd> end;  // none: the run was killed or is still going
    std::size_t itemsPlaced = 0;
    bool undone = false;           // an undo of it finished
    bool undoInterrupted = false;  // an undo of it began and did not finish
    // The latest undo of it ended leaving items where the run put them.
    bool undoLeftItems = false;
    // Where the run had put the items an undo of it began to move back:
    // only these may be found back at their old names as copies, or both
    // there and back, when that undo was cut off.
    std::vector<std::string> movesBackBegun;
    // The journals of the undos of it, finished or not, oldest first.
    std::vector<std::string> undoJournals;
};

// Every sort run journaled in `folder`, oldest first; journals that cannot be
// read are passed over.
std::vector<RunSummary> ListRuns(const std::string& folder);

// The runs whose start record names the folder `inputPath`: the same folder
// (device and inode) when it exists, otherwise the same path text.
std::vector<RunSummary> RunsOfFolder(const std::vector<RunSummary>& runs,
                                     const std::string& inputPath);

}  // namespace norvane::journal
