#pragma once

// Clock shifts: a camera whose clock was an hour off, or still on the time
// at home, has its embedded dates moved before they group. A file clock is
// what the system says and is never shifted; the files are not changed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/calendar_time.h"
#include "engine/core/sort_settings.h"

namespace norvane {

// The most a clock is shifted: a camera a day or more off has a wrong date,
// not a wrong clock, and that is better told than guessed.
inline constexpr std::int64_t kLargestClockShift = 99 * 3600 + 59 * 60 + 59;

// "[+-]HH:MM[:SS]" (the sign may be left out for +), or "MODEL=[+-]HH:MM[:SS]"
// for one camera: the model is everything before the last '='. None when
// it is not of that form, or the minutes or seconds are 60 or more.
std::optional<ClockShift> ParseClockShift(std::string_view text);

// "+01:00", "-00:30:15": a shift as it is shown.
std::string ClockShiftText(std::int64_t seconds);

// The shift for a file of camera `cameraModel`: that camera's, or else the
// one for every file, or else none (0).
std::int64_t ClockShiftFor(const std::vector<ClockShift>& shifts, std::string_view cameraModel);

// `clock` moved by `seconds` as wall-clock time, then read under the local
// time zone's rules for the date it lands on: a time that day skips (the
// hour a summer time begins) is the time it stands for after the skip.
CalendarTime ShiftClock(const CalendarTime& clock, std::int64_t seconds);

}  // namespace norvane
