#pragma once

// A folder template: how the group path of an item is spelt, "%Y/%m %B/%d"
// giving "2019/03 March/14/". The one builder of every group path (the
// built-in choices of depth, layout and padding are templates too), and, made
// from the same pieces, the matcher that knows a folder such a template could
// have made, so a later run leaves it alone.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/calendar_time.h"
#include "engine/core/sort_settings.h"
#include "engine/sort/name_language.h"

namespace norvane {

// Why a template cannot be used, and where: `position` counts characters
// from 1.
struct TemplateProblem {
    std::size_t position = 1;
    std::string reason;
};

// What a template may name of one item.
struct TemplateItem {
    CalendarTime clock;
    std::string_view name;  // the item's own name, for {ext} and {kind}
    bool isFolder = false;
    std::string_view camera;  // tidied, for {camera}; empty when unknown
    // For {kind} where the name shows no kind and the content does.
    std::string_view kindByContent = {};
    // For {n} in a file name: the counter's value.
    std::uint64_t counter = 1;
};

// Each fixed text of a level is at most this long, the longest name
// Linux file systems take.
inline constexpr std::size_t kLongestFolderName = 255;

class FolderTemplate {
public:
    // The template `text` with month and weekday names of `names`, or what
    // is wrong with it.
    static std::variant<FolderTemplate, TemplateProblem> Parse(std::string_view text,
                                                               const NameLanguage& names);

    // The built-in choice: depth + 1 parts, nested or joined, plain or
    // padded ("%-Y/%-m/%-d", "%-Y%-m%-d", "%Y/%m/%d", ...).
    static const FolderTemplate& BuiltIn(FolderDepth depth, FolderLayout layout, GroupNames names);

    // A template for the names of placed files, "%Y%m%d-%H%M%S" giving
    // "20190314-123005.jpg": one level, no '/', the tokens of a folder
    // template and {name} (the file's own name without its extension). It
    // names a time or {name}; the file keeps its extension. {n} is a counter
    // (1, 2, 3 ...) that the placement counts up until the name is free.
    static std::variant<FolderTemplate, TemplateProblem> ParseFileName(std::string_view text,
                                                                       const NameLanguage& names);

    // The name of the file `item` once placed: what the template writes for
    // it, then its own extension (in lower case when `lowerExtension`). A
    // name that already has the template's shape for the item's own date
    // (renamed by an earlier run) keeps its stem, so renaming twice renames
    // once.
    std::string BuildFileName(const TemplateItem& item, std::string_view ownName,
                              bool lowerExtension) const;

    // Whether the name `ownName` without its extension is one the template
    // writes for `item`, {name} standing for any text and {n} for any count.
    bool AlreadyNames(const TemplateItem& item, std::string_view ownName) const;

    // The group path of `item`, each level followed by '/' ("2019/03 March/
    // 14/"); the built-in joined layout gives one name without it, and no
    // selected depth gives "".
    std::string Build(const TemplateItem& item) const;

    // Whether a folder named `name` could have been made by this template
    // as its first level. The built-in templates take any name of decimal
    // digits (after a '-' for years before year 1), whatever the depth and
    // padding, so a change of choice between runs still finds them.
    bool CouldHaveMadeFirstLevel(std::string_view name) const { return CouldHaveMade(0, name); }

    // The same for the level `level` (0 the first) of the path.
    bool CouldHaveMade(std::size_t level, std::string_view name) const;

    std::size_t levelCount() const { return m_levels.size(); }

    // Whether a group path names the camera, which is then read from each
    // photo.
    bool namesCamera() const;
    // Whether it names the kind, which is then read from the first bytes of
    // a file whose extension names none.
    bool namesKind() const;
    // Whether a file name template holds the counter {n}.
    bool namesCounter() const;

    // The template as given ("" for the built-in ones).
    const std::string& text() const { return m_text; }
    // The language code its month and weekday names were asked for by;
    // empty for the desktop's (and the built-in templates, which name none).
    const std::string& languageCode() const;

    // One token or fixed text of a level.
    enum class Token {
        Text,
        Year,           // %Y: at least four digits
        YearPlain,      // %-Y
        YearOfCentury,  // %y
        Month,
        MonthPlain,
        Day,
        DayPlain,
        Hour,
        HourPlain,
        Minute,
        MinutePlain,
        Second,
        SecondPlain,
        MonthName,
        MonthShortName,
        Weekday,
        WeekdayShort,
        DayOfYear,
        DayOfYearPlain,
        IsoYear,
        IsoWeek,
        IsoWeekPlain,
        Quarter,
        Kind,
        Extension,
        Camera,
        Name,     // {name}, in a file name template only
        Counter,  // {n}, in a file name template only
    };
    struct Piece {
        Token token = Token::Text;
        std::string text;  // for Text
    };

private:
    FolderTemplate() = default;
    bool names(Token token) const;

    std::string m_text;
    std::vector<std::vector<Piece>> m_levels;
    bool m_builtIn = false;
    bool m_joined = false;
    std::shared_ptr<const NameLanguage> m_names;
};

// The rule of the built-in templates: decimal digits, after a '-' when the
// year lies before year 1 ("2011", "3", "20110314", "-249").
bool IsDigitsGroupName(std::string_view name);

// "at character 4 of '%Y//%m': an empty level (two '/' in a row)".
std::string DescribeTemplateProblem(std::string_view text, const TemplateProblem& problem);

}  // namespace norvane
