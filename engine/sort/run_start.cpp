#include "engine/sort/run_start.h"

#include <time.h>

#include <cstdint>
#include <tuple>

namespace norvane {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// Nanoseconds within 0..999999999, the whole seconds carried, so that two
// instants compare part by part. Saturates at the ends of the range.
std::tuple<std::int64_t, std::int64_t> Normalised(const TimeStamp& stamp) {
    std::int64_t carried = stamp.nanoseconds / kNanosecondsPerSecond;
    std::int64_t nanoseconds = stamp.nanoseconds % kNanosecondsPerSecond;
    if (nanoseconds < 0) {
        nanoseconds += kNanosecondsPerSecond;
        --carried;
    }
    std::int64_t seconds = 0;
    if (__builtin_add_overflow(stamp.seconds, carried, &seconds)) {
        return carried < 0
                   ? std::tuple<std::int64_t, std::int64_t>{INT64_MIN, 0}
                   : std::tuple<std::int64_t, std::int64_t>{INT64_MAX, kNanosecondsPerSecond - 1};
    }
    return {seconds, nanoseconds};
}

bool NotBefore(const TimeStamp& a, const TimeStamp& b) {
    return Normalised(a) >= Normalised(b);
}

TimeStamp FromTimespec(const struct timespec& time) {
    return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::int32_t>(time.tv_nsec)};
}

// The listing reads the last write and the last change of every entry,
// whatever stamps the run groups by.
TimeStamp BornAtTheLatest(const FolderEntry& entry) {
    if (entry.created) {
        return *entry.created;
    }
    const TimeStamp written = FromTimespec(entry.status.st_mtim);
    const TimeStamp changed = FromTimespec(entry.status.st_ctim);
    return NotBefore(written, changed) ? written : changed;
}

}  // namespace

void SetRunStart(SortSettings& settings, const TimeStamp& instant) {
    settings.runStartTime = instant.seconds;
    settings.runStartNanoseconds = instant.nanoseconds;
}

TimeStamp RunStartOf(const SortSettings& settings) {
    return {settings.runStartTime, settings.runStartNanoseconds};
}

bool IsNewerThanRun(const FolderEntry& entry, const SortSettings& settings) {
    return NotBefore(BornAtTheLatest(entry), RunStartOf(settings));
}

}  // namespace norvane
