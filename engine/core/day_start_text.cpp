/*
 * Converts between minutes after midnight and a fixed five-character text; for 0 to 1439 each
 * function undoes the other.
 */
#include "engine/core/day_start_text.h"

#include <string>

namespace norvane {
namespace {

std::optional<int> TwoDigits(std::string_view text) {
    // Testing each character refuses signs and blanks, so "+4:00" gives no value.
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
    // Adding 100 and dropping the first digit pads to two places: 240 / 60 + 100 is 104, giving
    // "04".
    std::string text = std::to_string(minutes / 60 + 100).substr(1);
    text += ':';
    text += std::to_string(minutes % 60 + 100).substr(1);
    return text;
}

}  // namespace norvane
