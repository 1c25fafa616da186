#pragma once

// What a copy carries over besides the bytes: extended attributes, owner,
// permissions and times.

#include <sys/stat.h>

#include <string>
#include <system_error>

namespace norvane::transfer {

// Copies every extended attribute that the destination's file system takes.
// A file system without them, or an attribute name space this process may not
// write, is not an error.
std::error_code CopyExtendedAttributes(int from, int to);

// Sets owner (where the process may), then permissions, of the open file or
// folder `fd` to those of `source`. Extended attributes go after both (chown
// clears a file's capabilities, security.capability), and times after all.
std::error_code ApplyOwnerMode(int fd, const struct stat& source);
// Sets access and modification times: the last step, so nothing moves them.
std::error_code ApplyTimes(int fd, const struct stat& source);

// The same for the link or special file `name` in `folder`, which cannot be
// opened: owner, permissions (not for a link) and times.
std::error_code ApplyMetadataAt(int folder, const std::string& name, const struct stat& source);

// After reading `name` without O_NOATIME, puts its old access time back if the
// read moved it. An item of another owner, whose times this process may not
// set, keeps the moved time.
std::error_code PutAccessTimeBack(int folder, const std::string& name, const struct stat& before);

}  // namespace norvane::transfer
