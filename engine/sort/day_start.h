#pragma once

// The day's start: with a day start of 04:00, a photo taken at 01:30 counts
// for the day before (and on the 1st for the month before), so a night out
// stays in one group. Only the date moves; the hour, minute and second in a
// group path stay the clock's.

#include <optional>
#include <string>
#include <string_view>

#include "engine/metadata/calendar_time.h"

namespace norvane {

// "HH:MM" from 00:00 to 23:59, two digits each, as minutes after midnight.
std::optional<int> ParseDayStart(std::string_view text);

// "04:00" for 240.
std::string DayStartText(int minutes);

// The clock as it groups with a day start `minutes` after midnight: a time
// of day before it goes to the day before.
CalendarTime CountedDay(const CalendarTime& clock, int minutes);

}  // namespace norvane
