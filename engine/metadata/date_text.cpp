/*
 * Turns date texts into clock times and moves clock times or instants into the local zone.
 * ParseDateText walks the text with one position that the small digit and separator helpers
 * advance, then accepts the result only if the whole text was used and the fields form a real
 * date. A clock with a known offset becomes seconds since 1970 through DaysFromCivil, and
 * localtime_r applies the zone's rules. Failure at any stage comes back as an empty optional.
 */
#include "engine/metadata/date_text.h"

#include <time.h>

#include <cstdint>

namespace norvane {
namespace {

// Reads exactly `count` digits at `at`, moving past them.
std::optional<int> Digits(std::string_view text, std::size_t& at, std::size_t count) {
    if (at + count > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    // The position moves only once all digits have been read, so a failed read leaves it where it
    // was.
    at += count;
    return value;
}

// Takes at most one character out of the set. The caller decides whether a missing separator
// matters: a date needs them, an offset's colon may be absent.
bool Skip(std::string_view text, std::size_t& at, std::string_view separators) {
    if (at < text.size() && separators.find(text[at]) != std::string_view::npos) {
        ++at;
        return true;
    }
    return false;
}

bool IsLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(std::int64_t year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The month is checked before DaysInMonth uses it as an index. An Exif date of all zeros parses as
// digits and is turned down here by its year.
bool IsValid(const CalendarTime& clock) {
    return clock.year >= 1 && clock.month >= 1 && clock.month <= 12 && clock.day >= 1 &&
           clock.day <= DaysInMonth(clock.year, clock.month) && clock.hour >= 0 &&
           clock.hour <= 23 && clock.minute >= 0 && clock.minute <= 59 && clock.second >= 0 &&
           clock.second <= 59;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, so the leap day falls at the end of a year: January 1970
    // belongs to 1969.
    year -= month <= 2 ? 1 : 0;
    // Division rounds toward zero, so negative years are shifted by 399 first to round down.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // The fraction gives the days before a month counted from March: April is 1, and (153 + 2) / 5
    // = 31.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days; 719468 is the count at 1970-01-01, which therefore gives 0.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

}  // namespace

std::optional<int> ParseUtcOffset(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    if (text == "Z") {
        return 0;
    }
    if (text.empty() || (text[0] != '+' && text[0] != '-')) {
        return std::nullopt;
    }
    std::size_t at = 1;
    const std::optional<int> hours = Digits(text, at, 2);
    Skip(text, at, ":");
    const std::optional<int> minutes = Digits(text, at, 2);
    if (!hours || !minutes || at != text.size() || *hours > 18 || *minutes > 59) {
        return std::nullopt;
    }
    const int total = *hours * 60 + *minutes;
    // The sign covers hours and minutes together: "-0530" gives -(5 * 60 + 30) = -330.
    return text[0] == '-' ? -total : total;
}

std::optional<WrittenDate> ParseDateText(std::string_view text) {
    // Padding must go first, or a space after a bare date would be taken for the start of a time.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
        text.remove_suffix(1);
    }
    WrittenDate date;
    std::size_t at = 0;
    const std::optional<int> year = Digits(text, at, 4);
    if (!year || !Skip(text, at, ":-")) {
        return std::nullopt;
    }
    const std::optional<int> month = Digits(text, at, 2);
    if (!month || !Skip(text, at, ":-")) {
        return std::nullopt;
    }
    const std::optional<int> day = Digits(text, at, 2);
    if (!day) {
        return std::nullopt;
    }
    date.clock = {*year, *month, *day, 0, 0, 0};
    if (Skip(text, at, " T")) {
        const std::optional<int> hour = Digits(text, at, 2);
        const bool hasMinute = hour && Skip(text, at, ":");
        const std::optional<int> minute = hasMinute ? Digits(text, at, 2) : std::nullopt;
        // An hour without minutes voids the whole date instead of falling back to midnight.
        if (!minute) {
            return std::nullopt;
        }
        date.clock.hour = *hour;
        date.clock.minute = *minute;
        if (Skip(text, at, ":")) {
            const std::optional<int> second = Digits(text, at, 2);
            if (!second) {
                return std::nullopt;
            }
            // A leap second stays in its minute.
            date.clock.second = *second == 60 ? 59 : *second;
        }
        // Fractions of a second are passed over, not rounded.
        if (Skip(text, at, ".,")) {
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                ++at;
            }
        }
        if (at < text.size()) {
            date.utcOffsetMinutes = ParseUtcOffset(text.substr(at));
            if (!date.utcOffsetMinutes) {
                return std::nullopt;
            }
            at = text.size();
        }
    }
    // Leftover text voids the date, such as an offset straight after a day without a time.
    if (at != text.size() || !IsValid(date.clock)) {
        return std::nullopt;
    }
    return date;
}

std::optional<CalendarTime> InstantToLocal(const CalendarTime& clock, int utcOffsetMinutes) {
    const std::int64_t days = DaysFromCivil(clock.year, static_cast<unsigned>(clock.month),
                                            static_cast<unsigned>(clock.day));
    // The offset is subtracted to reach UTC: 09:05 at +60 becomes 08:05. Minutes may go negative
    // here, as the sum is signed.
    const auto instant = static_cast<time_t>(days * 86400 + clock.hour * 3600 +
                                             (clock.minute - utcOffsetMinutes) * 60 + clock.second);
    struct tm fields {};
    if (::localtime_r(&instant, &fields) == nullptr) {
        return std::nullopt;
    }
    return CalendarTime{std::int64_t{fields.tm_year} + 1900,
                        fields.tm_mon + 1,
                        fields.tm_mday,
                        fields.tm_hour,
                        fields.tm_min,
                        fields.tm_sec};
}

std::optional<TakenDate> LocalDateOfInstant(std::int64_t seconds) {
    const auto instant = static_cast<time_t>(seconds);
    struct tm fields {};
    if (::localtime_r(&instant, &fields) == nullptr) {
        return std::nullopt;
    }
    // tm_year counts from 1900 and tm_mon from 0. tm_gmtoff is in seconds east of UTC, so 3600
    // becomes 60, the same sign and unit as ParseUtcOffset.
    return TakenDate{CalendarTime{std::int64_t{fields.tm_year} + 1900, fields.tm_mon + 1,
                                  fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec},
                     static_cast<int>(fields.tm_gmtoff / 60)};
}

bool IsValidClock(const CalendarTime& clock) {
    return IsValid(clock);
}

}  // namespace norvane
