#pragma once

// How the day's start is written: in the option, the dialog and the journal.

#include <optional>
#include <string>
#include <string_view>

namespace norvane {

// "HH:MM" from 00:00 to 23:59, two digits each, as minutes after midnight.
std::optional<int> ParseDayStart(std::string_view text);

// "04:00" for 240.
std::string DayStartText(int minutes);

}  // namespace norvane
