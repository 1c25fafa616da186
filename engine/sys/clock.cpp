/*
 * Reads the real-time clock through clock_gettime, keeping the nanoseconds beside the whole
 * seconds.
 */
#include "engine/sys/clock.h"

#include <time.h>

namespace norvane {

TimeStamp CurrentInstant() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return {static_cast<std::int64_t>(now.tv_sec), static_cast<std::int32_t>(now.tv_nsec)};
}

}  // namespace norvane
