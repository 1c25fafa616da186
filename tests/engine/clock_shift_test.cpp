// Clock shifts: how they are written, which one a camera gets, and how a
// shifted date taken groups across a summer-time change; file clocks are
// never shifted.

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/preview/plan_sort.h"
#include "engine/sort/clock_shift.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::LocalSeconds;
using testing::ScopedTimeZone;
using testing::TempDir;

// Each text is parsed, compared with the expected camera and seconds, and, where it parses, turned
// back into text. What is shown carries a sign even where none was written, and leaves out both
// the camera and seconds that are zero.
TEST(ClockShiftTest, ShiftsAreReadAsWrittenAndShownBack) {
    struct Case {
        const char* text;
        std::optional<ClockShift> expected;
        const char* shown;  // how the shift is shown, where there is one
    };
    // The camera ends at the last equals sign, so "A=B=-02:00" is -7200 seconds for "A=B". A text
    // without that sign has an empty camera, but one that starts with it is refused. Hours take
    // two digits, and minutes and seconds stay below 60, which makes 99:59:59, or 359999 seconds,
    // the largest shift.
    const Case cases[] = {
        {"+01:00", ClockShift{"", 3600}, "+01:00"},
        {"01:00", ClockShift{"", 3600}, "+01:00"},
        {"-00:30", ClockShift{"", -1800}, "-00:30"},
        {"+00:00:30", ClockShift{"", 30}, "+00:00:30"},
        {"-13:05:07", ClockShift{"", -(13 * 3600 + 5 * 60 + 7)}, "-13:05:07"},
        {"+99:59:59", ClockShift{"", kLargestClockShift}, "+99:59:59"},
        {"Canon EOS 5D=+01:00", ClockShift{"Canon EOS 5D", 3600}, "+01:00"},
        {"A=B=-02:00", ClockShift{"A=B", -7200}, "-02:00"},
        {"=+01:00", std::nullopt, ""},
        {"Pixel 3=", std::nullopt, ""},
        {"1:00", std::nullopt, ""},
        {"+01:60", std::nullopt, ""},
        {"+01:00:60", std::nullopt, ""},
        {"+01:00:0", std::nullopt, ""},
        {"+100:00", std::nullopt, ""},
        {"++01:00", std::nullopt, ""},
        {"+01-00", std::nullopt, ""},
        {"one hour", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const std::optional<ClockShift> shift = ParseClockShift(c.text);
        // Comparing the optionals whole means a refused text must give no shift at all, not one of
        // zero seconds.
        EXPECT_EQ(shift, c.expected) << c.text;
        if (shift) {
            EXPECT_EQ(ClockShiftText(shift->seconds), c.shown) << c.text;
        }
    }
}

TEST(ClockShiftTest, ACameraOwnShiftWinsOverTheOneForEveryFile) {
    // An empty camera name stands for every file. Where a name comes twice the later entry counts,
    // so 7200 replaces 3600.
    const std::vector<ClockShift> shifts{
        {"", 3600}, {"Canon EOS 5D", -1800}, {"", 7200}, {"Pixel 3", 60}, {"Pixel 3", 120}};
    // The camera's own shift wins although a general one stands after it in the list.
    EXPECT_EQ(ClockShiftFor(shifts, "Canon EOS 5D"), -1800);
    EXPECT_EQ(ClockShiftFor(shifts, "Pixel 3"), 120);  // the last of its own
    // Names must match whole: "Pixel 3a" only begins like "Pixel 3", so it gets the general 7200.
    EXPECT_EQ(ClockShiftFor(shifts, "Pixel 3a"), 7200);
    EXPECT_EQ(ClockShiftFor(shifts, ""), 7200);
    EXPECT_EQ(ClockShiftFor({{"Pixel 3", 60}}, "Canon EOS 5D"), 0);
    EXPECT_EQ(ClockShiftFor({}, "Pixel 3"), 0);
}

TEST(ClockShiftTest, AShiftIsWallClockTimeUnderTheRulesOfTheDateItLandsOn) {
    const ScopedTimeZone zone("Europe/Berlin");
    struct Case {
        CalendarTime clock;
        std::int64_t seconds;
        CalendarTime expected;
    };
    // The shift moves the clock's reading, not elapsed time. 04:15 less two hours reads 02:15, an
    // hour skipped that morning, so 03:15 is expected; counting elapsed hours would give 01:15.
    const Case cases[] = {
        // Summer time begins on 2019-03-31 at 02:00, which becomes 03:00.
        {{2019, 3, 31, 1, 30, 5}, 3600, {2019, 3, 31, 3, 30, 5}},
        {{2019, 3, 31, 0, 30, 0}, 3600, {2019, 3, 31, 1, 30, 0}},
        {{2019, 3, 31, 4, 15, 0}, -2 * 3600, {2019, 3, 31, 3, 15, 0}},
        {{2019, 3, 31, 3, 30, 0}, 3600, {2019, 3, 31, 4, 30, 0}},
        // It ends on 2019-10-27, when 02:00 to 03:00 comes twice: a wall
        // clock is moved by the hour.
        {{2019, 10, 27, 1, 30, 0}, 3600, {2019, 10, 27, 2, 30, 0}},
        {{2019, 10, 27, 2, 30, 0}, 3600, {2019, 10, 27, 3, 30, 0}},
        {{2019, 10, 27, 3, 30, 0}, -3600, {2019, 10, 27, 2, 30, 0}},
        // Across days, months, years and a leap day.
        {{2019, 12, 31, 23, 59, 59}, 1, {2020, 1, 1, 0, 0, 0}},
        {{2020, 2, 28, 23, 0, 0}, 3600, {2020, 2, 29, 0, 0, 0}},
        {{2019, 3, 1, 0, 30, 0}, -3600, {2019, 2, 28, 23, 30, 0}},
        {{2011, 3, 14, 9, 5, 7}, -(13 * 3600 + 5 * 60 + 7), {2011, 3, 13, 20, 0, 0}},
        {{2011, 3, 14, 9, 5, 7}, 0, {2011, 3, 14, 9, 5, 7}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShiftClock(c.clock, c.seconds), c.expected)
            << c.clock.year << "-" << c.clock.month << "-" << c.clock.day << " " << c.clock.hour
            << ":" << c.clock.minute << " by " << c.seconds;
    }
}

// Puts each move's target and shift into one string, in plan order, so a single comparison checks
// targets, shifts and order together.
std::vector<std::string> Moves(const SortPlan& plan) {
    std::vector<std::string> moves;
    for (std::size_t i = 0; i < plan.moveCount(); ++i) {
        const PlannedMove move = plan.move(i);
        moves.push_back(std::string(move.to) + " " + ClockShiftText(move.clockShiftSeconds));
    }
    return moves;
}

TEST(ClockShiftTest, OnlyEmbeddedDatesAreShiftedAndThePlanSaysByHowMuch) {
    const ScopedTimeZone zone("Europe/Berlin");
    const TempDir folder;
    const std::string root = folder / "Photos";
    testing::MakePhoto(root + "/a.jpg", testing::PhotoFormat::Jpeg,
                       {"2019:03:31 01:30:00", {}, {}, {}, {}});
    testing::WriteFile(root + "/notes.txt", "notes");
    // The same wall clock as the photo's embedded date, so the differing hour folders come from
    // the shift alone: the photo's 01:30 becomes the skipped 02:30 and lands in hour 3, while the
    // notes stay in hour 1.
    testing::SetTimes(root + "/notes.txt", LocalSeconds(2019, 3, 31, 1, 30));
    SortSettings settings;
    settings.inputPath = root;
    settings.timeStampKind = TimeStampKind::DateTaken;
    settings.depth = FolderDepth::Hour;
    settings.clockShifts = {{"", 3600}};
    PlanOptions options;
    // Lies ahead of the present, so files written during the test are dated before the run's
    // start.
    options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;

    EXPECT_EQ(
        Moves(PlanSort(settings, options)),
        (std::vector<std::string>{"2019/3/31/3/a.jpg +01:00", "2019/3/31/1/notes.txt +00:00"}));

    // A shift for one camera leaves the others' dates as they are.
    const std::optional<std::string> exiftool = testing::FindProgram("exiftool");
    if (!exiftool) {
        GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is needed to name the camera";
    }
    testing::MakePhoto(root + "/b.jpg", testing::PhotoFormat::Jpeg,
                       {"2019:03:31 01:30:00", {}, {}, {}, {}});
    // Without -overwrite_original exiftool would keep a backup copy beside the photo, one more
    // file in the folder being planned.
    ASSERT_TRUE(testing::RunForOutput(
        *exiftool, {"-q", "-overwrite_original", "-Model=Canon EOS 5D", root + "/b.jpg"}));
    // This replaces the general shift, so a.jpg, which matches neither camera, moves by nothing.
    // For b.jpg, 01:30 less two hours is 23:30 on the day before, hence the folder 2019/3/30/23.
    settings.clockShifts = {{"Canon EOS 5D", -2 * 3600}, {"Pixel 3", 3600}};
    EXPECT_EQ(Moves(PlanSort(settings, options)),
              (std::vector<std::string>{"2019/3/31/1/a.jpg +00:00", "2019/3/30/23/b.jpg -02:00",
                                        "2019/3/31/1/notes.txt +00:00"}));
}

}  // namespace
}  // namespace norvane
