#pragma once

// The month and weekday names a folder template writes, in one language.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace norvane {

struct NameLanguage {
    std::array<std::string, 12> months;       // January first
    std::array<std::string, 12> shortMonths;  // Jan first
    std::array<std::string, 7> weekdays;      // Sunday first
    std::array<std::string, 7> shortWeekdays;
    // The language code these names were asked for by ("de"); empty for
    // the desktop's, which may differ on the next run.
    std::string code;
};

// English, which every system has.
const NameLanguage& EnglishNames();

// The names the desktop's language gives (LC_ALL, LC_TIME, then LANG, as
// `date +%B` prints them); English where that language is not installed.
NameLanguage DesktopNames();

// The names of the language `code` ("de", "fr_CA", "en"); none when the
// system has no such language installed, or `code` is no language code.
std::optional<NameLanguage> NamesOfLanguage(std::string_view code);

}  // namespace norvane
