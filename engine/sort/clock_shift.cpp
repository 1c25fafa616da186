/*
 * Parses clock shifts, writes them as text, picks the one for a camera and applies it to a date. A
 * shift is held as signed seconds, with an empty camera model meaning every file. Applying one
 * first moves the wall clock by plain calendar arithmetic, then passes the result through the
 * local time zone, so that it is a time the zone really shows.
 */
#include "engine/sort/clock_shift.h"

#include <time.h>

#include <limits>

#include "engine/sort/civil_days.h"

namespace norvane {
namespace {

std::optional<int> Digits(std::string_view text) {
    if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') {
        return std::nullopt;
    }
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// "[+-]HH:MM[:SS]" in seconds.
std::optional<std::int64_t> ParseShiftSeconds(std::string_view text) {
    int sign = 1;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        sign = text.front() == '-' ? -1 : 1;
        text.remove_prefix(1);
    }
    // The length is checked first, so that reading positions 2 and 5 stays inside the text.
    if ((text.size() != 5 && text.size() != 8) || text[2] != ':' ||
        (text.size() == 8 && text[5] != ':')) {
        return std::nullopt;
    }
    const std::optional<int> hours = Digits(text.substr(0, 2));
    const std::optional<int> minutes = Digits(text.substr(3, 2));
    // Left-out seconds count as 0.
    const std::optional<int> seconds = text.size() == 8 ? Digits(text.substr(6, 2)) : 0;
    // Hours up to 99 pass here; ParseClockShift sets the limit on the whole shift.
    if (!hours || !minutes || !seconds || *minutes > 59 || *seconds > 59) {
        return std::nullopt;
    }
    // "-01:30" gives -(3600 + 1800) = -5400.
    return sign * (std::int64_t{*hours} * 3600 + *minutes * 60 + *seconds);
}

std::string TwoDigits(std::int64_t value) {
    // Adding 100 keeps the leading zero: 5 becomes "105", then "05". This holds for 0 to 99 only.
    return std::to_string(value + 100).substr(1);
}

// The wall clock the local zone shows for `clock` taken as its own local
// time; itself where the zone's rules cannot be asked (years a calendar
// field cannot hold).
CalendarTime UnderLocalRules(const CalendarTime& clock) {
    constexpr std::int64_t kFirstYear = 1;
    constexpr std::int64_t kLastYear = 9999;
    if (clock.year < kFirstYear || clock.year > kLastYear) {
        return clock;
    }
    struct tm fields {};
    fields.tm_year = static_cast<int>(clock.year - 1900);
    fields.tm_mon = clock.month - 1;
    fields.tm_mday = clock.day;
    fields.tm_hour = clock.hour;
    fields.tm_min = clock.minute;
    fields.tm_sec = clock.second;
    fields.tm_isdst = -1;  // whichever the zone's rules say for that date
    // A time skipped when the clocks go forward is moved by mktime to one that exists.
    const time_t instant = ::mktime(&fields);
    struct tm local {};
    if (instant == static_cast<time_t>(-1) || ::localtime_r(&instant, &local) == nullptr) {
        return clock;
    }
    return {std::int64_t{local.tm_year} + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec};
}

}  // namespace

std::optional<ClockShift> ParseClockShift(std::string_view text) {
    ClockShift shift;
    // Splitting at the last '=' lets a model name contain one: "A=B=+01:00" is for the camera
    // "A=B".
    const std::size_t equals = text.rfind('=');
    if (equals != std::string_view::npos) {
        if (equals == 0) {
            return std::nullopt;  // "=+01:00" names no camera
        }
        shift.cameraModel = std::string(text.substr(0, equals));
        text.remove_prefix(equals + 1);
    }
    const std::optional<std::int64_t> seconds = ParseShiftSeconds(text);
    if (!seconds || *seconds > kLargestClockShift || *seconds < -kLargestClockShift) {
        return std::nullopt;
    }
    shift.seconds = *seconds;
    return shift;
}

std::string ClockShiftText(std::int64_t seconds) {
    std::string text = seconds < 0 ? "-" : "+";
    const std::int64_t size = seconds < 0 ? -seconds : seconds;
    // -5400 becomes "-01:30"; the sign is written already, so only the size is split up.
    text += TwoDigits(size / 3600) + ":" + TwoDigits(size / 60 % 60);
    if (size % 60 != 0) {
        text += ":" + TwoDigits(size % 60);
    }
    return text;
}

std::int64_t ClockShiftFor(const std::vector<ClockShift>& shifts, std::string_view cameraModel) {
    std::optional<std::int64_t> everyFile;
    std::optional<std::int64_t> thisCamera;
    // The last one given counts, as for every other option.
    for (const ClockShift& shift : shifts) {
        if (shift.cameraModel.empty()) {
            everyFile = shift.seconds;
        } else if (!cameraModel.empty() && shift.cameraModel == cameraModel) {
            thisCamera = shift.seconds;
        }
    }
    // A shift for this camera wins over one for every file, whichever was given first; with
    // neither, the shift is 0.
    return thisCamera.value_or(everyFile.value_or(0));
}

CalendarTime ShiftClock(const CalendarTime& clock, std::int64_t seconds) {
    // No shift leaves the clock exactly as it was, without asking the zone's rules, which could
    // change it.
    if (seconds == 0) {
        return clock;
    }
    return UnderLocalRules(AddWallSeconds(clock, seconds));
}

}  // namespace norvane
