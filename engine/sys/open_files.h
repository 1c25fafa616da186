#pragma once

namespace norvane {

// Raises the process's soft limit of open files to its hard limit, so that a
// deep tree (one open folder per level) and the kept-open group folders fit.
// Called once at start-up by each program; failure leaves the limit as it is.
void RaiseOpenFileLimit();

}  // namespace norvane
