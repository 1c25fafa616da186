#pragma once

// Reaching the folders a transfer works in: the source's folder as given, the
// destination's folder with its missing levels created (never through a
// link), and the refusal of a folder moved or copied into itself.

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <system_error>

#include "engine/core/unique_fd.h"
#include "engine/transfer/paths.h"
#include "engine/transfer/transfer.h"

namespace norvane::transfer {

// Opens the folder that is to hold `destination`: the levels it shares with
// the folder holding `source` are used as given, every further level is
// entered or created by EnterLevel.
std::error_code OpenDestinationFolder(const SplitPath& source, const SplitPath& destination,
                                      UniqueFd& folder);

// DestinationInsideSource when the folder that is to hold `destination`, or
// any folder above it, is the folder `source` (compared by device and inode,
// so other names of the same folder count too).
std::error_code CheckNotInside(const struct stat& source, const SplitPath& destination);
// The same for the open folder that is to hold the destination.
std::error_code CheckNotInsideFolder(const struct stat& source, int destinationFolder);

// A descriptor of the open folder `folder` (which may be O_PATH) that can be
// read and flushed.
std::error_code ReopenFolder(int folder, UniqueFd& readable);

}  // namespace norvane::transfer
