#pragma once

#include <cstdint>

namespace norvane {

// An instant as the file system records it: seconds and nanoseconds since
// 1970-01-01 00:00:00 UTC. Seconds may be negative (stamps before 1970).
struct TimeStamp {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;

    friend bool operator==(const TimeStamp&, const TimeStamp&) = default;
};

}  // namespace norvane
