/*
 * Checks how a file's time stamp becomes the relative folder path it is sorted into. The helpers
 * put a stamp into a folder entry and options into the settings, then compare the text from
 * BuildGroupPath with a literal path. The results depend on the time zone in force, so each path
 * test sets a ScopedTimeZone before it turns local clock times into seconds or builds a path. The
 * last tests feed built paths back through GroupPathLevels and IsGroupFolderName, so the code that
 * names folders and the code that recognises them have to agree.
 */
#include "engine/sort/group_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/sort/group_folder.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::LocalSeconds;
using testing::ScopedTimeZone;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Sets the last write time alone; the creation, access and taken times stay empty. With no seconds
// given, the entry has no stamp at all, which is not the same input as a stamp of 0.
FolderEntry EntryWrittenAt(std::optional<std::int64_t> seconds) {
    FolderEntry entry;
    entry.fullPath = "/input/photo.jpg";
    entry.name = "photo.jpg";
    if (seconds) {
        entry.lastWritten = TimeStamp{*seconds, 0};
    }
    return entry;
}

// Leaves timeStampKind at its default, so the expected paths also rely on that default reading the
// last write time. The path is worked out in the zone in force at the call, so a caller sets its
// zone first.
std::string GroupOf(std::optional<std::int64_t> seconds, FolderDepth depth,
                    FolderLayout layout = FolderLayout::MultipleLevel,
                    GroupNames names = GroupNames::Plain) {
    SortSettings settings;
    settings.depth = depth;
    settings.layout = layout;
    settings.names = names;
    return BuildGroupPath(EntryWrittenAt(seconds), settings);
}

TEST(FileTimeToSecondsTest, GivesTheWholeSecondAtOrBeforeTheStamp) {
    struct Case {
        std::optional<TimeStamp> stamp;
        std::int64_t seconds;
    };
    // The result is a floor, not a cut towards zero: 10 s with 2000000001 ns carries 2 s and gives
    // 12, while 10 s with -1 ns borrows one and gives 9. At the ends the carry stops: kMax with
    // 1999999999 ns would be kMax + 1 and stays kMax, and kMin with -1 ns stays kMin. A missing
    // stamp gives 0.
    const std::vector<Case> cases = {
        {std::nullopt, 0},
        {TimeStamp{1300000000, 0}, 1300000000},
        {TimeStamp{1300000000, 999999999}, 1300000000},
        // Half a second before 1970, as the system reports it.
        {TimeStamp{-1, 500000000}, -1},
        {TimeStamp{-147340800, 0}, -147340800},
        {TimeStamp{32538049506, 0}, 32538049506},
        // Nanoseconds outside 0..999999999 are carried, still rounding down.
        {TimeStamp{10, 2000000001}, 12},
        {TimeStamp{10, -1}, 9},
        // No overflow at the ends of the range.
        {TimeStamp{kMax, 999999999}, kMax},
        {TimeStamp{kMax, 1999999999}, kMax},
        {TimeStamp{kMin, -1}, kMin},
        {TimeStamp{kMin, 0}, kMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileTimeToSeconds(c.stamp), c.seconds)
            << (c.stamp
                    ? std::to_string(c.stamp->seconds) + "." + std::to_string(c.stamp->nanoseconds)
                    : std::string("unknown"));
    }
}

TEST(BuildGroupPathTest, SpellsEveryDepthNestedAndJoinedInSeveralZones) {
    struct Case {
        FolderDepth depth;
        const char* nested;
        const char* joined;
    };
    // Nested paths end in a slash after every part; joined ones have no separator at all, so month
    // 3 of 2011 is "2011/3/" or "20113". NoSelection gives an empty path in both layouts.
    const std::vector<Case> cases = {
        {FolderDepth::Year, "2011/", "2011"},
        {FolderDepth::Month, "2011/3/", "20113"},
        {FolderDepth::Day, "2011/3/14/", "2011314"},
        {FolderDepth::Hour, "2011/3/14/9/", "20113149"},
        {FolderDepth::Minute, "2011/3/14/9/5/", "201131495"},
        {FolderDepth::Second, "2011/3/14/9/5/7/", "2011314957"},
        {FolderDepth::NoSelection, "", ""},
    };
    for (const char* zone : {"America/New_York", "Asia/Tokyo", "Europe/Berlin", "UTC"}) {
        ScopedTimeZone timeZone(zone);
        // Has to come after the zone is set: the same clock time is a different UTC second in each
        // zone, and only a stamp made in the current zone gives the same text on every pass.
        const std::int64_t stamp = LocalSeconds(2011, 3, 14, 9, 5, 7);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + " depth " + std::to_string(static_cast<int>(c.depth)));
            EXPECT_EQ(GroupOf(stamp, c.depth, FolderLayout::MultipleLevel), c.nested);
            EXPECT_EQ(GroupOf(stamp, c.depth, FolderLayout::SingleLevel), c.joined);
            // Any layout value but the nested one joins.
            EXPECT_EQ(GroupOf(stamp, c.depth, static_cast<FolderLayout>(2)), c.joined);
            EXPECT_EQ(GroupOf(stamp, c.depth, static_cast<FolderLayout>(-1)), c.joined);
        }
    }
}

TEST(BuildGroupPathTest, PaddedNamesHaveTwoDigitsAndAFourDigitYear) {
    struct Case {
        FolderDepth depth;
        const char* nested;
        const char* joined;
    };
    // Day 4 is used here, not 14, so that each part from month to second has one digit and shows
    // its added zero.
    const std::vector<Case> cases = {
        {FolderDepth::Year, "2011/", "2011"},
        {FolderDepth::Month, "2011/03/", "201103"},
        {FolderDepth::Day, "2011/03/04/", "20110304"},
        {FolderDepth::Hour, "2011/03/04/09/", "2011030409"},
        {FolderDepth::Minute, "2011/03/04/09/05/", "201103040905"},
        {FolderDepth::Second, "2011/03/04/09/05/07/", "20110304090507"},
        {FolderDepth::NoSelection, "", ""},
    };
    for (const char* zone : {"America/New_York", "Asia/Tokyo"}) {
        ScopedTimeZone timeZone(zone);
        const std::int64_t stamp = LocalSeconds(2011, 3, 4, 9, 5, 7);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + " depth " + std::to_string(static_cast<int>(c.depth)));
            EXPECT_EQ(GroupOf(stamp, c.depth, FolderLayout::MultipleLevel, GroupNames::Padded),
                      c.nested);
            EXPECT_EQ(GroupOf(stamp, c.depth, FolderLayout::SingleLevel, GroupNames::Padded),
                      c.joined);
        }
    }
    ScopedTimeZone timeZone("UTC");
    // Two-digit parts stay as they are; years before 1000 get their zeros.
    EXPECT_EQ(GroupOf(LocalSeconds(2011, 12, 31, 23, 59, 58), FolderDepth::Second,
                      FolderLayout::SingleLevel, GroupNames::Padded),
              "20111231235958");
    // This stamp is exactly 693595 days before 1970, so it is midnight UTC; year 71 is padded to
    // four digits as "0071".
    EXPECT_EQ(
        GroupOf(-59926608000, FolderDepth::Day, FolderLayout::MultipleLevel, GroupNames::Padded),
        "0071/01/01/");
}

// With fixed widths the parts cannot run into each other: 11 January ends in 0111 and 1 November
// in 1101. Plain names lose this difference.
TEST(BuildGroupPathTest, PaddedJoinedDaysOfDifferentDatesDoNotShareAFolder) {
    ScopedTimeZone timeZone("Europe/Berlin");
    EXPECT_EQ(GroupOf(LocalSeconds(2011, 1, 11), FolderDepth::Day, FolderLayout::SingleLevel,
                      GroupNames::Padded),
              "20110111");
    EXPECT_EQ(GroupOf(LocalSeconds(2011, 11, 1), FolderDepth::Day, FolderLayout::SingleLevel,
                      GroupNames::Padded),
              "20111101");
}

TEST(BuildGroupPathTest, DateTakenGroupsByTheTakenClockOrElseByTheLastWrite) {
    ScopedTimeZone timeZone("America/Los_Angeles");
    FolderEntry entry;
    entry.lastWritten = TimeStamp{LocalSeconds(2020, 5, 6, 7, 8, 9), 0};
    // Given a year of its own, so that a fallback to the creation time instead of the last write
    // would show up as 2021.
    entry.created = TimeStamp{LocalSeconds(2021, 1, 1), 0};
    SortSettings settings;
    settings.timeStampKind = TimeStampKind::DateTaken;
    settings.depth = FolderDepth::Second;
    EXPECT_EQ(BuildGroupPath(entry, settings), "2020/5/6/7/8/9/");
    // The taken time is a clock reading without a zone, so it is used as it stands: 23:30 stays
    // 23:30 in Los Angeles and is not shifted by the zone's offset.
    entry.taken = CalendarTime{2011, 3, 14, 23, 30, 0};
    EXPECT_EQ(BuildGroupPath(entry, settings), "2011/3/14/23/30/0/");
    // The taken date counts for that choice only.
    settings.timeStampKind = TimeStampKind::LastModified;
    EXPECT_EQ(BuildGroupPath(entry, settings), "2020/5/6/7/8/9/");
}

// Plain joined names are ambiguous by design of the format: 2011, 1, 11 and 2011, 11, 1 both read
// "2011111". The nested layout keeps the two days apart, since the slashes mark where each part
// ends.
TEST(BuildGroupPathTest, JoinedDaysOfDifferentDatesCanShareAFolder) {
    ScopedTimeZone timeZone("Europe/Berlin");
    const std::string january =
        GroupOf(LocalSeconds(2011, 1, 11), FolderDepth::Day, FolderLayout::SingleLevel);
    const std::string november =
        GroupOf(LocalSeconds(2011, 11, 1), FolderDepth::Day, FolderLayout::SingleLevel);
    EXPECT_EQ(january, "2011111");
    EXPECT_EQ(november, "2011111");
    EXPECT_EQ(GroupOf(LocalSeconds(2011, 1, 11), FolderDepth::Day), "2011/1/11/");
    EXPECT_EQ(GroupOf(LocalSeconds(2011, 11, 1), FolderDepth::Day), "2011/11/1/");
}

// A missing stamp counts as second 0, which is then converted like any other. New York is five
// hours behind UTC at that moment, so the group falls on 31 December 1969; Tokyo is nine hours
// ahead and gets 9 o'clock on 1 January.
TEST(BuildGroupPathTest, UnknownStampIsTheEpochInLocalTime) {
    struct Case {
        const char* zone;
        const char* group;
    };
    const std::vector<Case> cases = {
        {"America/New_York", "1969/12/31/19/0/0/"},
        {"Asia/Tokyo", "1970/1/1/9/0/0/"},
        {"UTC", "1970/1/1/0/0/0/"},
    };
    for (const Case& c : cases) {
        ScopedTimeZone timeZone(c.zone);
        EXPECT_EQ(GroupOf(std::nullopt, FolderDepth::Second), c.group) << c.zone;
    }
}

TEST(BuildGroupPathTest, EachStampKeepsTheOffsetOfItsOwnDate) {
    ScopedTimeZone timeZone("Europe/Berlin");
    struct Case {
        std::int64_t utcSeconds;
        const char* group;
    };
    // Berlin is two hours ahead of UTC in July and one in January. A single offset for all stamps
    // would put one of the first two rows at 8 or 10 o'clock instead of 9.
    const std::vector<Case> cases = {
        {1310627107, "2011/7/14/9/5/7/"},   // 2011-07-14 07:05:07 UTC, summer time
        {1294992307, "2011/1/14/9/5/7/"},   // 2011-01-14 08:05:07 UTC, winter time
        {1310682600, "2011/7/15/0/30/0/"},  // 2011-07-14 22:30:00 UTC: the next day
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GroupOf(c.utcSeconds, FolderDepth::Second), c.group) << c.utcSeconds;
    }
}

TEST(BuildGroupPathTest, StampsFarFromTodayGroupByTheirTrueDate) {
    struct Case {
        const char* zone;
        std::int64_t utcSeconds;
        const char* group;
    };
    // The Berlin row needs the offset to the second: local time was 3208 s (53 min 28 s) ahead,
    // and -3773739208 + 3208 = -3773736000 is exactly 43677.5 days before 1970, so noon. The Tokyo
    // stamp is larger than 32 bits can hold, so the seconds must stay 64-bit all the way.
    const std::vector<Case> cases = {
        {"America/New_York", -147340800, "1965/5/1/12/0/0/"},
        // Before time zones: Berlin's own mean solar time, 53 minutes ahead.
        {"Europe/Berlin", -3773739208, "1850/6/1/12/0/0/"},
        {"Asia/Tokyo", 32538049506, "3001/2/3/4/5/6/"},
    };
    for (const Case& c : cases) {
        ScopedTimeZone timeZone(c.zone);
        EXPECT_EQ(GroupOf(c.utcSeconds, FolderDepth::Second), c.group) << c.zone;
    }
}

// These stamps lie about 292 billion years from 1970. They give the same group as a missing stamp
// instead of a wrapped or cut-off year.
TEST(BuildGroupPathTest, StampBeyondEveryCalendarYearCountsAsUnknown) {
    ScopedTimeZone timeZone("UTC");
    EXPECT_EQ(GroupOf(kMax, FolderDepth::Second), "1970/1/1/0/0/0/");
    EXPECT_EQ(GroupOf(kMin, FolderDepth::Second), "1970/1/1/0/0/0/");
}

TEST(BuildGroupPathTest, ChoosesTheStampTheSettingsName) {
    ScopedTimeZone timeZone("UTC");
    FolderEntry entry;
    entry.created = TimeStamp{LocalSeconds(2001, 6, 1), 0};
    entry.lastWritten = TimeStamp{LocalSeconds(2002, 6, 1), 0};
    entry.lastAccessed = TimeStamp{LocalSeconds(2003, 6, 1), 0};
    FolderEntry noBirthTime = entry;
    noBirthTime.created.reset();
    FolderEntry noStamps;

    struct Case {
        const FolderEntry* entry;
        TimeStampKind kind;
        const char* group;
    };
    // Each stamp has its own year, so the year in the group tells which one was read. Without a
    // creation time the last write is used, giving 2002; with no stamps at all the group is the
    // epoch year.
    const std::vector<Case> cases = {
        {&entry, TimeStampKind::LastModified, "2002/"},
        {&entry, TimeStampKind::Created, "2001/"},
        {&entry, TimeStampKind::LastAccessed, "2003/"},
        {&noBirthTime, TimeStampKind::Created, "2002/"},
        {&noBirthTime, TimeStampKind::LastAccessed, "2003/"},
        {&noStamps, TimeStampKind::Created, "1970/"},
        {&noStamps, TimeStampKind::LastAccessed, "1970/"},
    };
    for (const Case& c : cases) {
        SortSettings settings;
        settings.timeStampKind = c.kind;
        settings.depth = FolderDepth::Year;
        EXPECT_EQ(BuildGroupPath(*c.entry, settings), c.group)
            << "kind " << static_cast<int>(c.kind);
    }
}

TEST(BuildGroupPathTest, GroupsAFileByTheTimeTheSystemRecorded) {
    ScopedTimeZone timeZone("Europe/Berlin");
    testing::TempDir dir;
    const std::string path = dir / "holiday.jpg";
    testing::WriteFile(path, "jpeg");
    // Set after the file is written, because writing would move the modification time to the
    // present.
    testing::SetTimes(path, 1310627107);  // 2011-07-14 09:05:07 in Berlin

    const struct stat info = testing::LStat(path);
    FolderEntry entry;
    entry.fullPath = path;
    entry.name = "holiday.jpg";
    // The nanoseconds of a file time stay below 1000000000, so they fit in 32 bits.
    entry.lastWritten =
        TimeStamp{info.st_mtim.tv_sec, static_cast<std::int32_t>(info.st_mtim.tv_nsec)};
    SortSettings settings;
    settings.depth = FolderDepth::Hour;
    EXPECT_EQ(BuildGroupPath(entry, settings), "2011/7/14/9/");
}

TEST(GroupFolderNameTest, EveryLevelTheBuilderMakesIsKnownAsAGroupFolder) {
    ScopedTimeZone timeZone("UTC");
    // Years before 0 bring a leading minus sign into the names, and years of five digits exceed
    // the padded width; the recogniser has to accept these as well.
    const std::vector<std::int64_t> stamps = {
        LocalSeconds(2011, 3, 4, 9, 5, 7),
        LocalSeconds(1, 1, 1),       // the first year
        LocalSeconds(0, 12, 31),     // the year before it
        LocalSeconds(-249, 6, 1),    // long before it
        LocalSeconds(-12345, 6, 1),  // with more digits than a padded year
        LocalSeconds(12345, 6, 1),   // after year 9999
        -1,                          // the last second before 1970
    };
    const std::vector<FolderDepth> depths = {FolderDepth::Year,   FolderDepth::Month,
                                             FolderDepth::Day,    FolderDepth::Hour,
                                             FolderDepth::Minute, FolderDepth::Second};
    std::size_t levelsSeen = 0;
    for (const std::int64_t stamp : stamps) {
        for (const FolderDepth depth : depths) {
            for (const FolderLayout layout :
                 {FolderLayout::MultipleLevel, FolderLayout::SingleLevel}) {
                for (const GroupNames names : {GroupNames::Plain, GroupNames::Padded}) {
                    const std::string path = GroupOf(stamp, depth, layout, names);
                    for (const std::string_view level : GroupPathLevels(path)) {
                        EXPECT_TRUE(IsGroupFolderName(level)) << level << " of " << path;
                        ++levelsSeen;
                    }
                }
            }
        }
    }
    // The table really was built: every combination gave its levels.
    EXPECT_EQ(levelsSeen, stamps.size() * 2 * (1 + 2 + 3 + 4 + 5 + 6 + 6));
    EXPECT_EQ(GroupOf(LocalSeconds(-249, 6, 1), FolderDepth::Year), "-249/");
    EXPECT_EQ(GroupOf(LocalSeconds(-249, 6, 1), FolderDepth::Day, FolderLayout::SingleLevel),
              "-24961");
}

TEST(GroupFolderNameTest, OtherNamesAreNotGroupFolders) {
    // The builder's names are digits with at most one minus in front. Each name here breaks that
    // form: no digit, a second sign, a plus, a space, or some other character among the digits.
    for (const char* name : {"", "-", "--249", "-x", "2011-03", "2011 (2)", "+2011", " 2011",
                             "2011 ", "1e5", "Trip", "2011.bak", "0x11"}) {
        // The quotes make the empty name and the names with a space at one end visible in a
        // failure message.
        EXPECT_FALSE(IsGroupFolderName(name)) << "'" << name << "'";
    }
}

}  // namespace
}  // namespace norvane
