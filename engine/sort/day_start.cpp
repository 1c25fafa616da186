#include "engine/sort/day_start.h"

#include <string>

#include "engine/sort/civil_days.h"

namespace norvane {
namespace {

std::optional<int> TwoDigits(std::string_view text) {
    if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') {
        return std::nullopt;
    }
    return (text[0] - '0') * 10 + (text[1] - '0');
}

}  // namespace

std::optional<int> ParseDayStart(std::string_view text) {
    if (text.size() != 5 || text[2] != ':') {
        return std::nullopt;
    }
    const std::optional<int> hours = TwoDigits(text.substr(0, 2));
    const std::optional<int> minutes = TwoDigits(text.substr(3, 2));
    if (!hours || !minutes || *hours > 23 || *minutes > 59) {
        return std::nullopt;
    }
    return *hours * 60 + *minutes;
}

std::string DayStartText(int minutes) {
    std::string text = std::to_string(minutes / 60 + 100).substr(1);
    text += ':';
    text += std::to_string(minutes % 60 + 100).substr(1);
    return text;
}

CalendarTime CountedDay(const CalendarTime& clock, int minutes) {
    if (clock.hour * 60 + clock.minute >= minutes) {
        return clock;
    }
    CalendarTime counted = CivilFromDays(DaysFromCivil(clock.year, clock.month, clock.day) - 1);
    counted.hour = clock.hour;
    counted.minute = clock.minute;
    counted.second = clock.second;
    return counted;
}

}  // namespace norvane
