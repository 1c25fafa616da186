// The plan of a sort against the run itself: what the plan says a run
// would do is what a run started right after it does, and planning
// changes nothing on disk, access times included.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "engine/journal/journal_reader.h"
#include "engine/preview/plan_sort.h"
#include "engine/sort/sort_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::LocalSeconds;

// What the plan and the journal agree on, one line per item: "from -> to"
// with what became of it.
std::multiset<std::string> PlannedLines(const SortPlan& plan) {
    std::multiset<std::string> lines;
    for (std::size_t i = 0; i < plan.moveCount(); ++i) {
        const PlannedMove move = plan.move(i);
        std::string line = std::string(move.from) + " -> " + std::string(move.to);
        if (move.failure) {
            line += " failed";
        } else if (move.nameTaken) {
            line += " taken";
        } else if (move.arrival == Arrival::Merge) {
            line += " merged";
        }
        lines.insert(line);
    }
    return lines;
}

struct JournaledRun {
    std::multiset<std::string> lines;
    std::vector<std::string> leftNewer;
    std::vector<std::string> foldersMade;
};

// A run told to skip taken names: a taken name is a skipped item, a folder
// meeting a folder a merge followed by the items it carries in, and an item the run failed before
// it journaled its intent is counted by the errors the asker heard of.
JournaledRun ReadRun(const std::string& journalPath, std::size_t errorsBeforeIntent) {
    journal::JournalContents contents;
    EXPECT_FALSE(journal::ReadJournal(journalPath, contents));
    JournaledRun run;
    std::map<std::uint64_t, journal::Intent> intents;
    for (const journal::Record& record : contents.records) {
        if (const auto* intent = std::get_if<journal::Intent>(&record)) {
            intents[intent->seq] = *intent;
        } else if (const auto* outcome = std::get_if<journal::Outcome>(&record)) {
            const journal::Intent& begun = intents.at(outcome->seq);
            std::string line = begun.from + " -> " + begun.to;
            switch (outcome->result) {
                case journal::Result::Placed:
                    EXPECT_EQ(outcome->at, begun.to);
                    break;
                case journal::Result::Skipped:
                    line += " taken";
                    break;
                case journal::Result::Merged:
                    line += " merged";
                    break;
                default:
                    line += " failed";
                    break;
            }
            run.lines.insert(line);
        } else if (const auto* newer = std::get_if<journal::LeftNewer>(&record)) {
            run.leftNewer.push_back(newer->path);
        } else if (const auto* made = std::get_if<journal::FolderMade>(&record)) {
            run.foldersMade.push_back(made->path);
        }
    }
    for (std::size_t i = 0; i < errorsBeforeIntent; ++i) {
        run.lines.insert("(failed before its intent)");
    }
    return run;
}

std::multiset<std::string> WithUnjournaledFailures(const SortPlan& plan,
                                                   std::multiset<std::string> lines) {
    // The run meets a link or a file on the group path before it writes an
    // intent; it only reports the error.
    for (std::size_t i = 0; i < plan.moveCount(); ++i) {
        const PlannedMove move = plan.move(i);
        if (move.failure) {
            lines.erase(
                lines.find(std::string(move.from) + " -> " + std::string(move.to) + " failed"));
            lines.insert("(failed before its intent)");
        }
    }
    return lines;
}

// The folder "Photos" that a test fills and sorts.
class PhotosFolder {
protected:
    void File(const std::string& relative, std::int64_t stamp) {
        testing::WriteFile(m_root + "/" + relative, "bytes of " + relative);
        testing::SetTimes(m_root + "/" + relative, stamp);
    }
    void Folder(const std::string& relative, std::int64_t stamp) {
        testing::MakeFolders(m_root + "/" + relative);
        testing::SetTimes(m_root + "/" + relative, stamp);
    }

    testing::TempDir m_dir;
    std::string m_root = m_dir / "Photos";
};

class PlanSortTest : public ::testing::TestWithParam<std::tuple<SubfolderMode, FolderLayout>>,
                     protected PhotosFolder {};

std::int64_t Now() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

void WaitPastThisSecond() {
    const std::int64_t start = Now();
    while (Now() == start) {
        struct timespec pause {
            0, 20'000'000
        };
        ::nanosleep(&pause, nullptr);
    }
}

TEST_P(PlanSortTest, ARunDoesWhatItsPlanSaid) {
    const auto [mode, layout] = GetParam();
    const bool nested = layout == FolderLayout::MultipleLevel;
    const std::int64_t march2011 = LocalSeconds(2011, 3, 14);
    const std::int64_t january2011 = LocalSeconds(2011, 1, 5);
    const std::int64_t december2011 = LocalSeconds(2011, 12, 5);
    const std::int64_t may2012 = LocalSeconds(2012, 5, 1);
    const std::int64_t july2013 = LocalSeconds(2013, 7, 1);
    File("a.jpg", march2011);
    File("b.jpg", may2012);
    File("c.jpg", march2011);
    // An earlier run's group folder that already has a c.jpg: a taken name.
    File(nested ? "2011/3/c.jpg" : "20113/c.jpg", march2011 - 86400);
    // A file named like the group folder b.jpg needs, which moves out of
    // the way first (names of digits come before letters).
    File(nested ? "2012" : "20125", march2011);
    // A file holding the name of its own group folder: the run cannot make
    // that folder and fails the file.
    File(nested ? "2013" : "20137", july2013);
    // Raw photo, its sidecar with another stamp, and a text without a date:
    // the sidecar goes with the photo, the rest by their last write.
    File("IMG_1.CR2", march2011);
    File("IMG_1.xmp", may2012);
    File("notes.txt", may2012);
    File("Trip/x.jpg", may2012);
    File("Trip/deep/y.jpg", march2011);
    Folder("Trip", may2012);
    // Two subfolders that the joined layout gives the same name, 201112X.
    File("2X/p.jpg", january2011);
    Folder("2X", january2011);
    File("X/q.jpg", december2011);
    Folder("X", december2011);
    // Made in the run's own second: left alone. The file system's clock is
    // coarser than the system's, so the run starts in the second of the
    // file's birth, well after the others were made.
    WaitPastThisSecond();
    struct timespec margin {
        0, 100'000'000
    };
    ::nanosleep(&margin, nullptr);
    File("new.jpg", march2011);
    struct statx born {};
    ASSERT_EQ(::statx(AT_FDCWD, (m_root + "/new.jpg").c_str(), 0, STATX_BTIME, &born), 0);
    if ((born.stx_mask & STATX_BTIME) == 0) {
        GTEST_SKIP() << "this file system records no birth time";
    }
    const std::int64_t runStart = born.stx_btime.tv_sec;

    SortSettings settings;
    settings.inputPath = m_root;
    settings.timeStampKind = TimeStampKind::DateTaken;
    settings.depth = FolderDepth::Month;
    settings.layout = layout;
    settings.subfolderMode = mode;
    const SortPlan plan = PlanSort(settings, {runStart});

    RunOptions options;
    options.makeBackup = false;
    options.logPath = m_dir / "log.txt";
    options.journalFolder = m_dir / "runs";
    options.runStartTime = runStart;
    testing::ScriptedAsker asker;
    asker.SetDefaultConflict(ConflictDecision::Skip);
    const RunReport report = RunSort(settings, asker, options);
    ASSERT_EQ(report.ending, RunEnding::Completed);

    const JournaledRun run = ReadRun(report.journalPath, asker.errorCount());
    EXPECT_EQ(WithUnjournaledFailures(plan, PlannedLines(plan)), run.lines);
    // A subfolder meeting a folder of its name is merged into it, which the
    // run counts as placed when nothing inside met a taken name.
    EXPECT_EQ(plan.counts().toPlace + plan.counts().namesTaken, report.placed + report.skipped);
    EXPECT_EQ(plan.counts().failing, report.failed);
    EXPECT_EQ(plan.counts().leftNewer, report.leftNewer);
    std::vector<std::string> planFolders;
    for (std::size_t i = 0; i < plan.groupFolderCount(); ++i) {
        planFolders.emplace_back(plan.groupFolder(i));
    }
    EXPECT_EQ(planFolders, run.foldersMade);
    EXPECT_EQ(run.leftNewer, std::vector<std::string>{"new.jpg"});

    // The cases the tree was made for did happen.
    EXPECT_EQ(plan.counts().failing, 1u);
    EXPECT_GE(plan.counts().namesTaken, 1u);
    EXPECT_EQ(plan.counts().leftGroupFolders, 1u);
    const std::set<std::string> lines(run.lines.begin(), run.lines.end());
    if (mode == SubfolderMode::Move && !nested) {
        EXPECT_TRUE(lines.contains("2X -> 201112X"));
        EXPECT_TRUE(lines.contains("X -> 201112X merged"));
        EXPECT_TRUE(lines.contains("X/q.jpg -> 201112X/q.jpg"));
    }
    if (mode == SubfolderMode::DontMove) {
        EXPECT_EQ(plan.counts().leftSubfolders, 3u);
    }
    EXPECT_TRUE(
        lines.contains(nested ? "IMG_1.xmp -> 2011/3/IMG_1.xmp" : "IMG_1.xmp -> 20113/IMG_1.xmp"));
}

// The plan and the journal of a run that answers every taken name the same
// way, one line per item: "from -> where it went", or what kept it.
std::multiset<std::string> PlannedArrivals(const SortPlan& plan) {
    std::multiset<std::string> lines;
    for (std::size_t i = 0; i < plan.moveCount(); ++i) {
        const PlannedMove move = plan.move(i);
        std::string line = std::string(move.from) + " -> " + std::string(move.to);
        if (move.nameTaken) {
            line += " taken";
        } else if (move.arrival == Arrival::Merge) {
            line += " merged";
        } else if (move.arrival == Arrival::Replaces) {
            line += " replaced";
        }
        lines.insert(line);
    }
    return lines;
}

std::multiset<std::string> JournaledArrivals(const std::string& journalPath) {
    journal::JournalContents contents;
    EXPECT_FALSE(journal::ReadJournal(journalPath, contents));
    std::map<std::uint64_t, journal::Intent> intents;
    std::multiset<std::string> lines;
    for (const journal::Record& record : contents.records) {
        if (const auto* intent = std::get_if<journal::Intent>(&record)) {
            intents[intent->seq] = *intent;
        } else if (const auto* outcome = std::get_if<journal::Outcome>(&record)) {
            const journal::Intent& begun = intents.at(outcome->seq);
            switch (outcome->result) {
                case journal::Result::Placed:
                    lines.insert(begun.from + " -> " + outcome->at);
                    break;
                case journal::Result::Replaced:
                    lines.insert(begun.from + " -> " + outcome->at + " replaced");
                    break;
                case journal::Result::Merged:
                    lines.insert(begun.from + " -> " + begun.to + " merged");
                    break;
                case journal::Result::Skipped:
                    lines.insert(begun.from + " -> " + begun.to + " taken");
                    break;
                default:
                    lines.insert(begun.from + " -> " + begun.to + " failed");
                    break;
            }
        }
    }
    return lines;
}

class PlanConflictTest : public ::testing::TestWithParam<ConflictDecision>,
                         protected PhotosFolder {};

// A subfolder meeting a folder of its name is planned as the merge the run
// makes, with each item it carries in and each name it finds taken inside;
// with the answer to taken names given, the plan shows what it does, Keep
// both's numbering included: the plan is the run.
TEST_P(PlanConflictTest, TakenNamesAndMergesArePlannedAsTheRunAnswersThem) {
    const ConflictDecision answer = GetParam();
    const std::int64_t in2011 = LocalSeconds(2011, 3, 14);
    const std::int64_t in2012 = LocalSeconds(2012, 5, 1);
    File("notes.txt", in2011);
    File("2011/notes.txt", in2011);
    File("2011/notes (2).txt", in2011);
    File("notes (2).txt", in2012);
    File("2012/notes (2).txt", in2012);
    File("Album", in2011);  // a file meeting a folder: never replaced
    File("2011/Album/a.jpg", in2011);
    File("Trip/x.jpg", in2011);
    File("Trip/y.jpg", in2011);
    File("Trip/sub/z.jpg", in2011);
    File("Trip/sub/w.jpg", in2011);
    Folder("Trip/sub", in2011);
    Folder("Trip", in2011);
    File("2011/Trip/x.jpg", in2011);
    File("2011/Trip/sub/w.jpg", in2011);

    SortSettings settings;
    settings.inputPath = m_root;
    settings.depth = FolderDepth::Year;
    settings.subfolderMode = SubfolderMode::Move;
    PlanOptions planOptions;
    planOptions.runStartTime = Now() + 1000;
    planOptions.onConflict = answer;
    const SortPlan plan = PlanSort(settings, planOptions);

    RunOptions options;
    options.makeBackup = false;
    options.logPath = m_dir / "log.txt";
    options.journalFolder = m_dir / "runs";
    options.runStartTime = *planOptions.runStartTime;
    testing::ScriptedAsker asker;
    asker.SetDefaultConflict(answer);
    const RunReport report = RunSort(settings, asker, options);
    ASSERT_EQ(report.ending, RunEnding::Completed);

    const std::multiset<std::string> planned = PlannedArrivals(plan);
    EXPECT_EQ(planned, JournaledArrivals(report.journalPath));
    EXPECT_EQ(plan.counts().toPlace, report.placed);
    EXPECT_EQ(plan.counts().namesTaken, report.skipped);
    EXPECT_TRUE(planned.contains("Trip -> 2011/Trip merged"));
    EXPECT_TRUE(planned.contains("Trip/y.jpg -> 2011/Trip/y.jpg"));
    EXPECT_TRUE(planned.contains("Trip/sub -> 2011/Trip/sub merged"));
    EXPECT_TRUE(planned.contains("Trip/sub/z.jpg -> 2011/Trip/sub/z.jpg"));
    switch (answer) {
        case ConflictDecision::KeepBoth:
            EXPECT_TRUE(planned.contains("notes.txt -> 2011/notes (3).txt"));
            EXPECT_TRUE(planned.contains("Album -> 2011/Album (2)"));
            EXPECT_TRUE(planned.contains("Trip/x.jpg -> 2011/Trip/x (2).jpg"));
            break;
        case ConflictDecision::Replace:
            EXPECT_TRUE(planned.contains("notes.txt -> 2011/notes.txt replaced"));
            EXPECT_TRUE(planned.contains("Album -> 2011/Album taken"));
            EXPECT_TRUE(planned.contains("Trip/x.jpg -> 2011/Trip/x.jpg replaced"));
            break;
        default:
            EXPECT_TRUE(planned.contains("notes.txt -> 2011/notes.txt taken"));
            EXPECT_TRUE(planned.contains("Trip/x.jpg -> 2011/Trip/x.jpg taken"));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryAnswer, PlanConflictTest,
                         ::testing::Values(ConflictDecision::Skip, ConflictDecision::Replace,
                                           ConflictDecision::KeepBoth),
                         [](const ::testing::TestParamInfo<ConflictDecision>& param) {
                             switch (param.param) {
                                 case ConflictDecision::Replace:
                                     return std::string("Replace");
                                 case ConflictDecision::KeepBoth:
                                     return std::string("KeepBoth");
                                 default:
                                     return std::string("Skip");
                             }
                         });

INSTANTIATE_TEST_SUITE_P(
    EveryModeAndLayout, PlanSortTest,
    ::testing::Combine(::testing::Values(SubfolderMode::Move, SubfolderMode::DontMove,
                                         SubfolderMode::Recursive),
                       ::testing::Values(FolderLayout::MultipleLevel, FolderLayout::SingleLevel)));

// The times of each path, to the nanosecond, read without reading a folder
// (which would move the folder's access time itself).
std::vector<std::string> TimesOf(const std::vector<std::string>& paths) {
    std::vector<std::string> times;
    for (const std::string& path : paths) {
        const struct stat status = testing::LStat(path);
        times.push_back(
            path + " " + std::to_string(status.st_atim.tv_sec) + "." +
            std::to_string(status.st_atim.tv_nsec) + " " + std::to_string(status.st_mtim.tv_sec) +
            "." + std::to_string(status.st_mtim.tv_nsec) + " " +
            std::to_string(status.st_ctim.tv_sec) + "." + std::to_string(status.st_ctim.tv_nsec));
    }
    return times;
}

TEST(PlanSortChangesNothingTest, TreeAndTimesStayAsTheyWere) {
    testing::TempDir dir;
    const std::string root = dir / "Photos";
    const std::int64_t march2011 = LocalSeconds(2011, 3, 14);
    testing::PhotoDates dates;
    dates.dateTimeOriginal = "2010:07:04 10:00:00";
    testing::MakePhoto(root + "/photo.jpg", testing::PhotoFormat::Jpeg, dates);
    testing::WriteFile(root + "/photo.xmp", "sidecar");
    testing::WriteFile(root + "/Trip/inner.jpg", "not really a photo");
    testing::WriteFile(root + "/2010/old.jpg", "an earlier sort's");
    const std::vector<std::string> paths{root + "/photo.jpg",
                                         root + "/photo.xmp",
                                         root + "/Trip/inner.jpg",
                                         root + "/2010/old.jpg",
                                         root + "/Trip",
                                         root + "/2010",
                                         root};
    const std::vector<std::string> tree = testing::ListTree(root);
    // Access times older than the last write: a read would move them even
    // under relatime.
    for (const std::string& path : paths) {
        testing::SetTimes(path, march2011, march2011 - 86400);
    }
    const auto before = TimesOf(paths);

    for (const SubfolderMode mode :
         {SubfolderMode::Move, SubfolderMode::DontMove, SubfolderMode::Recursive}) {
        SortSettings settings;
        settings.inputPath = root;
        settings.timeStampKind = TimeStampKind::DateTaken;
        settings.subfolderMode = mode;
        // Well after the files were made: none is newer than the run.
        const SortPlan plan = PlanSort(settings, {Now() + 1000});
        EXPECT_GE(plan.moveCount(), 2u);
    }
    EXPECT_EQ(TimesOf(paths), before);
    EXPECT_EQ(testing::ListTree(root), tree);
}

TEST(PlanSortStopTest, AStopRequestEndsPlanningThereAndTheProgressCountsEveryEntry) {
    testing::TempDir dir;
    const std::string root = dir / "Photos";
    constexpr int kFiles = 12;
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = root + "/f" + std::to_string(i) + ".jpg";
        testing::WriteFile(path, "x");
        testing::SetTimes(path, LocalSeconds(2011, 3, 14));
    }
    SortSettings settings;
    settings.inputPath = root;

    std::vector<std::uint64_t> reported;
    PlanOptions whole{.runStartTime = Now() + 1000};
    whole.progressInterval = std::chrono::milliseconds(0);
    whole.progress = [&reported](std::uint64_t lookedAt) { reported.push_back(lookedAt); };
    const SortPlan complete = PlanSort(settings, whole);
    EXPECT_FALSE(complete.stopped());
    EXPECT_EQ(complete.moveCount(), std::size_t{kFiles});
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.front(), 0u);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.back(), std::uint64_t{kFiles});

    int asked = 0;
    PlanOptions stopping{.runStartTime = Now() + 1000};
    stopping.stopRequested = [&asked] { return ++asked > 5; };
    const SortPlan partial = PlanSort(settings, stopping);
    EXPECT_TRUE(partial.stopped());
    EXPECT_EQ(partial.moveCount(), 5u);
    EXPECT_EQ(partial.counts().toPlace, 5u);
    // Nothing is asked once the stop is known.
    EXPECT_EQ(asked, 6);
}

}  // namespace
}  // namespace norvane
