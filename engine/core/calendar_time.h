#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace norvane {

// A wall-clock time as a calendar shows it, in no particular time zone: the
// full year, month from 1, day, hour, minute, second.
struct CalendarTime {
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const CalendarTime&, const CalendarTime&) = default;
};

// The date a photo or video was taken, as it groups: the clock time where it
// was taken. `utcOffsetMinutes` is known when the file wrote one down;
// `cameraModel` (Exif's model, trailing blanks dropped) where a photo names
// the camera, for shifting one camera's clock.
struct TakenDate {
    CalendarTime clock;
    std::optional<int> utcOffsetMinutes;
    std::string cameraModel = {};

    friend bool operator==(const TakenDate&, const TakenDate&) = default;
};

}  // namespace norvane
