/*
 * Checks folder templates in both directions: the path one builds for a time and an item, and the
 * folder names it accepts as ones it could have made. One table of templates and moments feeds
 * both checks, so that what the builder writes is also what the matcher must know. Further tests
 * cover refused templates, the built-in choices, and the kinds, camera names and calendar names
 * that fill the tokens. Local time depends on the zone in force, so a ScopedTimeZone has to be
 * alive while GroupOf runs.
 */
#include "engine/sort/folder_template.h"

#include "engine/metadata/camera_name.h"
#include "engine/sort/item_kind.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sort/group_folder.h"
#include "engine/sort/group_path.h"
#include "engine/sort/name_language.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ScopedTimeZone;

// Parse returns either a template or a problem. A problem is reported with its description and
// gives null, so callers check the pointer before they use it.
std::shared_ptr<const FolderTemplate> TemplateOf(std::string_view text) {
    auto parsed = FolderTemplate::Parse(text, EnglishNames());
    if (const auto* problem = std::get_if<TemplateProblem>(&parsed)) {
        ADD_FAILURE() << DescribeTemplateProblem(text, *problem);
        return nullptr;
    }
    return std::make_shared<const FolderTemplate>(std::get<FolderTemplate>(std::move(parsed)));
}

// The group path the template gives a file written at `utcSeconds`, read in
// the time zone in force.
std::string GroupOf(const std::shared_ptr<const FolderTemplate>& folderTemplate,
                    std::int64_t utcSeconds, const char* name = "IMG_1234.JPG") {
    FolderEntry entry;
    entry.name = name;
    entry.fullPath = std::string("/input/") + name;
    entry.lastWritten = TimeStamp{utcSeconds, 0};
    // Apart from the template the settings keep their defaults, under which the entry is dated by
    // its lastWritten time.
    SortSettings settings;
    settings.folderTemplate = folderTemplate;
    return BuildGroupPath(entry, settings);
}

// The zone belongs to the moment, as the same second can fall on different dates: 1609459200 is
// still 31 December 2020 in New York and already 1 January 2021 in UTC.
struct Moment {
    const char* zone;
    std::int64_t utcSeconds;
};

// Winter and summer time (the summer one past local midnight), a day before
// 1970, and the turn of a year that ISO counts as week 53 of the year before.
const Moment kMoments[] = {
    {"Europe/Berlin", 1552566605},     // 2019-03-14 13:30:05 Thursday
    {"Europe/Berlin", 1563143400},     // 2019-07-15 00:30:00 Monday, summer time
    {"America/New_York", -147340800},  // 1965-05-01 12:00:00 Saturday
    {"America/New_York", 1609459200},  // 2020-12-31 19:00:00 Thursday
    {"UTC", 1609459200},               // 2021-01-01 00:00:00 Friday
};

struct TemplateRow {
    const char* text;
    // Matched to kMoments by position. The test compares just the counts beforehand, so a new
    // moment needs a path at the same place in every row.
    std::vector<const char*> paths;  // one for each of kMoments
};

const std::vector<TemplateRow>& TemplateTable() {
    // Worth a look when changing tokens: %G and %V go together, so 2021-01-01 gives "2020/W53",
    // not "2021/W53". The '-' flag drops the padding, which turns day "001" into "1", and "%%"
    // stands for a plain percent sign, as in "20193%".
    static const std::vector<TemplateRow> table = {
        {"%Y/%Y-%m-%d",
         {"2019/2019-03-14/", "2019/2019-07-15/", "1965/1965-05-01/", "2020/2020-12-31/",
          "2021/2021-01-01/"}},
        {"%Y/%m %B/%d",
         {"2019/03 March/14/", "2019/07 July/15/", "1965/05 May/01/", "2020/12 December/31/",
          "2021/01 January/01/"}},
        {"%Y/Q%q", {"2019/Q1/", "2019/Q3/", "1965/Q2/", "2020/Q4/", "2021/Q1/"}},
        {"%G/W%V", {"2019/W11/", "2019/W29/", "1965/W17/", "2020/W53/", "2020/W53/"}},
        {"%Y-%m Trip",
         {"2019-03 Trip/", "2019-07 Trip/", "1965-05 Trip/", "2020-12 Trip/", "2021-01 Trip/"}},
        {"{kind}/%Y",
         {"Photos/2019/", "Photos/2019/", "Photos/1965/", "Photos/2020/", "Photos/2021/"}},
        {"%a %-d %b %y/%H%M%S",
         {"Thu 14 Mar 19/133005/", "Mon 15 Jul 19/003000/", "Sat 1 May 65/120000/",
          "Thu 31 Dec 20/190000/", "Fri 1 Jan 21/000000/"}},
        {"%A/%j-%-j/%-H.%-M.%-S",
         {"Thursday/073-73/13.30.5/", "Monday/196-196/0.30.0/", "Saturday/121-121/12.0.0/",
          "Thursday/366-366/19.0.0/", "Friday/001-1/0.0.0/"}},
        {"{ext}/%-Y%-m%%",
         {"jpg/20193%/", "jpg/20197%/", "jpg/19655%/", "jpg/202012%/", "jpg/20211%/"}},
    };
    return table;
}

TEST(FolderTemplateTest, BuildsEveryTemplateForEveryDateInItsOwnZone) {
    for (const TemplateRow& row : TemplateTable()) {
        const auto folderTemplate = TemplateOf(row.text);
        ASSERT_NE(folderTemplate, nullptr);
        ASSERT_EQ(row.paths.size(), std::size(kMoments));
        for (std::size_t i = 0; i < row.paths.size(); ++i) {
            // Set afresh for each moment, after the template was parsed, so one parsed template
            // has to serve several zones.
            ScopedTimeZone zone(kMoments[i].zone);
            EXPECT_EQ(GroupOf(folderTemplate, kMoments[i].utcSeconds), row.paths[i])
                << row.text << " in " << kMoments[i].zone << " at " << kMoments[i].utcSeconds;
        }
    }
}

// A folder that the builder makes but the matcher does not know would be taken for an ordinary one
// and sorted again by the next run.
TEST(FolderTemplateTest, EveryLevelTheBuilderMakesIsOneTheMatcherKnows) {
    for (const TemplateRow& row : TemplateTable()) {
        const auto folderTemplate = TemplateOf(row.text);
        ASSERT_NE(folderTemplate, nullptr);
        for (const char* path : row.paths) {
            // The closing '/' adds no level: "2019/Q1/" splits into "2019" and "Q1". The views
            // point into the path, which has to outlive them.
            const std::vector<std::string_view> levels = GroupPathLevels(path);
            ASSERT_EQ(levels.size(), folderTemplate->levelCount()) << path;
            for (std::size_t level = 0; level < levels.size(); ++level) {
                EXPECT_TRUE(folderTemplate->CouldHaveMade(level, levels[level]))
                    << "'" << levels[level] << "' of " << path << " from " << row.text;
            }
        }
    }
}

TEST(FolderTemplateTest, NamesOutsideATokensRangeOrSpellingAreNoGroupFolders) {
    struct NearMiss {
        const char* text;
        std::size_t level;
        const char* name;
    };
    // Each name breaks one or more rules of its template. A token keeps to its spelling: "%-m"
    // refuses "03" and "%d" refuses "4". It keeps to its range too: quarters run from 1 to 4, and
    // "246000" has hour 24 and minute 60. Fixed text must match in case and spacing, and nothing
    // may stand before or after the whole, as in "2019-03 Trip (2)".
    const std::vector<NearMiss> nearMisses = {
        {"%Y-%-m-%d", 0, "2019-3-14x"},
        {"%Y-%-m-%d", 0, "2019-03-14"},
        {"%Y-%-m-%d", 0, "2019-3-4"},
        {"%Y-%-m-%d", 0, "x2019-3-14"},
        {"%Y-%m Trip", 0, "Trip 2019"},
        {"%Y-%m Trip", 0, "2019-13 Trip"},
        {"%Y-%m Trip", 0, "2019-00 Trip"},
        {"%Y-%m Trip", 0, "2019-3 Trip"},
        {"%Y-%m Trip", 0, "2019-03 trip"},
        {"%Y-%m Trip", 0, "2019-03 Trip (2)"},
        {"%Y/Q%q", 0, "19"},
        {"%Y/Q%q", 0, "02019"},
        {"%Y/Q%q", 0, "2019x"},
        {"%Y/Q%q", 0, ""},
        {"%Y/Q%q", 1, "Q5"},
        {"%Y/Q%q", 1, "Q0"},
        {"%Y/Q%q", 1, "Q"},
        {"%Y/Q%q", 1, "Q12"},
        {"%G/W%V", 1, "W54"},
        {"%G/W%V", 1, "W00"},
        {"%G/W%V", 1, "W7"},
        {"%Y/%m %B/%d", 1, "03 Smarch"},
        {"%Y/%m %B/%d", 1, "13 March"},
        {"%Y/%m %B/%d", 1, "03March"},
        {"%Y/%m %B/%d", 2, "32"},
        {"{kind}/%Y", 0, "Pictures"},
        {"{kind}/%Y", 0, "photos"},
        {"{ext}/%Y", 0, "JPG"},
        {"%-m/%Y", 0, "03"},
        {"%-m/%Y", 0, "0"},
        {"%a %-d %b %y", 0, "Thu 32 Mar 19"},
        {"%a %-d %b %y", 0, "Thu 14 Mar 2019"},
        {"%H%M%S", 0, "246000"},
        {"%j", 0, "367"},
        // Digits alone are the built-in rule, not every template's.
        {"%Y-%m Trip", 0, "2019"},
    };
    for (const NearMiss& miss : nearMisses) {
        const auto folderTemplate = TemplateOf(miss.text);
        ASSERT_NE(folderTemplate, nullptr);
        // Asked level by level, as one name may fit one level of a template and not another.
        EXPECT_FALSE(folderTemplate->CouldHaveMade(miss.level, miss.name))
            << "'" << miss.name << "' as level " << miss.level << " of " << miss.text;
    }
    // Years of any length and sign, as the builder writes them.
    const auto padded = TemplateOf("%Y");
    const auto plain = TemplateOf("%-Y");
    // The padded form has at least four digits after an optional minus sign, so 71 is written
    // "0071" and -250 "-0250"; longer years stand as they are. The plain form has no leading
    // zeros, which is why each refuses the other's spelling of the year 71 below.
    for (const char* year : {"0071", "-0250", "12345", "2019"}) {
        EXPECT_TRUE(padded->CouldHaveMadeFirstLevel(year)) << year;
    }
    for (const char* year : {"71", "-250", "12345"}) {
        EXPECT_TRUE(plain->CouldHaveMadeFirstLevel(year)) << year;
    }
    EXPECT_FALSE(padded->CouldHaveMadeFirstLevel("71"));
    EXPECT_FALSE(plain->CouldHaveMadeFirstLevel("0071"));
}

TEST(FolderTemplateTest, KindAndExtensionComeFromTheItemsName) {
    ScopedTimeZone zone("UTC");
    const auto folderTemplate = TemplateOf("{kind}/{ext}/%Y");
    struct Case {
        const char* name;
        const char* path;
    };
    // Only the part after the last dot is the extension, so "archive.tar.gz" goes under gz. A dot
    // at the very start opens no extension, which puts ".bashrc" together with "README".
    const std::vector<Case> cases = {
        {"IMG_1.CR2", "Photos/cr2/2021/"},       {"clip.MOV", "Videos/mov/2021/"},
        {"song.flac", "Audio/flac/2021/"},       {"letter.pdf", "Documents/pdf/2021/"},
        {"archive.tar.gz", "Other/gz/2021/"},    {"README", "Other/no extension/2021/"},
        {".bashrc", "Other/no extension/2021/"},
    };
    for (const Case& c : cases) {
        // Kept in a variable because the levels below are views into it.
        const std::string path = GroupOf(folderTemplate, 1609459200, c.name);
        EXPECT_EQ(path, c.path) << c.name;
        const std::vector<std::string_view> levels = GroupPathLevels(path);
        for (std::size_t level = 0; level < levels.size(); ++level) {
            EXPECT_TRUE(folderTemplate->CouldHaveMade(level, levels[level])) << levels[level];
        }
    }
}

TEST(FolderTemplateTest, RefusesABadTemplateSayingWhereAndWhy) {
    struct Refusal {
        std::string text;
        std::size_t position;
        const char* reason;  // a part of it
    };
    // Positions start at 1 and point at the token or level at fault: in "%Y//%m" the empty level
    // is found at the second '/', character 4. A template without a time is refused as a whole, at
    // 1; "%%Y" is one of these, being a percent sign and a plain Y. The text with a NUL is given
    // its length, or the string would end there. In the last row %Q is the fifth character but the
    // seventh byte.
    const std::vector<Refusal> refusals = {
        {"", 1, "empty"},
        {"%Y//%m", 4, "empty level"},
        {"%Y/./%m", 4, "'.' as a level"},
        {"%Y/../%m", 4, "'..' as a level"},
        {"/%Y", 1, "'/' at the start"},
        {"%Y/", 3, "'/' at the end"},
        {std::string("%Y\0x", 4), 3, "NUL"},
        {"%Y/%Q", 4, "unknown token %Q"},
        {"%Y-%-B", 4, "unknown token %-B"},
        {"{name}/%Y", 1, "unknown token {name}"},
        {"%Y/{kind", 4, "'{' without its '}'"},
        {"%Y%", 3, "'%' at the end"},
        {"{kind}/{ext}", 1, "names no time"},
        {"Photos", 1, "names no time"},
        {"%%Y", 1, "names no time"},
        {"%Y/" + std::string(256, 'x'), 4, "longer than a folder name may be"},
        {"%Y/" + std::string(5000, 'x'), 4097, "longer than 4096 characters"},
        // Positions count characters, not bytes.
        {"\xC3\xA9t\xC3\xA9/%Q", 5, "unknown token %Q"},
    };
    for (const Refusal& refusal : refusals) {
        auto parsed = FolderTemplate::Parse(refusal.text, EnglishNames());
        const auto* problem = std::get_if<TemplateProblem>(&parsed);
        // Stops the test here when the template was accepted, since the pointer is read in the
        // lines below.
        ASSERT_NE(problem, nullptr) << "'" << refusal.text << "' was taken";
        EXPECT_EQ(problem->position, refusal.position) << refusal.text << ": " << problem->reason;
        // Looks for a part of the reason, so the rest of its wording may change without breaking
        // the test.
        EXPECT_NE(problem->reason.find(refusal.reason), std::string::npos)
            << refusal.text << ": " << problem->reason;
    }
    // Fixed text of the full length still fits.
    EXPECT_NE(TemplateOf("%Y/" + std::string(255, 'x') + "%d"), nullptr);
    EXPECT_EQ(DescribeTemplateProblem("%Y//%m", {4, "an empty level"}),
              "at character 4 of '%Y//%m': an empty level");
}

TEST(FolderTemplateTest, TheBuiltInChoicesAreTemplatesWithTheDigitsRule) {
    ScopedTimeZone zone("UTC");
    const FolderTemplate& plain =
        FolderTemplate::BuiltIn(FolderDepth::Day, FolderLayout::MultipleLevel, GroupNames::Plain);
    EXPECT_EQ(plain.levelCount(), 3u);
    EXPECT_EQ(plain.Build({CalendarTime{2019, 3, 4, 5, 6, 7}, "a.jpg", false, {}}), "2019/3/4/");
    // A single-level choice gives its digits without a closing '/', unlike the multi-level path
    // above.
    EXPECT_EQ(
        FolderTemplate::BuiltIn(FolderDepth::Second, FolderLayout::SingleLevel, GroupNames::Padded)
            .Build({CalendarTime{2019, 3, 4, 5, 6, 7}, "a.jpg", false, {}}),
        "20190304050607");
    // Any digits, whatever the depth, so a choice changed between runs still
    // finds the folders of the earlier one.
    for (const char* name : {"2019", "3", "20190304", "-249", "123456789"}) {
        EXPECT_TRUE(plain.CouldHaveMadeFirstLevel(name)) << name;
    }
    // The digits rule takes a minus sign in front, as in "-249", but not one between digits.
    EXPECT_FALSE(plain.CouldHaveMadeFirstLevel("2019-03"));
}

TEST(FolderTemplateTest, AFileWhoseExtensionNamesNoKindIsKnownByItsFirstBytes) {
    using namespace std::string_view_literals;
    // The bytes are string views made with the sv suffix, which keeps the NULs inside them; a
    // plain C string would end at the first one.
    struct Case {
        std::string_view bytes;
        std::optional<std::string_view> kind;
    };
    // Some signatures need more than their first bytes: RIFF is a photo with WEBP and a video with
    // AVI, and after "ftyp" the brand decides between photo, video and audio. A bare "RIFF" and an
    // empty input are too short to tell and give no kind. The "ftyp" literals are split because
    // the 'f' would otherwise be read as a further hex digit of "\x18".
    const std::vector<Case> cases = {
        {"\xFF\xD8\xFF\xE0"sv, "Photos"},
        {"\x89PNG\r\n"sv, "Photos"},
        {"II*\0\x08\0"sv, "Photos"},
        {"RIFF\0\0\0\0WEBPVP8 "sv, "Photos"},
        {"\0\0\0\x18"
         "ftypheic"sv,
         "Photos"},
        {"\0\0\0\x18"
         "ftypisom"sv,
         "Videos"},
        {"\0\0\0\x18"
         "ftypM4A "sv,
         "Audio"},
        {"RIFF\0\0\0\0AVI LIST"sv, "Videos"},
        {"\x1A\x45\xDF\xA3"sv, "Videos"},
        {"ID3\x04"sv, "Audio"},
        {"fLaC"sv, "Audio"},
        {"%PDF-1.7"sv, "Documents"},
        {"hello"sv, std::nullopt},
        {""sv, std::nullopt},
        {"RIFF"sv, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KindByContent(c.bytes), c.kind) << ::testing::PrintToString(std::string(c.bytes));
    }
    EXPECT_TRUE(KindKnownByName("a.JPG", false));
    EXPECT_FALSE(KindKnownByName("scan", false));
    // Has an extension, but one that names no kind, so its name settles as little as that of
    // "scan".
    EXPECT_FALSE(KindKnownByName("data.bin", false));
}

TEST(CameraFolderNameTest, MakerAndModelAreTidiedIntoOneName) {
    struct Case {
        std::optional<CameraModel> camera;
        std::string name;
    };
    // The maker is left out where the model already begins with its first word, as in "NIKON
    // D750". Outer spaces and control characters go, a tab inside becomes a space and '/' becomes
    // '-', so the result stays one folder level. What leaves no usable name, such as ".." or
    // blanks, falls back to "Unknown camera", and a long name is cut to 64 characters.
    const std::vector<Case> cases = {
        {CameraModel{"Canon", "Canon EOS 80D"}, "Canon EOS 80D"},
        {CameraModel{"NIKON CORPORATION", "NIKON D750"}, "NIKON D750"},
        {CameraModel{"Apple", "iPhone 12"}, "Apple iPhone 12"},
        {CameraModel{"  SONY ", "ILCE-7M3\n"}, "SONY ILCE-7M3"},
        {CameraModel{"Odd/Maker", "A/B"}, "Odd-Maker A-B"},
        {CameraModel{"", "X100V"}, "X100V"},
        {CameraModel{"FUJIFILM", ""}, "FUJIFILM"},
        {CameraModel{std::string("Tab\tbed\0", 9), ""}, "Tab bed"},
        {CameraModel{"..", ""}, "Unknown camera"},
        {CameraModel{" ", " "}, "Unknown camera"},
        {std::nullopt, "Unknown camera"},
        {CameraModel{std::string(100, 'x'), ""}, std::string(64, 'x')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CameraFolderName(c.camera), c.name)
            << (c.camera ? c.camera->make + "|" + c.camera->model : "none");
    }
}

TEST(NameLanguageTest, EnglishIsAlwaysThereAndAnUnknownLanguageIsNone) {
    const std::optional<NameLanguage> english = NamesOfLanguage("en");
    // Ends the test if there are no names, because the lines below read through the optional.
    ASSERT_TRUE(english.has_value());
    // Months count from 0 for January and weekdays from 0 for Sunday, as in struct tm, so index 2
    // is March and index 6 Saturday.
    EXPECT_EQ(english->months[2], "March");
    EXPECT_EQ(english->shortMonths[11], "Dec");
    EXPECT_EQ(english->weekdays[0], "Sunday");
    EXPECT_EQ(english->shortWeekdays[6], "Sat");
    // Besides unknown languages these include an empty code, a path and a code with a space; none
    // of them may yield names.
    for (const char* code : {"xx", "", "../etc", "de DE", "zz_QQ"}) {
        EXPECT_FALSE(NamesOfLanguage(code).has_value()) << "'" << code << "'";
    }
}

TEST(NameLanguageTest, TheDesktopsLanguageFallsBackToEnglishWhenItIsNotInstalled) {
    for (const char* missing : {"zz_QQ.UTF-8", "C"}) {
        // LC_ALL outranks the other locale variables, so the language set on the machine running
        // the test has no say. The value is held for one turn of the loop.
        testing::ScopedEnvironmentValue all("LC_ALL", missing);
        const NameLanguage names = DesktopNames();
        EXPECT_EQ(names.months[0], "January") << missing;
        EXPECT_EQ(names.weekdays[4], "Thursday") << missing;
    }
}

TEST(NameLanguageTest, MonthNamesOfAnotherLanguageAreWrittenAndKnownAgain) {
    // Starts from the English names and replaces just those the test date needs: 14 March 2019 is
    // a Thursday, so month 2 and weekday 4.
    NameLanguage german = EnglishNames();
    german.months[2] = "M\xC3\xA4rz";
    german.shortMonths[2] = "M\xC3\xA4r";
    german.weekdays[4] = "Donnerstag";
    auto parsed = FolderTemplate::Parse("%Y/%m %B/%A", german);
    // Refers to the template inside `parsed`, which therefore has to stay alive to the end of the
    // test.
    const FolderTemplate& folderTemplate = std::get<FolderTemplate>(parsed);
    EXPECT_EQ(folderTemplate.Build({CalendarTime{2019, 3, 14, 0, 0, 0}, "a.jpg", false, {}}),
              "2019/03 M\xC3\xA4rz/Donnerstag/");
    EXPECT_TRUE(folderTemplate.CouldHaveMade(1, "03 M\xC3\xA4rz"));
    // A template knows only the names it was parsed with, so folders made with English month names
    // are not its own once the language is German.
    EXPECT_FALSE(folderTemplate.CouldHaveMade(1, "03 March"));
    EXPECT_FALSE(folderTemplate.CouldHaveMade(2, "Thursday"));
}

TEST(NameLanguageTest, AnInstalledLanguageGivesItsOwnNames) {
    const std::optional<NameLanguage> german = NamesOfLanguage("de");
    // The names come from the system's locale data, so without it the test is skipped instead of
    // failing.
    if (!german) {
        GTEST_SKIP() << "German (de_DE.UTF-8) is not installed here";
    }
    EXPECT_EQ(german->months[2], "M\xC3\xA4rz");
    EXPECT_EQ(german->weekdays[0], "Sonntag");
}

}  // namespace
}  // namespace norvane
