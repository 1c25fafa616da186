#pragma once

// Whether a run whose journal has no end may still be going: a journal is
// cut off both by a run that was killed and by one that is running now, and
// taking back a run that is still moving items would race with it.

#include "engine/journal/journal_reader.h"

namespace norvane::journal {

// True when the run has no end record and its process (by the pid in its
// start record) is alive and is one of Norvane's programs.
bool RunMayStillBeGoing(const RunSummary& run);

}  // namespace norvane::journal
