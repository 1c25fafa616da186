#pragma once

// The date texts metadata writes: Exif's "2011:03:14 09:05:07", ISO 8601 as
// XMP and video containers write it ("2011-03-14T09:05:07.5+01:00",
// "...Z", "...+0100"), and Exif's offset fields ("+01:00").

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/calendar_time.h"

namespace norvane {

// A date text as written, and whether it ended in an offset from UTC ("Z"
// counts as +00:00). Fields that are blank, zero where they cannot be, or out
// of range make no date. A date without a time of day is taken at 00:00:00;
// a year or a month alone is no date.
struct WrittenDate {
    CalendarTime clock;
    std::optional<int> utcOffsetMinutes;
};
std::optional<WrittenDate> ParseDateText(std::string_view text);

// "+01:00", "-0530", "Z" as minutes east of UTC.
std::optional<int> ParseUtcOffset(std::string_view text);

// The local clock time, under the zone's rules for that very instant, of a
// clock time written with its offset from UTC (0 for UTC itself).
std::optional<CalendarTime> InstantToLocal(const CalendarTime& clock, int utcOffsetMinutes);

// The local clock time of an instant (seconds since 1970-01-01 00:00:00 UTC)
// under the zone's rules for that very instant, with the zone's offset then.
std::optional<TakenDate> LocalDateOfInstant(std::int64_t seconds);

// Whether every field of `clock` is a real calendar date and time of day.
bool IsValidClock(const CalendarTime& clock);

}  // namespace norvane
