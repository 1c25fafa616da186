#pragma once

// For walks of trees deeper than the folders a process may keep open: the
// levels far above the one being worked on are closed, and each is opened
// again on the way back up as the folder holding the level below it.

#include <cstddef>
#include <cstdint>
#include <system_error>

namespace norvane {

// How many levels of one tree a walk keeps open at a time.
std::size_t LevelsKeptOpen();

// Opens the folder that holds the open folder `childFd` (its "..") with
// `flags`, and checks that it is still the folder (`device`, `inode`) that
// was closed: fails with ENOENT when it was moved or replaced meanwhile.
// Returns the new descriptor, or -1 with `error` set.
int ReopenHoldingFolder(int childFd, int flags, std::uint64_t device, std::uint64_t inode,
                        std::error_code& error);

}  // namespace norvane
