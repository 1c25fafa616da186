#pragma once

// The day's start: with a day start of 04:00, a photo taken at 01:30 counts
// for the day before (and on the 1st for the month before), so a night out
// stays in one group. Only the date moves; the hour, minute and second in a
// group path stay the clock's.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/calendar_time.h"
#include "engine/core/day_start_text.h"

namespace norvane {

// The clock as it groups with a day start `minutes` after midnight: a time
// of day before it goes to the day before.
CalendarTime CountedDay(const CalendarTime& clock, int minutes);

}  // namespace norvane
