#pragma once

// Carrying one checked item back to its old name, whichever way an earlier,
// interrupted move left it: a rename within one file system, a copy then
// removal across two, or only the removal of what a cut-off move left
// behind. The sort's undo and the import's share it.

#include <string>
#include <system_error>

#include "engine/transfer/transfer.h"
#include "engine/undo/item_check.h"
#include "engine/undo/undo.h"

namespace norvane::undo {

struct CarryResult {
    UndoItemState state = UndoItemState::Failed;
    std::error_code cause;  // for Failed
    bool stop = false;      // Stop answered to an error, or a cancel: nothing more moves
};

// Moves the item `check` found at `from` to its old name `to` (both paths
// for reports only). Errors go to `session`'s asker.
CarryResult CarryBack(ItemCheck& check, const std::string& from, const std::string& to,
                      TransferSession& session);

}  // namespace norvane::undo
