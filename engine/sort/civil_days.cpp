/*
 * Converts between calendar dates and day numbers with integer arithmetic alone, and moves a clock
 * reading by turning its date into a day number, adding whole days and turning it back.
 */
#include "engine/sort/civil_days.h"

namespace norvane {
namespace {

constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

// Rounds down where C++ division rounds towards zero: -1 by 86400 gives -1, not 0. It needs a
// positive `by`.
std::int64_t FloorDivide(std::int64_t value, std::int64_t by) {
    return value / by - (value % by < 0 ? 1 : 0);
}

}  // namespace

// The count of days in whole 400-year eras of 146097 days, each begun on
// 1 March so that the leap day is the era year's last.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = FloorDivide(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    // Months count from March as 0, so April is 1 and (153 * 1 + 2) / 5 gives the 31 days before
    // it.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

CalendarTime CivilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = FloorDivide(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    // The corrections take out leap days before dividing: day 1460, a 29 February, gives 1459 /
    // 365 = 3 and stays in year 3.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day, 0, 0, 0};
}

CalendarTime AddWallSeconds(const CalendarTime& clock, std::int64_t seconds) {
    const std::int64_t secondOfDay = clock.hour * 3600 + clock.minute * 60 + clock.second;
    const std::int64_t total = secondOfDay + seconds;
    CalendarTime moved = CivilFromDays(DaysFromCivil(clock.year, clock.month, clock.day) +
                                       FloorDivide(total, kSecondsPerDay));
    // The rest is 0 to 86399 even for a negative total: midnight less one second gives 86399,
    // 23:59:59 the day before.
    const std::int64_t rest = total - FloorDivide(total, kSecondsPerDay) * kSecondsPerDay;
    moved.hour = static_cast<int>(rest / 3600);
    moved.minute = static_cast<int>(rest / 60 % 60);
    moved.second = static_cast<int>(rest % 60);
    return moved;
}

}  // namespace norvane
