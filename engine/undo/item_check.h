#pragma once

// Where one moved item stands now, looked at from the sorted folder's open
// descriptor without following any link: whether it can go back, and the
// open folders it would go between.

#include <sys/stat.h>

#include <string>
#include <system_error>

#include "engine/core/unique_fd.h"
#include "engine/undo/run_entries.h"
#include "engine/undo/undo.h"

namespace norvane::undo {

// Opens the folder that holds `relative` below `root`, every level a real
// folder; `name` gets the last level. TransferError::NotAFolderOnPath when a
// level is a link or a file.
std::error_code OpenHolder(int root, const std::string& relative, UniqueFd& folder,
                           std::string& name);

struct ItemCheck {
    UndoItemState state = UndoItemState::GoesBack;
    std::error_code cause;  // for Failed
    struct stat status {};  // of the item where the run put it
    UniqueFd placedFolder;
    std::string placedName;
    UniqueFd originalFolder;
    std::string originalName;
    // An undo cut off across file systems had published the copy at the old
    // name but not yet removed the item: only the removal is left to do.
    bool copyAlreadyBack = false;
    // The run's own move across file systems was cut off after it published
    // its copy where it puts the item and before the item at the old name
    // was all removed: the copy goes (a file), or the rest of the old item
    // goes and the copy is moved back (a folder).
    bool sourceLeftBehind = false;
};

// `halfMoved`: the item may be both where the run put it and back at its old
// name, because an earlier undo (or the run itself) was cut off while
// moving it across file systems. Only then is a copy, at either name, taken
// for the item; otherwise it is someone else's: the name is taken, or the
// item where the run put it was changed.
ItemCheck CheckItem(int root, const MovedEntry& entry, bool halfMoved);

}  // namespace norvane::undo
