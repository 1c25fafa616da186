// The names of the settings: each table reads both ways and takes no other
// spelling, and the run journal stores every setting under the name journals
// have always had, so the journals of earlier versions still read.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <variant>

#include "engine/core/setting_names.h"
#include "engine/journal/records.h"

namespace norvane {
namespace {

// Walks one table and checks each row from value to name and from name to value, then tries near
// misses of the name, none of which may give a value.
template <typename Value>
void ExpectEachRowReadsBothWays() {
    for (const NamedValue<Value>& entry : SettingNames(Value{})) {
        SCOPED_TRACE(std::string(entry.name));
        EXPECT_EQ(NameOf(entry.value), entry.name);
        EXPECT_EQ(ValueNamed<Value>(entry.name), entry.value);
        // Only the exact spelling names it.
        std::string upper(entry.name);
        // Works on ASCII lower case only: 'm' is 109, and 109 - 97 + 65 = 77 is 'M'. A name in the
        // table must therefore be non-empty and begin with a letter from a to z.
        upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
        // For "year" these are "Year", "year ", " year" and "yea". The last one also means that no
        // name may be another name of its table with one letter more.
        for (const std::string& other :
             {upper, std::string(entry.name) + " ", " " + std::string(entry.name),
              std::string(entry.name).substr(0, entry.name.size() - 1)}) {
            EXPECT_EQ(ValueNamed<Value>(other), std::nullopt) << '"' << other << '"';
        }
    }
    EXPECT_EQ(ValueNamed<Value>(""), std::nullopt);
}

// The type is given explicitly because the function has no parameter to deduce it from.
// ConflictChoice is checked only here; the other five types are also followed through the journal
// below.
TEST(SettingNamesTest, EachTableReadsBothWaysAndTakesNoOtherSpelling) {
    ExpectEachRowReadsBothWays<TimeStampKind>();
    ExpectEachRowReadsBothWays<FolderDepth>();
    ExpectEachRowReadsBothWays<FolderLayout>();
    ExpectEachRowReadsBothWays<GroupNames>();
    ExpectEachRowReadsBothWays<SubfolderMode>();
    ExpectEachRowReadsBothWays<ConflictChoice>();
}

// The name table and the journal differ here: the table gives this depth an empty name and does
// not know "none", while the journal stores it as "none", as the case table below shows.
TEST(SettingNamesTest, ADepthWithNothingSelectedHasNoNameToGiveIt) {
    EXPECT_EQ(NameOf(FolderDepth::NoSelection), "");
    EXPECT_EQ(ValueNamed<FolderDepth>("none"), std::nullopt);
}

using nlohmann::json;

// Settings away from the defaults, so that a value read as the default shows.
SortSettings UnusualSettings() {
    SortSettings settings;
    settings.timeStampKind = TimeStampKind::DateTaken;
    settings.depth = FolderDepth::Second;
    settings.layout = FolderLayout::SingleLevel;
    settings.names = GroupNames::Padded;
    settings.subfolderMode = SubfolderMode::Recursive;
    return settings;
}

// The value travels as an int so that a single case table can hold values of five enum types; the
// cast turns it back. A field name not listed here changes nothing.
void SetField(SortSettings& settings, const std::string& field, int value) {
    if (field == "time") {
        settings.timeStampKind = static_cast<TimeStampKind>(value);
    } else if (field == "depth") {
        settings.depth = static_cast<FolderDepth>(value);
    } else if (field == "layout") {
        settings.layout = static_cast<FolderLayout>(value);
    } else if (field == "names") {
        settings.names = static_cast<GroupNames>(value);
    } else if (field == "subfolders") {
        settings.subfolderMode = static_cast<SubfolderMode>(value);
    }
}

// The counterpart of SetField. Any name that is not one of the first four falls through to the
// subfolder mode, so callers must pass one of the five known names.
int FieldOf(const SortSettings& settings, const std::string& field) {
    if (field == "time") {
        return static_cast<int>(settings.timeStampKind);
    }
    if (field == "depth") {
        return static_cast<int>(settings.depth);
    }
    if (field == "layout") {
        return static_cast<int>(settings.layout);
    }
    if (field == "names") {
        return static_cast<int>(settings.names);
    }
    return static_cast<int>(settings.subfolderMode);
}

// Goes through the real journal line and parses it again, so the tests see the stored text. If
// "settings" is missing, at() throws and the test fails.
json SettingsWritten(const SortSettings& settings) {
    journal::RunStart start;
    start.settings = settings;
    return json::parse(journal::ToLine(start)).at("settings");
}

// The settings of a run-start line whose settings field `field` holds
// `stored` (or is missing, for null); none when the line is refused.
std::optional<SortSettings> SettingsRead(const std::string& field, const json& stored) {
    // Starts from a line the journal itself wrote and alters a single field, so a refusal can only
    // come from that field.
    journal::RunStart start;
    start.settings = UnusualSettings();
    json record = json::parse(journal::ToLine(start));
    // A null argument removes the key; it is not stored as a JSON null.
    if (stored.is_null()) {
        record.at("settings").erase(field);
    } else {
        record.at("settings")[field] = stored;
    }
    const std::optional<journal::Record> read = journal::FromLine(record.dump() + "\n");
    // A line that cannot be read and a line that reads as another kind of record both count as
    // refused.
    if (!read || !std::holds_alternative<journal::RunStart>(*read)) {
        return std::nullopt;
    }
    return std::get<journal::RunStart>(*read).settings;
}

TEST(SettingNamesTest, TheJournalStoresEachSettingUnderItsNameOfOld) {
    struct Case {
        std::string field;
        std::string stored;
        // Held as an int because the rows belong to different enum types.
        int value;
    };
    const Case cases[] = {
        {"time", "modified", static_cast<int>(TimeStampKind::LastModified)},
        {"time", "created", static_cast<int>(TimeStampKind::Created)},
        {"time", "accessed", static_cast<int>(TimeStampKind::LastAccessed)},
        {"time", "taken", static_cast<int>(TimeStampKind::DateTaken)},
        {"depth", "none", static_cast<int>(FolderDepth::NoSelection)},
        {"depth", "year", static_cast<int>(FolderDepth::Year)},
        {"depth", "month", static_cast<int>(FolderDepth::Month)},
        {"depth", "day", static_cast<int>(FolderDepth::Day)},
        {"depth", "hour", static_cast<int>(FolderDepth::Hour)},
        {"depth", "minute", static_cast<int>(FolderDepth::Minute)},
        {"depth", "second", static_cast<int>(FolderDepth::Second)},
        {"layout", "nested", static_cast<int>(FolderLayout::MultipleLevel)},
        {"layout", "joined", static_cast<int>(FolderLayout::SingleLevel)},
        {"names", "plain", static_cast<int>(GroupNames::Plain)},
        {"names", "padded", static_cast<int>(GroupNames::Padded)},
        {"subfolders", "move", static_cast<int>(SubfolderMode::Move)},
        {"subfolders", "leave", static_cast<int>(SubfolderMode::DontMove)},
        {"subfolders", "recurse", static_cast<int>(SubfolderMode::Recursive)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + "=" + c.stored);
        // The written value is checked first, then the stored name is read back on its own, so an
        // error that cancels itself out in a round trip still shows.
        SortSettings settings = UnusualSettings();
        SetField(settings, c.field, c.value);
        EXPECT_EQ(SettingsWritten(settings).at(c.field), c.stored);

        const std::optional<SortSettings> read = SettingsRead(c.field, c.stored);
        ASSERT_TRUE(read);
        EXPECT_EQ(FieldOf(*read, c.field), c.value);
    }
}

TEST(SettingNamesTest, AJournalWithoutNamesIsPlainAndAnUnknownNameIsRefused) {
    // json() is null, so the key is erased. The line was written with Padded, so Plain can only
    // come from the missing key. A name that is present but unknown, the empty one included,
    // refuses the whole line instead of falling back.
    const std::optional<SortSettings> earlier = SettingsRead("names", json());
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->names, GroupNames::Plain);
    for (const char* field : {"time", "depth", "layout", "names", "subfolders"}) {
        EXPECT_FALSE(SettingsRead(field, "sideways")) << field;
        EXPECT_FALSE(SettingsRead(field, "")) << field;
    }
}

// The clock options come back as given, a camera whose model is not UTF-8
// included; a run without them writes none, so its record is as before.
TEST(SettingNamesTest, TheJournalKeepsTheClockOptionsOnlyWhenThereAreAny) {
    journal::RunStart start;
    start.settings = UnusualSettings();
    const json plain = json::parse(journal::ToLine(start)).at("settings");
    EXPECT_FALSE(plain.contains("clockShifts"));
    EXPECT_FALSE(plain.contains("dayStart"));

    // The byte 0xFF never occurs in UTF-8, and nlohmann's dump() throws on such a string by
    // default, so this model would not survive being stored as it is. The comparison after the
    // round trip proves that the byte comes back.
    start.settings.clockShifts = {{"", 3600}, {"Canon EOS 5D", -1830}, {"Cam\xFF", 5}};
    // 4 * 60 + 30 = 270 minutes after midnight, which the journal stores as "04:30".
    start.settings.dayStartMinutes = 4 * 60 + 30;
    const std::string line = journal::ToLine(start);
    EXPECT_EQ(json::parse(line).at("settings").at("dayStart"), "04:30");
    const std::optional<journal::Record> read = journal::FromLine(line);
    ASSERT_TRUE(read && std::holds_alternative<journal::RunStart>(*read));
    const SortSettings& settings = std::get<journal::RunStart>(*read).settings;
    EXPECT_EQ(settings.clockShifts, start.settings.clockShifts);
    EXPECT_EQ(settings.dayStartMinutes, 4 * 60 + 30);

    // Without the key the day starts at minute 0. UnusualSettings has no clock shifts, so that key
    // is absent from this line too and reads as an empty list.
    const std::optional<SortSettings> earlier = SettingsRead("dayStart", json());
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->dayStartMinutes, 0);
    EXPECT_TRUE(earlier->clockShifts.empty());
    // Refused in turn: an hour past the end of the day, a string where a list belongs, and a list
    // entry that names a camera but gives no shift.
    EXPECT_FALSE(SettingsRead("dayStart", "25:00"));
    EXPECT_FALSE(SettingsRead("clockShifts", "+01:00"));
    EXPECT_FALSE(SettingsRead("clockShifts", json::array({json{{"cameraModel", "A"}}})));
}

}  // namespace
}  // namespace norvane
