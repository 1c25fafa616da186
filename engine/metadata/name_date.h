#pragma once

// The date and time a file's name carries, as phones, cameras, messengers and
// screenshot tools write it when they save a picture: IMG_20190314_123005.jpg,
// IMG-20190314-WA0001.jpg, Screenshot 2019-03-14 at 12.30.05.png,
// mmexport1552566605000.jpg. Only the known patterns count, each from the
// start of the name: eight digits somewhere inside a document's name are no
// date.

#include <optional>
#include <string_view>

#include "engine/core/calendar_time.h"

namespace norvane {

// The clock time the name gives, local where it was saved; a name that gives
// only a day is taken at 00:00:00. None for a name of no known pattern, or
// one whose fields are no real date or time (2019-02-30, 25:00).
std::optional<CalendarTime> DateFromName(std::string_view name);

}  // namespace norvane
