#include "engine/metadata/name_date.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/metadata/date_text.h"

namespace norvane {
namespace {

// One way of writing a date into a name: `prefix`, then `layout`, both from
// the start of the name and matched ignoring case. In the layout Y, M, D, h,
// m and s stand for one digit of the year, month, day, hour, minute and
// second, T for one digit of a Unix time in milliseconds, and every other
// character for itself.
struct NamePattern {
    std::string_view prefix;
    std::string_view layout;
};

constexpr std::string_view kCameraLayout = "YYYYMMDD_hhmmss";
constexpr std::string_view kSpelledOutLayout = "YYYY-MM-DD at hh.mm.ss";
// A 12-hour clock before ten: "at 1.30.05 PM".
constexpr std::string_view kShortHourLayout = "YYYY-MM-DD at h.mm.ss";
constexpr std::string_view kMillisecondsLayout = "TTTTTTTTTTTTT";

constexpr std::array<NamePattern, 23> kNamePatterns{{
    // Phone and camera apps: IMG_20190314_123005.jpg, PXL_20190314_123005123.jpg
    {"IMG_", kCameraLayout},
    {"VID_", kCameraLayout},
    {"PANO_", kCameraLayout},
    {"MVIMG_", kCameraLayout},
    {"PXL_", kCameraLayout},
    {"", kCameraLayout},
    // Android screenshots
    {"Screenshot_", "YYYYMMDD-hhmmss"},
    {"Screenshot_", "YYYY-MM-DD-hh-mm-ss"},
    // WhatsApp's own saves give the day only: IMG-20190314-WA0001.jpg
    {"IMG-", "YYYYMMDD-WA"},
    {"VID-", "YYYYMMDD-WA"},
    // Signal
    {"signal-", "YYYY-MM-DD-hhmmss"},
    {"signal-", "YYYY-MM-DD-hh-mm-ss"},
    // macOS screenshots and WhatsApp's desktop and exported pictures
    {"Screenshot ", kSpelledOutLayout},
    {"Screen Shot ", kSpelledOutLayout},
    {"Screenshot ", kShortHourLayout},
    {"Screen Shot ", kShortHourLayout},
    {"WhatsApp Image ", kSpelledOutLayout},
    {"WhatsApp Video ", kSpelledOutLayout},
    // Camera uploads: 2019-03-14 12.30.05.jpg
    {"", "YYYY-MM-DD hh.mm.ss"},
    {"", "YYYY-MM-DD hh-mm-ss"},
    {"", "YYYY-MM-DD_hh-mm-ss"},
    // WeChat's saves: a Unix time in milliseconds
    {"mmexport", kMillisecondsLayout},
    {"wx_camera_", kMillisecondsLayout},
}};

// After the seconds some apps write milliseconds (PXL_20190314_123005123).
constexpr std::size_t kMaxFractionDigits = 3;

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) {
        return false;
    }
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (LowerAscii(text[i]) != LowerAscii(start[i])) {
            return false;
        }
    }
    return true;
}

bool IsPlaceholder(char c) {
    return std::string_view("YMDhmsT").find(c) != std::string_view::npos;
}

// The fields a layout read, each the number its digits make.
struct ReadFields {
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::int64_t milliseconds = 0;
};

void AddDigit(ReadFields& fields, char placeholder, int digit) {
    switch (placeholder) {
        case 'Y':
            fields.year = fields.year * 10 + digit;
            break;
        case 'M':
            fields.month = fields.month * 10 + digit;
            break;
        case 'D':
            fields.day = fields.day * 10 + digit;
            break;
        case 'h':
            fields.hour = fields.hour * 10 + digit;
            break;
        case 'm':
            fields.minute = fields.minute * 10 + digit;
            break;
        case 's':
            fields.second = fields.second * 10 + digit;
            break;
        default:
            fields.milliseconds = fields.milliseconds * 10 + digit;
            break;
    }
}

// Reads `layout` from the start of `text` into `fields`.
bool ReadLayout(std::string_view text, std::string_view layout, ReadFields& fields) {
    if (text.size() < layout.size()) {
        return false;
    }
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const char c = text[i];
        if (IsPlaceholder(layout[i])) {
            if (!IsDigit(c)) {
                return false;
            }
            AddDigit(fields, layout[i], c - '0');
        } else if (LowerAscii(c) != LowerAscii(layout[i])) {
            return false;
        }
    }
    return true;
}

// Whether the name goes on as a date may: a layout that ends in digits must
// not run on into more of them (beyond a few of milliseconds after the
// seconds), or it read only part of a longer number.
bool EndsWell(std::string_view rest, std::string_view layout) {
    if (!IsPlaceholder(layout.back())) {
        return true;
    }
    std::size_t at = 0;
    if (layout.back() == 's') {
        while (at < rest.size() && at < kMaxFractionDigits && IsDigit(rest[at])) {
            ++at;
        }
    }
    return at == rest.size() || !IsDigit(rest[at]);
}

// " PM" or " AM" right after a spelled-out time, with a plain or a narrow
// no-break space (U+202F) before it: a 12-hour clock. True for the afternoon.
std::optional<bool> AfternoonMark(std::string_view rest) {
    constexpr std::string_view kNarrowSpace = "\xE2\x80\xAF";
    if (rest.starts_with(' ')) {
        rest.remove_prefix(1);
    } else if (rest.starts_with(kNarrowSpace)) {
        rest.remove_prefix(kNarrowSpace.size());
    } else {
        return std::nullopt;
    }
    if (rest.size() > 2 && rest[2] != '.' && rest[2] != ' ' && rest[2] != '(') {
        return std::nullopt;  // a word that only begins so
    }
    if (StartsWithIgnoringCase(rest, "pm")) {
        return true;
    }
    if (StartsWithIgnoringCase(rest, "am")) {
        return false;
    }
    return std::nullopt;
}

// The hour of a 12-hour clock on a 24-hour one; none for no such hour.
std::optional<int> TwentyFourHour(int hour, bool afternoon) {
    if (hour < 1 || hour > 12) {
        return std::nullopt;
    }
    return hour % 12 + (afternoon ? 12 : 0);
}

std::optional<CalendarTime> DateByPattern(std::string_view name, const NamePattern& pattern) {
    if (!StartsWithIgnoringCase(name, pattern.prefix)) {
        return std::nullopt;
    }
    const std::string_view text = name.substr(pattern.prefix.size());
    ReadFields fields;
    if (!ReadLayout(text, pattern.layout, fields)) {
        return std::nullopt;
    }
    const std::string_view rest = text.substr(pattern.layout.size());
    if (!EndsWell(rest, pattern.layout)) {
        return std::nullopt;
    }
    if (pattern.layout.find('T') != std::string_view::npos) {
        const std::optional<TakenDate> local = LocalDateOfInstant(fields.milliseconds / 1000);
        return local ? std::optional<CalendarTime>(local->clock) : std::nullopt;
    }
    const bool mayBeTwelveHour = pattern.layout.find(" at ") != std::string_view::npos;
    if (pattern.layout == kShortHourLayout && !AfternoonMark(rest)) {
        return std::nullopt;  // one digit of the hour only on a 12-hour clock
    }
    if (mayBeTwelveHour) {
        if (const std::optional<bool> afternoon = AfternoonMark(rest)) {
            const std::optional<int> hour = TwentyFourHour(fields.hour, *afternoon);
            if (!hour) {
                return std::nullopt;
            }
            fields.hour = *hour;
        }
    }
    const CalendarTime clock{fields.year, fields.month,  fields.day,
                             fields.hour, fields.minute, fields.second};
    return IsValidClock(clock) ? std::optional<CalendarTime>(clock) : std::nullopt;
}

}  // namespace

std::optional<CalendarTime> DateFromName(std::string_view name) {
    for (const NamePattern& pattern : kNamePatterns) {
        if (const std::optional<CalendarTime> clock = DateByPattern(name, pattern)) {
            return clock;
        }
    }
    return std::nullopt;
}

}  // namespace norvane
