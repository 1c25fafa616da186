#pragma once

// The copy of one file, link or special file under a new name.

#include <sys/stat.h>

#include <string>
#include <system_error>

#include "engine/transfer/transfer.h"

namespace norvane::transfer {

// A copy that ended because the session was stopped reports this cause; it is
// never shown as an error.
inline const std::error_code kStoppedCause = std::make_error_code(std::errc::operation_canceled);

// Copies the non-folder `source` (whose lstat is `status`) to the name
// `target.name`, which must be free, in `target.folder`, keeping its metadata.
// With `flush`, a file's data reaches the disk before this returns. Progress
// and the cancel check go through `session`. On failure or stop, what was
// made is removed again and the source is as it was.
std::error_code CopyNonFolder(const ItemAt& source, const struct stat& status, const ItemAt& target,
                              bool flush, TransferSession& session);

}  // namespace norvane::transfer
