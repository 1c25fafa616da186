#include "engine/sort/group_path.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

#include "engine/sort/day_start.h"

namespace norvane {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

static_assert(std::numeric_limits<time_t>::digits >= std::numeric_limits<std::int64_t>::digits,
              "every 64-bit stamp must fit in time_t");

// A stamp's nanoseconds are normally 0..999999999; should a file system ever
// report more (or a negative count), the extra whole seconds are carried so
// the result stays the floor of the true instant.
std::int64_t CarriedSeconds(std::int32_t nanoseconds) {
    std::int64_t carried = nanoseconds / kNanosecondsPerSecond;
    if (nanoseconds % kNanosecondsPerSecond < 0) {
        --carried;
    }
    return carried;
}

const std::optional<TimeStamp>& ChosenStamp(const FolderEntry& entry, TimeStampKind kind) {
    switch (kind) {
        case TimeStampKind::Created:
            // Where the file system records no birth time, the last write
            // stands in for it.
            return entry.created ? entry.created : entry.lastWritten;
        case TimeStampKind::LastAccessed:
            return entry.lastAccessed;
        case TimeStampKind::LastModified:
        case TimeStampKind::DateTaken:
            break;
    }
    return entry.lastWritten;
}

// The local clock time under the zone's rules for that very instant.
CalendarTime LocalClock(std::int64_t seconds) {
    struct tm fields {};
    const auto instant = static_cast<time_t>(seconds);
    if (::localtime_r(&instant, &fields) == nullptr) {
        // Only an instant whose year does not fit the calendar fields gets
        // here; like an unreadable stamp it counts as second 0.
        const time_t epoch = 0;
        ::localtime_r(&epoch, &fields);
    }
    return {std::int64_t{fields.tm_year} + 1900,
            fields.tm_mon + 1,
            fields.tm_mday,
            fields.tm_hour,
            fields.tm_min,
            fields.tm_sec};
}

// Year (in full), month from 1, day, hour, minute, second.
std::array<std::int64_t, 6> CalendarParts(const CalendarTime& clock) {
    return {clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second};
}

// Two digits for every part but the year, which has at least four, so that
// names sort in date order and joined ones are unambiguous.
std::string PaddedPart(std::int64_t value, bool isYear) {
    const std::size_t width = isYear ? 4 : 2;
    std::string digits = std::to_string(value < 0 ? -(value + 1) + 1 : value);
    if (digits.size() < width) {
        digits.insert(0, width - digits.size(), '0');
    }
    return value < 0 ? "-" + digits : digits;
}

std::size_t PartCount(FolderDepth depth) {
    const int index = static_cast<int>(depth);
    if (index < 0) {
        return 0;
    }
    return std::min(static_cast<std::size_t>(index) + 1, std::size_t{6});
}

}  // namespace

std::int64_t FileTimeToSeconds(const std::optional<TimeStamp>& stamp) {
    if (!stamp) {
        return 0;
    }
    const std::int64_t carried = CarriedSeconds(stamp->nanoseconds);
    std::int64_t seconds = 0;
    if (__builtin_add_overflow(stamp->seconds, carried, &seconds)) {
        return carried < 0 ? std::numeric_limits<std::int64_t>::min()
                           : std::numeric_limits<std::int64_t>::max();
    }
    return seconds;
}

CalendarTime GroupingClock(const FolderEntry& entry, TimeStampKind kind) {
    if (kind == TimeStampKind::DateTaken && entry.taken) {
        return *entry.taken;
    }
    return LocalClock(FileTimeToSeconds(ChosenStamp(entry, kind)));
}

std::string BuildGroupPath(const FolderEntry& entry, const SortSettings& settings) {
    const std::size_t count = PartCount(settings.depth);
    if (count == 0) {
        return {};
    }
    const auto parts = CalendarParts(
        CountedDay(GroupingClock(entry, settings.timeStampKind), settings.dayStartMinutes));
    const bool nested = settings.layout == FolderLayout::MultipleLevel;
    const bool padded = settings.names == GroupNames::Padded;
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        path += padded ? PaddedPart(parts[i], i == 0) : std::to_string(parts[i]);
        if (nested) {
            path += '/';
        }
    }
    return path;
}

bool IsGroupFolderName(std::string_view name) {
    // Only the year can be negative, and it is the first part in both
    // layouts; every other part is a plain count.
    if (!name.empty() && name.front() == '-') {
        name.remove_prefix(1);
    }
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace norvane
