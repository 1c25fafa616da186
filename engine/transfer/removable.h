#pragma once

// Whether a source can be taken out of its folder: a move across file
// systems must know before it copies, or the item would end up twice.

#include <sys/stat.h>

#include <system_error>

#include "engine/transfer/transfer.h"

namespace norvane::transfer {

// SourceNotRemovable(errno) when `source` (lstat `status`) cannot be unlinked from
// its open folder by this process: the folder is not writable to it, is
// sticky and neither the folder nor the item is its own, or the item or the
// folder is immutable or append-only. A read-only file system gives EROFS.
std::error_code CheckRemovable(const ItemAt& source, const struct stat& status);

}  // namespace norvane::transfer
