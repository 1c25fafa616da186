#pragma once

// The copy of one file, link or special file under a new name.

#include <sys/stat.h>

#include <string>
#include <system_error>

#include "engine/core/content_hash.h"
#include "engine/core/unique_fd.h"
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

// A regular file's copy, complete under its temporary name but not yet
// flushed, still open for the flush and the read-back.
struct UnflushedCopy {
    UniqueFd out;
    // What was read from the source, when the copy is to be verified.
    ContentHash hash;
    bool verify = false;
};

// Copies the regular file `source` (whose lstat is `status`) to the free
// name `target.name` in `target.folder`, keeping its metadata, and leaves it
// open in `copy`, unflushed; whether it is to be verified is the session's.
// Bytes count as progress, the item does not. On failure or stop, what was
// made is removed again and the source is as it was.
std::error_code CopyFileUnflushed(const ItemAt& source, const struct stat& status,
                                  const ItemAt& target, TransferSession& session,
                                  UnflushedCopy& copy);

// Flushes the copy's data to the disk.
std::error_code FlushCopy(const UnflushedCopy& copy);

// When the copy is to be verified: reads the flushed copy back (its cached
// pages let go first where the system allows) and compares it with what
// was read from the source; CopyDiffers when they differ.
std::error_code VerifyCopy(const UnflushedCopy& copy);

}  // namespace norvane::transfer
