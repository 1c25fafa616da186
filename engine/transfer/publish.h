#pragma once

// Giving an item its final name: without overwriting anything, or, after the
// person answered Replace, over the old item in one atomic step.

#include <string>
#include <system_error>

#include "engine/transfer/transfer.h"

namespace norvane::transfer {

// Renames the non-folder `from` over the non-folder `to`: the old item is
// replaced in one step, never deleted first.
std::error_code RenameOver(int fromFolder, const std::string& from, int toFolder,
                           const std::string& to);

}  // namespace norvane::transfer
