// The Preview's chart counts: the items of a real plan per year of the clock
// that names their groups, or per month within one year.

#include <gtest/gtest.h>
#include <time.h>

#include <string>
#include <vector>

#include "engine/preview/items_per_period.h"
#include "engine/preview/plan_sort.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::LocalSeconds;
using testing::SetTimes;
using testing::WriteFile;

// "2010: 2", or "2010-3: 2" for a month.
std::vector<std::string> Bars(const std::vector<PeriodCount>& periods) {
    std::vector<std::string> bars;
    for (const PeriodCount& period : periods) {
        std::string bar = std::to_string(period.year);
        if (period.month != 0) {
            bar += "-" + std::to_string(period.month);
        }
        bars.push_back(bar + ": " + std::to_string(period.items));
    }
    return bars;
}

std::int64_t WellAfterNow() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec + 1000;
}

// By date taken a photo counts in the year it was taken, its sidecar with
// it; a folder merged into one of its name counts once, not per item it
// carries in; over a span of more than fifty years only the years with
// items are listed.
TEST(ItemsPerPeriodTest, CountsEachItemOnceByTheClockOfItsGroup) {
    testing::TempDir dir;
    const std::string root = dir / "Photos";
    testing::PhotoDates dates;
    dates.dateTimeOriginal = "2010:07:04 10:00:00";
    testing::MakePhoto(root + "/photo.jpg", testing::PhotoFormat::Jpeg, dates);
    WriteFile(root + "/photo.xmp", "sidecar");
    WriteFile(root + "/old.txt", "scanned letter");
    WriteFile(root + "/Trip/a.jpg", "a");
    WriteFile(root + "/Trip/b.jpg", "b");
    WriteFile(root + "/2013/Trip/c.jpg", "there already");
    SetTimes(root + "/photo.jpg", LocalSeconds(2011, 3, 14));
    SetTimes(root + "/photo.xmp", LocalSeconds(2012, 3, 14));
    SetTimes(root + "/old.txt", LocalSeconds(1950, 6, 1));
    SetTimes(root + "/Trip", LocalSeconds(2013, 5, 1));

    SortSettings settings;
    settings.inputPath = root;
    settings.timeStampKind = TimeStampKind::DateTaken;
    const SortPlan plan = PlanSort(settings, {WellAfterNow()});

    EXPECT_EQ(Bars(ItemsPerPeriod(plan)),
              (std::vector<std::string>{"1950: 1", "2010: 2", "2013: 1"}));
}

TEST(ItemsPerPeriodTest, OneYearIsShownByItsMonthsAndNothingPlannedShowsNothing) {
    testing::TempDir dir;
    const std::string root = dir / "Photos";
    WriteFile(root + "/a.txt", "a");
    WriteFile(root + "/b.txt", "b");
    SetTimes(root + "/a.txt", LocalSeconds(2011, 2, 1));
    SetTimes(root + "/b.txt", LocalSeconds(2011, 11, 30));
    SortSettings settings;
    settings.inputPath = root;
    EXPECT_EQ(Bars(ItemsPerPeriod(PlanSort(settings, {WellAfterNow()}))),
              (std::vector<std::string>{"2011-1: 0", "2011-2: 1", "2011-3: 0", "2011-4: 0",
                                        "2011-5: 0", "2011-6: 0", "2011-7: 0", "2011-8: 0",
                                        "2011-9: 0", "2011-10: 0", "2011-11: 1", "2011-12: 0"}));
    EXPECT_TRUE(ItemsPerPeriod(SortPlan{}).empty());
}

}  // namespace
}  // namespace norvane
