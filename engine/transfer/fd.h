#pragma once

// The transfer layer's names for the owned descriptor and errno.

#include "engine/sys/unique_fd.h"

namespace norvane::transfer {

using sys::LastError;
using sys::UniqueFd;

}  // namespace norvane::transfer
