#pragma once

#include <cstddef>

namespace norvane {

// Raises the process's soft limit of open files to its hard limit, so that a
// deep tree (one open folder per level) and the kept-open group folders fit.
// Called once at start-up by each program; failure leaves the limit as it is.
void RaiseOpenFileLimit();

// The soft limit of open files divided by `divisor`, kept within
// [`fewest`, `most`]; `most` when there is no limit or it cannot be read.
// For what keeps descriptors open, so that the rest of the run has room.
std::size_t ShareOfOpenFileLimit(std::size_t divisor, std::size_t fewest, std::size_t most);

}  // namespace norvane
