/*
 * Moves a clock time before the day's start to the previous date, by way of a day count so that
 * month and year ends roll over.
 */
#include "engine/sort/day_start.h"

#include <string>

#include "engine/sort/civil_days.h"

namespace norvane {
CalendarTime CountedDay(const CalendarTime& clock, int minutes) {
    if (clock.hour * 60 + clock.minute >= minutes) {
        return clock;
    }
    // With 240 minutes, 01:30 on 1 March 2024 is 90 and becomes 29 February.
    CalendarTime counted = CivilFromDays(DaysFromCivil(clock.year, clock.month, clock.day) - 1);
    counted.hour = clock.hour;
    counted.minute = clock.minute;
    counted.second = clock.second;
    return counted;
}

}  // namespace norvane
