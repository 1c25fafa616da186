/*
 * Turns a template such as %Y/%m into levels of pieces, builds folder paths and file names from
 * them, and tells whether an existing name could have come from one. TemplateReader checks the
 * text and fills the levels; after that ValueOf writes a piece and ReachPiece recognises it. Both
 * sides take their number formats from NumberShapeOf and their month and weekday names from
 * NameChoices, so what is written is also what is matched. The built-in layouts pass through the
 * same reader and are kept in a table made on first use, but their folders are recognised by
 * digits alone.
 */
#include "engine/sort/folder_template.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/metadata/camera_name.h"
#include "engine/sort/item_kind.h"

namespace norvane {
namespace {

using Token = FolderTemplate::Token;
using Piece = FolderTemplate::Piece;

// Templates longer than this are refused: no sound group path needs one.
constexpr std::size_t kLongestTemplate = 4096;

// One spelling and its token. No spelling in the two tables is the start of another, so TokenAt
// may take the first hit whatever the order; a new entry has to keep that true.
struct TokenSpelling {
    std::string_view spelling;
    Token token;
};

// Every token a template may hold; "%%" is a '%' of fixed text.
constexpr TokenSpelling kSpellings[] = {
    {"%Y", Token::Year},
    {"%-Y", Token::YearPlain},
    {"%y", Token::YearOfCentury},
    {"%m", Token::Month},
    {"%-m", Token::MonthPlain},
    {"%d", Token::Day},
    {"%-d", Token::DayPlain},
    {"%H", Token::Hour},
    {"%-H", Token::HourPlain},
    {"%M", Token::Minute},
    {"%-M", Token::MinutePlain},
    {"%S", Token::Second},
    {"%-S", Token::SecondPlain},
    {"%B", Token::MonthName},
    {"%b", Token::MonthShortName},
    {"%A", Token::Weekday},
    {"%a", Token::WeekdayShort},
    {"%j", Token::DayOfYear},
    {"%-j", Token::DayOfYearPlain},
    {"%G", Token::IsoYear},
    {"%V", Token::IsoWeek},
    {"%-V", Token::IsoWeekPlain},
    {"%q", Token::Quarter},
    {"{kind}", Token::Kind},
    {"{ext}", Token::Extension},
    {"{camera}", Token::Camera},
};

// Only in a template of file names.
constexpr TokenSpelling kFileNameSpellings[] = {
    {"{name}", Token::Name},
    {"{n}", Token::Counter},
};

// Works by exclusion: a token added to the enum counts as a time unless it is named here, and a
// template holding only that token would then be accepted.
bool IsTimeToken(Token token) {
    return token != Token::Text && token != Token::Kind && token != Token::Extension &&
           token != Token::Camera && token != Token::Name && token != Token::Counter;
}

// A file's name before its extension, and the extension with its dot; a
// name whose only dot leads (".profile") has none.
struct NameParts {
    std::string_view stem;
    std::string_view extension;
};

// Splits at the last dot: "a.tar.gz" gives "a.tar" and ".gz". Both parts are views into `name`,
// which must outlive them, and together they are always the whole name.
NameParts SplitExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return {name, {}};
    }
    return {name.substr(0, dot), name.substr(dot)};
}

// ---- The calendar, for any year ----

std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    // Years are counted from March, so that a leap day is the last day of its year and the month
    // lengths follow one formula. January and February therefore belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too, as plain division would round towards zero: year -1 is
    // in era -1, as year 399 of it.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years, or 146097 days. For 1970-01-01 the year becomes 1969, era 4, year 369
    // of it and day 306, which makes 584388 + 135080 = 719468; taking that off sets this date to
    // 0.
    return era * 146097 + dayOfEra - 719468;
}

// 0 for Sunday.
int WeekdayOf(std::int64_t days) {
    // The remainder is negative before 1970, hence the added 7. Day -1 gives -1 + 7 + 4 = 10, and
    // 10 % 7 = 3, a Wednesday.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
}

bool IsLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// A year has 53 ISO weeks when it begins on a Thursday, or on a Wednesday in a leap year; 2020 is
// one of the latter.
int IsoWeeksIn(std::int64_t year) {
    const int firstDay = WeekdayOf(DaysFromCivil(year, 1, 1));
    return firstDay == 4 || (IsLeapYear(year) && firstDay == 3) ? 53 : 52;
}

// A clock as the calendar holds it; fields out of range (which no reader
// gives) are brought into it so no name is looked up out of bounds.
struct CalendarDay {
    std::int64_t year;
    int month;
    int day;
    std::int64_t days;  // since 1970-01-01

    // `days` is computed from the clamped month and day, so it must stay declared after them:
    // members are initialized in the order of declaration.
    explicit CalendarDay(const CalendarTime& clock)
        : year(clock.year),
          month(std::clamp(clock.month, 1, 12)),
          day(std::clamp(clock.day, 1, 31)),
          days(DaysFromCivil(year, month, day)) {}

    int weekday() const { return WeekdayOf(days); }
    int dayOfYear() const { return static_cast<int>(days - DaysFromCivil(year, 1, 1)) + 1; }

    struct IsoWeek {
        std::int64_t year;
        int week;
    };
    // The ISO week belongs to the year that holds its Thursday, so the days around New Year may
    // belong to a neighbouring year. 1 January 2021 is a Friday: (1 - 5 + 10) / 7 is 0, which
    // means the last week of 2020, week 53. 30 December 2024 is a Monday and day 365: (365 - 1 +
    // 10) / 7 is 53, but 2024 has only 52 weeks, so it is week 1 of 2025.
    IsoWeek isoWeek() const {
        const int isoWeekday = (weekday() + 6) % 7 + 1;  // Monday 1 .. Sunday 7
        const int week = (dayOfYear() - isoWeekday + 10) / 7;
        if (week < 1) {
            return {year - 1, IsoWeeksIn(year - 1)};
        }
        if (week > IsoWeeksIn(year)) {
            return {year + 1, 1};
        }
        return {year, week};
    }
};

// ---- Numbers: one shape serves the builder and the matcher ----

struct NumberShape {
    // A lower bound, not a cut: a value with more digits is written in full, so the year 12024
    // stays five digits under %Y.
    std::size_t width;      // padded with zeros to this many digits
    std::size_t maxDigits;  // the most digits a value has
    bool signed_;           // years before year 1 carry a '-'
    std::int64_t least;
    std::int64_t most;
};

// Eighteen nines, the largest value of the 18 digits a year may have. Any number of that length
// fits in 64 bits, so ReachNumber can add up its digits without overflow.
constexpr std::int64_t kAnyYear = 999'999'999'999'999'999;

// Also decides what counts as a number: ValueOf and ReachPiece ask here first and go on to names
// and text only when there is no shape. A token given a shape needs its case in NumberOf as well,
// or it is written as 0.
std::optional<NumberShape> NumberShapeOf(Token token) {
    switch (token) {
        case Token::Year:
        case Token::IsoYear:
            return NumberShape{4, 18, true, -kAnyYear, kAnyYear};
        case Token::YearPlain:
            return NumberShape{1, 18, true, -kAnyYear, kAnyYear};
        case Token::YearOfCentury:
            return NumberShape{2, 2, false, 0, 99};
        case Token::Month:
            return NumberShape{2, 2, false, 1, 12};
        case Token::MonthPlain:
            return NumberShape{1, 2, false, 1, 12};
        case Token::Day:
            return NumberShape{2, 2, false, 1, 31};
        case Token::DayPlain:
            return NumberShape{1, 2, false, 1, 31};
        case Token::Hour:
            return NumberShape{2, 2, false, 0, 23};
        case Token::HourPlain:
            return NumberShape{1, 2, false, 0, 23};
        case Token::Minute:
            return NumberShape{2, 2, false, 0, 59};
        case Token::MinutePlain:
            return NumberShape{1, 2, false, 0, 59};
        case Token::Second:
            // Up to 60, since struct tm allows for a leap second.
            return NumberShape{2, 2, false, 0, 60};
        case Token::SecondPlain:
            return NumberShape{1, 2, false, 0, 60};
        case Token::DayOfYear:
            return NumberShape{3, 3, false, 1, 366};
        case Token::DayOfYearPlain:
            return NumberShape{1, 3, false, 1, 366};
        case Token::IsoWeek:
            return NumberShape{2, 2, false, 1, 53};
        case Token::IsoWeekPlain:
            return NumberShape{1, 2, false, 1, 53};
        case Token::Quarter:
            return NumberShape{1, 1, false, 1, 4};
        default:
            return std::nullopt;
    }
}

std::string FormatNumber(std::int64_t value, const NumberShape& shape) {
    // Negated as an unsigned number, because the least 64-bit value has no positive counterpart.
    const std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                              : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < shape.width) {
        digits.insert(0, shape.width - digits.size(), '0');
    }
    // The sign goes in front of the padding and does not count towards the width: -5 at width 4 is
    // "-0005".
    return value < 0 ? "-" + digits : digits;
}

std::int64_t NumberOf(Token token, const CalendarTime& clock) {
    const CalendarDay day(clock);
    switch (token) {
        case Token::Year:
        case Token::YearPlain:
            return clock.year;
        case Token::YearOfCentury:
            // Keeps the result within 0 to 99 for negative years: -1 gives 99, and 2024 gives 24.
            return ((clock.year % 100) + 100) % 100;
        case Token::Month:
        case Token::MonthPlain:
            return day.month;
        case Token::Day:
        case Token::DayPlain:
            return day.day;
        case Token::Hour:
        case Token::HourPlain:
            return clock.hour;
        case Token::Minute:
        case Token::MinutePlain:
            return clock.minute;
        case Token::Second:
        case Token::SecondPlain:
            return clock.second;
        case Token::DayOfYear:
        case Token::DayOfYearPlain:
            return day.dayOfYear();
        case Token::IsoYear:
            // Not always the clock's year. %G goes with %V; a template that joins %V with %Y puts
            // 1 January 2021 under 2021 and week 53.
            return day.isoWeek().year;
        case Token::IsoWeek:
        case Token::IsoWeekPlain:
            return day.isoWeek().week;
        case Token::Quarter:
            // Months 1 to 3 give 1, and October gives 9 / 3 + 1 = 4.
            return (day.month - 1) / 3 + 1;
        default:
            return 0;
    }
}

// ---- Names: the choices a token writes ----

std::span<const std::string> NameChoices(Token token, const NameLanguage& names) {
    switch (token) {
        case Token::MonthName:
            return names.months;
        case Token::MonthShortName:
            return names.shortMonths;
        case Token::Weekday:
            return names.weekdays;
        case Token::WeekdayShort:
            return names.shortWeekdays;
        default:
            return {};
    }
}

std::string ValueOf(const Piece& piece, const TemplateItem& item, const NameLanguage& names) {
    if (const auto shape = NumberShapeOf(piece.token)) {
        return FormatNumber(NumberOf(piece.token, item.clock), *shape);
    }
    const CalendarDay day(item.clock);
    switch (piece.token) {
        case Token::MonthName:
        case Token::MonthShortName:
            // CalendarDay keeps the month within 1 to 12, so the index is 0 to 11.
            return NameChoices(piece.token, names)[static_cast<std::size_t>(day.month - 1)];
        case Token::Weekday:
        case Token::WeekdayShort:
            // Weekdays are numbered from 0 for Sunday, so the language's list has to begin with
            // Sunday.
            return NameChoices(piece.token, names)[static_cast<std::size_t>(day.weekday())];
        case Token::Kind:
            // A kind found from the content wins over the one judged by the name.
            return std::string(item.kindByContent.empty() ? ItemKindOf(item.name, item.isFolder)
                                                          : item.kindByContent);
        case Token::Extension:
            return LowerCaseExtension(item.name, item.isFolder);
        case Token::Camera:
            return item.camera.empty() ? std::string(kUnknownCamera) : std::string(item.camera);
        case Token::Name:
            return std::string(SplitExtension(item.name).stem);
        case Token::Counter:
            return std::to_string(item.counter);
        // Only fixed text gets here, as the numbers have returned above.
        default:
            return piece.text;
    }
}

// ---- The matcher: which ends of `name` a piece can reach from `at` ----

void ReachNumber(const NumberShape& shape, std::string_view name, std::size_t at,
                 std::string& reached) {
    // Marks every end at which the digits from `at` form a value the token can write, not just the
    // longest. For %-m at the start of "12" both 1 and 12 are months, so ends 1 and 2 are marked
    // and the pieces after it settle which is right.
    std::size_t digitsStart = at;
    if (shape.signed_ && digitsStart < name.size() && name[digitsStart] == '-') {
        ++digitsStart;
    }
    // The length is tested before the character is read, which keeps name[end - 1] inside the
    // name. The digit limit is what keeps `value` within 64 bits.
    for (std::size_t end = digitsStart + 1;
         end <= name.size() && end - digitsStart <= shape.maxDigits && name[end - 1] >= '0' &&
         name[end - 1] <= '9';
         ++end) {
        std::int64_t value = 0;
        for (std::size_t i = digitsStart; i < end; ++i) {
            value = value * 10 + (name[i] - '0');
        }
        // "-0000" is still refused for a year: its value is 0, which the builder writes without a
        // sign.
        if (digitsStart != at) {
            value = -value;
        }
        // Only the very spelling the builder gives: "03" is no %-m, "3" no %m.
        if (value >= shape.least && value <= shape.most &&
            FormatNumber(value, shape) == name.substr(at, end - at)) {
            reached[end] = 1;
        }
    }
}

// A count as {n} writes it: decimal digits, the first not 0.
void ReachCount(std::string_view name, std::size_t at, std::string& reached) {
    // A count is written without padding, so "07" and "0" are not counts.
    if (at >= name.size() || name[at] < '1' || name[at] > '9') {
        return;
    }
    // Each digit more is another possible end, up to 19 digits; the first other character ends the
    // run.
    for (std::size_t end = at + 1; end <= name.size() && end - at <= 19; ++end) {
        if (name[end - 1] < '0' || name[end - 1] > '9') {
            return;
        }
        reached[end] = 1;
    }
}

void ReachText(std::string_view text, std::string_view name, std::size_t at, std::string& reached) {
    // `at` must not be past the end of the name, as substr throws there. An empty text matches
    // everywhere and leaves the position where it is.
    if (name.substr(at).starts_with(text)) {
        reached[at + text.size()] = 1;
    }
}

void ReachPiece(const Piece& piece, std::string_view name, std::size_t at,
                const NameLanguage& names, std::string& reached) {
    // Numbers first, as in ValueOf; the switch then handles only tokens without a shape.
    if (const auto shape = NumberShapeOf(piece.token)) {
        ReachNumber(*shape, name, at, reached);
        return;
    }
    switch (piece.token) {
        case Token::MonthName:
        case Token::MonthShortName:
        case Token::Weekday:
        case Token::WeekdayShort:
            // All choices are tried, since one name may be the beginning of another and only the
            // following pieces can tell which was meant.
            for (const std::string& choice : NameChoices(piece.token, names)) {
                ReachText(choice, name, at, reached);
            }
            return;
        case Token::Kind:
            for (const std::string_view kind : kItemKindNames) {
                ReachText(kind, name, at, reached);
            }
            return;
        case Token::Camera:
            // Any camera's name: the rest of the name or a part of it.
            for (std::size_t end = at + 1; end <= name.size(); ++end) {
                reached[end] = 1;
            }
            return;
        case Token::Extension:
            // The word for a missing extension is tried as a whole, whatever letters it has, apart
            // from the run below that stops at a capital.
            ReachText(kNoExtension, name, at, reached);
            // Any run of characters without a capital letter.
            for (std::size_t end = at + 1;
                 end <= name.size() && !(name[end - 1] >= 'A' && name[end - 1] <= 'Z'); ++end) {
                reached[end] = 1;
            }
            return;
        default:
            ReachText(piece.text, name, at, reached);
            return;
    }
}

bool LevelMatches(const std::vector<Piece>& pieces, std::string_view name,
                  const NameLanguage& names) {
    // Which positions of the name the pieces so far can end at; each piece
    // takes the set one step further, so no name costs more than its length
    // times the pieces.
    std::string reached(name.size() + 1, 0);
    // Matching starts before the first character. For %-m%-d and "112" the set {0} becomes {1, 2}
    // after the month (1 or 11) and {2, 3} after the day (1, 12 or 2). Position 3 is the end of
    // the name, so it matches.
    reached[0] = 1;
    for (const Piece& piece : pieces) {
        std::string next(name.size() + 1, 0);
        for (std::size_t at = 0; at <= name.size(); ++at) {
            if (reached[at]) {
                ReachPiece(piece, name, at, names, next);
            }
        }
        reached = std::move(next);
    }
    // The pieces must use up the whole name; a match that stops short does not count. Each piece
    // is judged by itself, so "02-31" fits %m-%d.
    return reached[name.size()] != 0;
}

// ---- Reading a template ----

std::size_t CharacterPosition(std::string_view text, std::size_t byteOffset) {
    // Positions count from 1 and in characters: UTF-8 continuation bytes (10xxxxxx) are skipped. A
    // '%' after a two-byte letter is at byte 2 and is reported as character 2.
    std::size_t position = 1;
    for (std::size_t i = 0; i < byteOffset && i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++position;
        }
    }
    return position;
}

// The token spelt at `at`, and its length; none when the text there is no
// token.
std::optional<TokenSpelling> TokenAt(std::string_view text, std::size_t at, bool fileName) {
    for (const TokenSpelling& spelling : kSpellings) {
        if (text.substr(at).starts_with(spelling.spelling)) {
            return spelling;
        }
    }
    for (const TokenSpelling& spelling : kFileNameSpellings) {
        if (fileName && text.substr(at).starts_with(spelling.spelling)) {
            return spelling;
        }
    }
    return std::nullopt;
}

// Expects a '%' or a '{' at `at`; the caller has already found that no token is spelt there.
std::string UnknownTokenReason(std::string_view text, std::size_t at, bool fileName) {
    if (text[at] == '{') {
        const std::string_view known =
            fileName ? " (the tokens in braces are {name}, {n}, {camera}, {kind} and {ext})"
                     : " (the tokens in braces are {camera}, {kind} and {ext})";
        // Stops at a '/' as well, so that "{cam/x}" is told as an unclosed brace instead of a
        // token reaching across two levels.
        const std::size_t close = text.find_first_of("}/", at);
        if (close == std::string_view::npos || text[close] != '}') {
            return "a '{' without its '}'" + std::string(known);
        }
        return "unknown token " + std::string(text.substr(at, close + 1 - at)) + std::string(known);
    }
    if (at + 1 == text.size()) {
        return "a '%' at the end (write %% for a '%' of its own)";
    }
    // A '-' belongs to the token only when a character follows it: "%-x" is shown with all three,
    // a final "%-" with two.
    const std::size_t length = text[at + 1] == '-' && at + 2 < text.size() ? 3 : 2;
    return "unknown token " + std::string(text.substr(at, length)) + " (write %% for a '%')";
}

// Reads one template once: the level's start and byte count are carried along and not reset for
// another Read. It holds only a view, so the text must outlive it.
class TemplateReader {
public:
    explicit TemplateReader(std::string_view text) : m_text(text) {}

    // Reads a template of file names: one level, no '/', {name} known.
    static TemplateReader ForFileNames(std::string_view text) {
        TemplateReader reader(text);
        reader.m_fileName = true;
        return reader;
    }

    // Returns the first problem found, or none once `levels` is complete. After a problem `levels`
    // may be partly filled, so the caller has to discard it.
    std::optional<TemplateProblem> Read(std::vector<std::vector<Piece>>& levels) {
        if (m_text.empty()) {
            return Problem(0, "the template is empty");
        }
        if (m_text.size() > kLongestTemplate) {
            return Problem(kLongestTemplate,
                           "longer than " + std::to_string(kLongestTemplate) + " characters");
        }
        if (m_fileName) {
            if (const std::size_t slash = m_text.find('/'); slash != std::string_view::npos) {
                return Problem(slash,
                               "a '/' in a file name (the folders come from the folder "
                               "template)");
            }
        }
        if (m_text.front() == '/') {
            return Problem(0, "a '/' at the start: the levels are made inside the folder");
        }
        std::size_t at = 0;
        bool namesTime = false;
        levels.emplace_back();
        while (at < m_text.size()) {
            const char c = m_text[at];
            if (c == '\0') {
                return Problem(at, "a NUL character");
            }
            if (c == '/') {
                // Closing the level comes before the checks on the slash, so "./" is reported for
                // its '.' and not for the '/' at the end.
                if (auto problem = CloseLevel(levels.back())) {
                    return problem;
                }
                if (at + 1 == m_text.size()) {
                    return Problem(at, "a '/' at the end: the last level has no name");
                }
                // The check above has made sure that a character follows.
                if (m_text[at + 1] == '/') {
                    return Problem(at + 1, "an empty level (two '/' in a row)");
                }
                levels.emplace_back();
                m_levelStart = at + 1;
                ++at;
                continue;
            }
            // Must come before the token lookup, which has no entry for "%%" and would refuse it.
            if (m_text.substr(at).starts_with("%%")) {
                AddText(levels.back(), "%");
                at += 2;
                continue;
            }
            if (c == '%' || c == '{') {
                const auto token = TokenAt(m_text, at, m_fileName);
                if (!token) {
                    return Problem(at, UnknownTokenReason(m_text, at, m_fileName));
                }
                levels.back().push_back(Piece{token->token, {}});
                // One time in any level is enough: "{kind}/%Y" passes and "{kind}/{camera}" does
                // not. In file names {name} serves as well, as it carries over each file's own
                // name.
                namesTime = namesTime || IsTimeToken(token->token) || token->token == Token::Name;
                at += token->spelling.size();
                continue;
            }
            // Taken byte by byte; a character of several bytes is whole again because AddText
            // appends to the same piece.
            AddText(levels.back(), std::string_view(&m_text[at], 1));
            ++at;
        }
        // The last level has no '/' after it to close it.
        if (auto problem = CloseLevel(levels.back())) {
            return problem;
        }
        if (!namesTime && m_fileName) {
            // Every file would get the same name.
            return Problem(0,
                           "names neither a time nor {name}: give {name} or at least one of %Y "
                           "%y %m %d %H %M %S %B %b %A %a %j %G %V %q");
        }
        if (!namesTime) {
            return Problem(0,
                           "names no time: give at least one of %Y %y %m %d %H %M %S %B %b %A %a "
                           "%j %G %V %q");
        }
        return std::nullopt;
    }

private:
    TemplateProblem Problem(std::size_t byteOffset, std::string reason) const {
        return {CharacterPosition(m_text, byteOffset), std::move(reason)};
    }

    // Joins neighbouring text into one piece, so "a%%b" is a single "a%b". CloseLevel relies on
    // this: ".." arrives as two separate bytes and is still recognised as a level of one text
    // piece.
    void AddText(std::vector<Piece>& level, std::string_view text) {
        if (level.empty() || level.back().token != Token::Text) {
            level.push_back(Piece{Token::Text, {}});
        }
        level.back().text += text;
        m_levelTextBytes += text.size();
    }

    std::optional<TemplateProblem> CloseLevel(const std::vector<Piece>& level) {
        // Taken and cleared together, so the next level starts from 0 whether or not this one
        // passes.
        const std::size_t textBytes = m_levelTextBytes;
        m_levelTextBytes = 0;
        // A dot next to a token is allowed: ".%Y" has two pieces and makes a real name.
        const bool textOnly = level.size() == 1 && level.front().token == Token::Text;
        if (textOnly && (level.front().text == "." || level.front().text == "..")) {
            return Problem(m_levelStart,
                           "'" + level.front().text + "' as a level names no folder of its own");
        }
        // Counts only the fixed text, in bytes, since the length of the tokens' values is not
        // known until an item is built.
        if (textBytes > kLongestFolderName) {
            return Problem(m_levelStart, std::string("the fixed text of this ") +
                                             (m_fileName ? "name" : "level") +
                                             " alone is longer than a " +
                                             (m_fileName ? "file" : "folder") + " name may be (" +
                                             std::to_string(kLongestFolderName) + " bytes)");
        }
        return std::nullopt;
    }

    std::string_view m_text;
    std::size_t m_levelStart = 0;
    std::size_t m_levelTextBytes = 0;
    bool m_fileName = false;
};

// The depth picks how many parts are used, from the year on: value 2 gives "%Y/%m/%d" when nested
// and padded, and "%-Y%-m%-d" when joined and plain. A value of -1 gives no parts and an empty
// text.
std::string BuiltInText(FolderDepth depth, FolderLayout layout, GroupNames names) {
    static constexpr std::array<std::string_view, 6> kPlain{"%-Y", "%-m", "%-d",
                                                            "%-H", "%-M", "%-S"};
    static constexpr std::array<std::string_view, 6> kPadded{"%Y", "%m", "%d", "%H", "%M", "%S"};
    const auto& parts = names == GroupNames::Padded ? kPadded : kPlain;
    const int count = std::clamp(static_cast<int>(depth) + 1, 0, 6);
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && layout == FolderLayout::MultipleLevel) {
            text += '/';
        }
        text += parts[static_cast<std::size_t>(i)];
    }
    return text;
}

}  // namespace

std::variant<FolderTemplate, TemplateProblem> FolderTemplate::Parse(std::string_view text,
                                                                    const NameLanguage& names) {
    FolderTemplate parsed;
    if (auto problem = TemplateReader(text).Read(parsed.m_levels)) {
        return *problem;
    }
    parsed.m_text = std::string(text);
    // The template keeps its own copy of the names, so the caller's need not live on.
    parsed.m_names = std::make_shared<const NameLanguage>(names);
    return parsed;
}

std::variant<FolderTemplate, TemplateProblem> FolderTemplate::ParseFileName(
    std::string_view text, const NameLanguage& names) {
    FolderTemplate parsed;
    if (auto problem = TemplateReader::ForFileNames(text).Read(parsed.m_levels)) {
        return *problem;
    }
    parsed.m_text = std::string(text);
    // Keeps Build from adding a '/' after the only level.
    parsed.m_joined = true;
    parsed.m_names = std::make_shared<const NameLanguage>(names);
    return parsed;
}

std::string FolderTemplate::BuildFileName(const TemplateItem& item, std::string_view ownName,
                                          bool lowerExtension) const {
    const NameParts own = SplitExtension(ownName);
    // A stem that already fits is kept, so a second run does not stack the pattern: with
    // "%Y-{name}" an item of 2024 named "2024-a.jpg" stays as it is and does not become
    // "2024-2024-a.jpg".
    std::string name = AlreadyNames(item, ownName) ? std::string(own.stem) : Build(item);
    // Marks where the extension starts, so that lower-casing leaves the stem alone. Only A to Z
    // are changed.
    const std::size_t extensionAt = name.size();
    name += own.extension;
    if (lowerExtension) {
        for (std::size_t i = extensionAt; i < name.size(); ++i) {
            if (name[i] >= 'A' && name[i] <= 'Z') {
                name[i] = static_cast<char>(name[i] - 'A' + 'a');
            }
        }
    }
    return name;
}

bool FolderTemplate::AlreadyNames(const TemplateItem& item, std::string_view ownName) const {
    // The pieces as this item's date spells them, {name} as any text: the
    // builder's own values, so the two cannot disagree.
    const std::string_view stem = SplitExtension(ownName).stem;
    // File name templates have exactly one level; this also makes sure that front() below has
    // something to return.
    if (m_levels.size() != 1) {
        return false;
    }
    std::string reached(stem.size() + 1, 0);
    reached[0] = 1;
    for (const Piece& piece : m_levels.front()) {
        std::string next(stem.size() + 1, 0);
        const std::string value =
            piece.token == Token::Name ? std::string() : ValueOf(piece, item, *m_names);
        for (std::size_t at = 0; at <= stem.size(); ++at) {
            if (!reached[at]) {
                continue;
            }
            if (piece.token == Token::Name) {
                // {name} stands for any text, even none, so every position from here to the end is
                // reached. `at` is the lowest one reached so far and its range covers those of the
                // later ones, hence the break.
                std::fill(next.begin() + static_cast<std::ptrdiff_t>(at), next.end(), 1);
                break;
            }
            if (piece.token == Token::Counter) {
                // Any count will do, not just this item's: "2024-7" fits "%Y-{n}" whatever counter
                // the item has now.
                ReachCount(stem, at, next);
                continue;
            }
            ReachText(value, stem, at, next);
        }
        reached = std::move(next);
    }
    return reached[stem.size()] != 0;
}

const FolderTemplate& FolderTemplate::BuiltIn(FolderDepth depth, FolderLayout layout,
                                              GroupNames names) {
    // depth (none, then year to second) x nested or joined x plain or padded
    static const std::vector<FolderTemplate> table = [] {
        // Holds 7 depths times 2 layouts times 2 name styles, 28 templates. The order of these
        // loops is what the index further down is computed from; change one and the other must
        // follow.
        std::vector<FolderTemplate> all;
        for (int depthIndex = -1; depthIndex <= 5; ++depthIndex) {
            for (const FolderLayout eachLayout :
                 {FolderLayout::MultipleLevel, FolderLayout::SingleLevel}) {
                for (const GroupNames eachNames : {GroupNames::Plain, GroupNames::Padded}) {
                    FolderTemplate builtIn;
                    const std::string text =
                        BuiltInText(static_cast<FolderDepth>(depthIndex), eachLayout, eachNames);
                    // The reader refuses an empty text, so depth -1 stays without levels and
                    // builds an empty path.
                    if (!text.empty()) {
                        TemplateReader(text).Read(builtIn.m_levels);
                    }
                    builtIn.m_builtIn = true;
                    builtIn.m_joined = eachLayout != FolderLayout::MultipleLevel;
                    builtIn.m_names = std::make_shared<const NameLanguage>(EnglishNames());
                    all.push_back(std::move(builtIn));
                }
            }
        }
        return all;
    }();
    // Kept within the table's depths, so an odd enum value cannot index outside it.
    const int depthIndex = std::clamp(static_cast<int>(depth), -1, 5);
    // Depth 2, joined and padded, is (2 + 1) * 4 + 2 + 1 = 15: the last of the four templates for
    // that depth.
    const std::size_t index = static_cast<std::size_t>(depthIndex + 1) * 4 +
                              (layout == FolderLayout::MultipleLevel ? 0 : 2) +
                              (names == GroupNames::Padded ? 1 : 0);
    return table[index];
}

// Nested levels each end in a '/', the last one too: %Y/%m in May 2024 gives "2024/05/". A joined
// template gives the bare name.
std::string FolderTemplate::Build(const TemplateItem& item) const {
    std::string path;
    for (const std::vector<Piece>& level : m_levels) {
        for (const Piece& piece : level) {
            path += ValueOf(piece, item, *m_names);
        }
        if (!m_joined) {
            path += '/';
        }
    }
    return path;
}

const std::string& FolderTemplate::languageCode() const {
    static const std::string kNone;
    // A template without a language table gives an empty code; it is static so that the returned
    // reference stays valid.
    return m_names ? m_names->code : kNone;
}

bool FolderTemplate::CouldHaveMade(std::size_t level, std::string_view name) const {
    // For the built-in layouts the level plays no part: a name of digits is accepted at any depth.
    if (m_builtIn) {
        return IsDigitsGroupName(name);
    }
    // A level deeper than the template has, or an empty name, is never its own.
    return level < m_levels.size() && !name.empty() &&
           LevelMatches(m_levels[level], name, *m_names);
}

bool FolderTemplate::names(Token token) const {
    for (const std::vector<Piece>& level : m_levels) {
        for (const Piece& piece : level) {
            // Compares the exact token, so asking for Month does not find MonthPlain.
            if (piece.token == token) {
                return true;
            }
        }
    }
    return false;
}

bool FolderTemplate::namesCamera() const {
    return names(Token::Camera);
}

bool FolderTemplate::namesKind() const {
    return names(Token::Kind);
}

bool FolderTemplate::namesCounter() const {
    return names(Token::Counter);
}

bool IsDigitsGroupName(std::string_view name) {
    // Only the year can be negative, and it is the first part in both
    // layouts; every other part is a plain count.
    if (!name.empty() && name.front() == '-') {
        name.remove_prefix(1);
    }
    // Tested again after the sign is removed, as a lone "-" is no number. "-44" and "05" pass,
    // "2024-05" does not.
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Each control character is replaced by exactly one '?', so the reported position still fits the
// text as shown.
std::string DescribeTemplateProblem(std::string_view text, const TemplateProblem& problem) {
    std::string shown;
    for (const char c : text) {
        // A NUL or a line break would cut the message.
        shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
    return "at character " + std::to_string(problem.position) + " of '" + shown +
           "': " + problem.reason;
}

}  // namespace norvane
