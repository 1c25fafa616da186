#pragma once

// Days of the proleptic Gregorian calendar counted from 1970-01-01, for
// moving a wall-clock date by whole days or seconds without a time zone.

#include <cstdint>

#include "engine/core/calendar_time.h"

namespace norvane {

// The day number of year-month-day (1970-01-01 is 0).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);

// The date of a day number; the clock fields of the result are 0.
CalendarTime CivilFromDays(std::int64_t days);

// `clock` moved by `seconds` on the calendar, as a clock on the wall is
// moved: every day 24 hours long, whatever a time zone does that day.
CalendarTime AddWallSeconds(const CalendarTime& clock, std::int64_t seconds);

}  // namespace norvane
