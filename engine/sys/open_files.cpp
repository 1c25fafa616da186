/*
 * Both functions read the limit afresh, so a share taken after the raise is worked out from the
 * raised value.
 */
#include "engine/sys/open_files.h"

#include <sys/resource.h>

#include <algorithm>

namespace norvane {

void RaiseOpenFileLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) {
        return;
    }
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

std::size_t ShareOfOpenFileLimit(std::size_t divisor, std::size_t fewest, std::size_t most) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return most;
    }
    // A limit of 1024 with divisor 4 and bounds 16 and 128 gives 256, cut to 128. The divisor must
    // not be 0, nor fewest exceed most.
    return std::clamp(static_cast<std::size_t>(limit.rlim_cur) / divisor, fewest, most);
}

}  // namespace norvane
