// The day's start: a time before it counts for the day before, for file
// clocks and dates taken alike, across a summer-time change and the ends of
// months and years; hours and minutes stay the clock's.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/sort/day_start.h"
#include "engine/sort/sort_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::LocalSeconds;
using testing::ScopedTimeZone;
using testing::TempDir;

// Exercises the day start at two levels: a table of texts through the parser and back, then a
// whole sort of a temporary tree. The sort case writes files with chosen clocks, runs once with a
// day start of four o'clock, and judges by the run's ending and the path where each file ends up.
// The time zone has to be in force first, as the table of local times is built under it.
TEST(DayStartTest, DayStartsAreHoursAndMinutesOfADay) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"00:00", 0},
        {"04:00", 240},
        {"23:59", 23 * 60 + 59},
        {"24:00", std::nullopt},
        {"04:60", std::nullopt},
        {"4:00", std::nullopt},
        {"04:00:00", std::nullopt},
        {"04.00", std::nullopt},
        {"", std::nullopt},
        {"-1:00", std::nullopt},
    };
    for (const auto& [text, minutes] : cases) {
        EXPECT_EQ(ParseDayStart(text), minutes) << text;
        // Only an accepted text has minutes to turn back: 23:59 gives 1439 and must return as the
        // same five characters.
        if (minutes) {
            EXPECT_EQ(DayStartText(*minutes), text);
        }
    }
}

TEST(DayStartTest, ANightOutStaysOnItsEveningAcrossASummerTimeChange) {
    const ScopedTimeZone zone("Europe/Berlin");
    const TempDir folder;
    const std::string root = folder / "Photos";
    struct Case {
        const char* name;
        std::int64_t modified;
        const char* expected;  // its place after the sort
    };
    // 2019-10-27 01:30 UTC: 02:30 of the hour that comes twice, the second time.
    constexpr std::int64_t kRepeatedHour = 1572139800;
    // On 31 March the clock jumps from 02:00 to 03:00, so 04:00 comes just three hours after
    // midnight. Taking four hours off the seconds would put day-start.txt at 23:00 on the 30th;
    // its expected folder demands a comparison by clock time.
    const Case cases[] = {
        {"skipped-hour.txt", LocalSeconds(2019, 3, 31, 3, 30), "2019/3/30/3/30/skipped-hour.txt"},
        {"day-start.txt", LocalSeconds(2019, 3, 31, 4, 0), "2019/3/31/4/0/day-start.txt"},
        {"repeated-hour.txt", kRepeatedHour, "2019/10/26/2/30/repeated-hour.txt"},
        {"month.txt", LocalSeconds(2019, 3, 1, 1, 0), "2019/2/28/1/0/month.txt"},
        {"leap-day.txt", LocalSeconds(2020, 3, 1, 3, 59), "2020/2/29/3/59/leap-day.txt"},
        {"new-year.txt", LocalSeconds(2019, 1, 1, 0, 10), "2018/12/31/0/10/new-year.txt"},
        {"evening.txt", LocalSeconds(2019, 3, 30, 23, 45), "2019/3/30/23/45/evening.txt"},
    };
    for (const Case& c : cases) {
        testing::WriteFile(root + "/" + c.name, c.name);
        // Set after the write, which would otherwise leave the present time on the file.
        testing::SetTimes(root + "/" + c.name, c.modified);
    }
    // A date taken counts the same way.
    testing::MakePhoto(root + "/taken.jpg", testing::PhotoFormat::Jpeg,
                       {"2019:03:31 03:59:00", {}, {}, {}, {}});
    // A file clock in 2020 tells the two sources apart: only the date taken leads to 2019/3/30.
    testing::SetTimes(root + "/taken.jpg", LocalSeconds(2020, 6, 7));
    SortSettings settings;
    settings.inputPath = root;
    // The text files carry no date taken, so their places rest on the modification times.
    settings.timeStampKind = TimeStampKind::DateTaken;
    settings.depth = FolderDepth::Minute;
    settings.dayStartMinutes = 4 * 60;
    RunOptions options;
    options.makeBackup = false;
    options.logPath = folder / "log.txt";
    options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    testing::ScriptedAsker asker;

    const RunReport report = RunSort(settings, asker, options);

    EXPECT_EQ(report.ending, RunEnding::Completed);
    for (const Case& c : cases) {
        EXPECT_TRUE(std::filesystem::exists(root + "/" + c.expected)) << c.expected;
    }
    EXPECT_TRUE(std::filesystem::exists(root + "/2019/3/30/3/59/taken.jpg"));
}

}  // namespace
}  // namespace norvane
