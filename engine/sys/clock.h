#pragma once

#include "engine/core/time_stamp.h"

namespace norvane {

// The current instant of the fine clock, the one every run's start and
// journal name are read from. time() may read a coarse clock that lags the
// stamps the file system gives new files, which would make a file made just
// before a run look newer than the run.
TimeStamp CurrentInstant();

}  // namespace norvane
