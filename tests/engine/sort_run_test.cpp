/*
 * Runs RunSort over small folders on disk and compares the tree, the report, the log lines and the
 * journal with exact expectations. The fixture holds settings, options and a scripted asker as
 * members; a test lays out its files, adjusts these members and then calls Run, which passes them
 * on. Errors are brought about through fault plans and a swap hook in the sys layer, unmovable
 * items, real mounts or files in the way. The sys layer's plans live outside the fixture, so they
 * are cleared after each test. Tests that need root or a certain file system skip themselves where
 * it is lacking.
 */
#include "engine/sort/sort_run.h"
#include "engine/journal/journal_reader.h"

#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/sort/run_context.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"
#include "tests/engine/dated_journals.h"
#include "tests/engine/sort_test_support.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/support/open_file_limit.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unmovable.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::LocalSeconds;
using testing::LogLines;
using testing::LStat;
using testing::MakeFolders;
using testing::ReadFile;
using testing::ScriptedAsker;
using testing::SetTimes;
using testing::TempDir;
using testing::Unmovable;
using testing::WriteFile;

using Lines = std::vector<std::string>;
using Tree = std::vector<std::string>;

// The run reads the fine clock; time() reads a coarse one that may still
// show the second before.
std::int64_t Now() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec);
}

// access() follows links, so a link that leads nowhere counts as missing here.
bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// The tree with each file's contents after its name: "a.jpg=a.jpg".
std::vector<std::string> TreeWithContents(const std::string& root) {
    // ListTree ends folder names with '/', and those are left as they are. The right side of += is
    // evaluated first, so the path that is read still has the bare name.
    std::vector<std::string> tree = ListTree(root);
    for (std::string& entry : tree) {
        if (entry.back() != '/') {
            entry += "=" + ReadFile(root + "/" + entry);
        }
    }
    return tree;
}

// A run over the folder "Photos" at depth Day, without backup unless a test
// asks for one, with the run start well after the test made its files.
class SortRunTest : public ::testing::Test {
protected:
    SortRunTest() {
        MakeFolders(m_root);
        m_settings.inputPath = m_root;
        m_settings.depth = FolderDepth::Day;
        m_options.makeBackup = false;
        m_options.logPath = m_logPath;
        m_options.journalFolder = m_journalDir / "runs";
        // Made beforehand, so the tests' counts of mkdir calls are the run's own.
        MakeFolders(m_options.journalFolder);
        // SetTimes does not change when a file was born, and the test's files are born now. A
        // start 1000 seconds ahead keeps them clearly older than the run; otherwise they could be
        // left alone as newer.
        m_options.runStartTime = Now() + 1000;
    }
    // The plan is not part of the fixture, so one that a test leaves armed would go on to hit the
    // next test's calls.
    ~SortRunTest() override { sys::SetFaultPlan(std::nullopt); }

    RunReport Run() { return RunSort(m_settings, m_asker, m_options); }

    // Each file holds its own first relative path, so after a move its contents still tell which
    // file it was.
    void MakeFile(const std::string& relative, std::int64_t modified) {
        WriteFile(m_root + "/" + relative, relative);
        SetTimes(m_root + "/" + relative, modified);
    }

    // a.jpg and b.txt, and a subfolder Trip (with c.jpg and an empty folder)
    // whose own stamp is that of a.jpg.
    void MakeSmallTree() {
        MakeFile("a.jpg", LocalSeconds(2011, 3, 14, 9, 5, 7));
        MakeFile("b.txt", LocalSeconds(2012, 7, 1));
        MakeFile("Trip/c.jpg", LocalSeconds(2010, 1, 5));
        MakeFolders(m_root + "/Trip/empty");
        // Set last, because adding c.jpg and the empty folder changes the last write of Trip
        // itself.
        SetTimes(m_root + "/Trip", LocalSeconds(2011, 3, 14));
    }

    Lines Logged() const { return LogLines(m_logPath); }

    TempDir m_dir;
    TempDir m_journalDir;  // apart, so that trees of m_dir are the run's alone
    // This member and m_logPath are built from m_dir, so they have to stay declared after it.
    std::string m_root = m_dir / "Photos";
    std::string m_logPath = m_dir / "state/log.txt";
    SortSettings m_settings;
    RunOptions m_options;
    ScriptedAsker m_asker;
};

// What earlier runs left does not pile up: a run rotates a large log before
// it opens it and forgets runs older than a year, its folder's newest kept.
TEST_F(SortRunTest, ARunRotatesALargeLogAndForgetsRunsOlderThanAYear) {
    MakeSmallTree();
    // 10 * 1024 * 1024 + 1 = 10,485,761 bytes, one byte more than 10 MiB.
    const std::string earlierLines(10 * 1024 * 1024 + 1, 'x');
    WriteFile(m_logPath, earlierLines);
    const std::string& runs = m_options.journalFolder;
    // The ages 400 and 200 lie on either side of a year's 365 days, so only the first run is due
    // to be forgotten.
    const std::string yearOld = testing::WriteDatedRun(runs, {m_root, 400, true}, 1);
    const std::string newestBefore = testing::WriteDatedRun(runs, {m_root, 200, true}, 2);

    const RunReport report = Run();

    ASSERT_EQ(report.ending, RunEnding::Completed);
    EXPECT_EQ(ReadFile(m_logPath + ".1"), earlierLines);
    const std::string logged = ReadFile(m_logPath);
    EXPECT_FALSE(logged.empty());
    // A stretch of 64 'x' is enough to recognise the earlier log: the whole of it must have gone
    // to ".1" and none of it may stand in the new file.
    EXPECT_EQ(logged.find(earlierLines.substr(0, 64)), std::string::npos) << "only this run's";
    std::vector<std::string> ids;
    for (const journal::RunSummary& run : journal::ListRuns(runs)) {
        ids.push_back(run.id);
    }
    // The list is compared in order: the kept earlier run comes first, then the run just made.
    EXPECT_EQ(ids, (std::vector<std::string>{newestBefore, report.runId}));
    // Two equal ids would let the check above pass without showing which run was forgotten.
    EXPECT_NE(yearOld, newestBefore);
}

// One combination of subfolder mode and layout, with the complete tree, log and count that
// MakeSmallTree must give under it.
struct ModeCase {
    const char* name;
    SubfolderMode mode;
    FolderLayout layout;
    Tree tree;
    // With "R/" standing for the input folder's path and its '/'.
    Lines log;
    // A folder that moves whole counts as one item. Move places Trip, a.jpg and b.txt, which makes
    // 3; DontMove places the two files; Recursive places the two files and c.jpg.
    std::uint64_t placed;
};

// SortRunTest is a plain fixture, so the parameter comes in through WithParamInterface. The tests
// keep the same setup and helpers as the unparameterised ones.
class SortRunModeTest : public SortRunTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SortRunModeTest, SortsTheSmallTreeExactly) {
    const ModeCase& expected = GetParam();
    m_settings.subfolderMode = expected.mode;
    m_settings.layout = expected.layout;
    MakeSmallTree();

    const RunReport report = Run();

    EXPECT_EQ(report.ending, RunEnding::Completed);
    EXPECT_EQ(report.stopReason, StopReason::None);
    EXPECT_EQ(ListTree(m_root), expected.tree);
    Lines log;
    for (std::string line : expected.log) {
        // Search on after each replacement: the temporary root may itself hold "R/".
        for (std::size_t at = line.find("R/"); at != std::string::npos;
             at = line.find("R/", at + m_root.size() + 1)) {
            line.replace(at, 2, m_root + "/");
        }
        log.push_back(line);
    }
    EXPECT_EQ(Logged(), log);
    EXPECT_EQ(report.placed, expected.placed);
    // The counters are unsigned, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(report.skipped + report.failed + report.leftNewer, 0u);
    EXPECT_EQ(report.foldersRemoved, 0u) << "the user's Trip/empty stays";
    EXPECT_EQ(report.folderToOpen, m_root + "/");
    EXPECT_EQ(report.logPath, m_logPath);
}

// The group folders and their contents must be recognised as already sorted under every mode and
// layout. Contents are compared as well as names, so files that changed places would show.
TEST_P(SortRunModeTest, ASecondRunChangesNothing) {
    m_settings.subfolderMode = GetParam().mode;
    m_settings.layout = GetParam().layout;
    MakeSmallTree();
    ASSERT_EQ(Run().placed, GetParam().placed);
    const Tree sorted = TreeWithContents(m_root);
    const std::size_t linesBefore = Logged().size();

    m_settings.inputPath = m_root;
    const RunReport second = Run();

    EXPECT_EQ(second.ending, RunEnding::Completed);
    EXPECT_EQ(second.placed + second.skipped + second.failed + second.foldersRemoved, 0u);
    EXPECT_EQ(TreeWithContents(m_root), sorted);
    // " to  ", with its two spaces, marks a placement line. The second run may still log its walk,
    // but it may not log a placement.
    for (std::size_t i = linesBefore; i < Logged().size(); ++i) {
        EXPECT_EQ(Logged()[i].find(" to  "), std::string::npos) << Logged()[i];
    }
}

const Lines kTopFilesNested = {"R/a.jpg to  R/2011/3/14/a.jpg", "MoveFileToNorvane: R/",
                               "R/b.txt to  R/2012/7/1/b.txt", "MoveFileToNorvane: R/"};
// The joined layout writes the parts without zeros or separators: 2011, 3 and 14 give "2011314",
// and 2012, 7 and 1 give "201271".
const Lines kTopFilesJoined = {"R/a.jpg to  R/2011314/a.jpg", "MoveFileToNorvane: R/",
                               "R/b.txt to  R/201271/b.txt", "MoveFileToNorvane: R/"};
const Tree kTopFilesNestedTree = {"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg",
                                  "2012/", "2012/7/", "2012/7/1/",  "2012/7/1/b.txt"};

// Covers the three modes in both layouts. Under Move, Trip goes by its own stamp of 2011-03-14,
// and c.jpg's date of 2010 plays no part. In the joined layout Trip does not go into a group
// folder but takes the group as a prefix, "2011314Trip". Under Recursive, c.jpg is sorted inside
// Trip by its own date, and the lines for Trip come before those for the top folder's files.
// Expected trees are in byte order, so "Trip" stands before "a.jpg".
INSTANTIATE_TEST_SUITE_P(
    EveryModeAndLayout, SortRunModeTest,
    ::testing::Values(
        ModeCase{"MoveNested",
                 SubfolderMode::Move,
                 FolderLayout::MultipleLevel,
                 {"2011/", "2011/3/", "2011/3/14/", "2011/3/14/Trip/", "2011/3/14/Trip/c.jpg",
                  "2011/3/14/Trip/empty/", "2011/3/14/a.jpg", "2012/", "2012/7/", "2012/7/1/",
                  "2012/7/1/b.txt"},
                 {"R/Trip to  R/2011/3/14/Trip", "R/a.jpg to  R/2011/3/14/a.jpg",
                  "MoveFileToNorvane: R/", "R/b.txt to  R/2012/7/1/b.txt", "MoveFileToNorvane: R/"},
                 3},
        ModeCase{"MoveJoinedGivesTrip2011314Trip",
                 SubfolderMode::Move,
                 FolderLayout::SingleLevel,
                 {"2011314/", "2011314/a.jpg", "2011314Trip/", "2011314Trip/c.jpg",
                  "2011314Trip/empty/", "201271/", "201271/b.txt"},
                 {"R/Trip to  R/2011314Trip", "R/a.jpg to  R/2011314/a.jpg",
                  "MoveFileToNorvane: R/", "R/b.txt to  R/201271/b.txt", "MoveFileToNorvane: R/"},
                 3},
        ModeCase{"DontMoveNested",
                 SubfolderMode::DontMove,
                 FolderLayout::MultipleLevel,
                 {"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg", "2012/", "2012/7/",
                  "2012/7/1/", "2012/7/1/b.txt", "Trip/", "Trip/c.jpg", "Trip/empty/"},
                 kTopFilesNested,
                 2},
        ModeCase{"DontMoveJoined",
                 SubfolderMode::DontMove,
                 FolderLayout::SingleLevel,
                 {"2011314/", "2011314/a.jpg", "201271/", "201271/b.txt", "Trip/", "Trip/c.jpg",
                  "Trip/empty/"},
                 kTopFilesJoined,
                 2},
        ModeCase{"RecursiveNested",
                 SubfolderMode::Recursive,
                 FolderLayout::MultipleLevel,
                 {"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg", "2012/", "2012/7/",
                  "2012/7/1/", "2012/7/1/b.txt", "Trip/", "Trip/2010/", "Trip/2010/1/",
                  "Trip/2010/1/5/", "Trip/2010/1/5/c.jpg", "Trip/empty/"},
                 {"R/Trip/c.jpg to  R/Trip/2010/1/5/c.jpg", "MoveFileToNorvane: R/Trip/",
                  "NorvaneTree: R/Trip/", "NorvaneTree: R/", "R/a.jpg to  R/2011/3/14/a.jpg",
                  "MoveFileToNorvane: R/", "R/b.txt to  R/2012/7/1/b.txt", "MoveFileToNorvane: R/"},
                 3},
        ModeCase{"RecursiveJoined",
                 SubfolderMode::Recursive,
                 FolderLayout::SingleLevel,
                 {"2011314/", "2011314/a.jpg", "201271/", "201271/b.txt", "Trip/", "Trip/201015/",
                  "Trip/201015/c.jpg", "Trip/empty/"},
                 {"R/Trip/c.jpg to  R/Trip/201015/c.jpg", "MoveFileToNorvane: R/Trip/",
                  "NorvaneTree: R/Trip/", "NorvaneTree: R/", "R/a.jpg to  R/2011314/a.jpg",
                  "MoveFileToNorvane: R/", "R/b.txt to  R/201271/b.txt", "MoveFileToNorvane: R/"},
                 3}),
    [](const ::testing::TestParamInfo<ModeCase>& param) { return param.param.name; });

// "1999 Wedding" sorts before "2011", so it has already been put there when the walk reaches
// "2011". That folder's own stamp is today's and would send it into this year's group, with the
// wedding inside it; a count of 1 shows that it stayed.
TEST_F(SortRunTest, ASubfolderPutIntoAnEarlierGroupFolderIsNotMovedAgainWithIt) {
    m_settings.depth = FolderDepth::Year;
    MakeFile("1999 Wedding/w.jpg", LocalSeconds(2011, 6, 4));
    SetTimes(m_root + "/1999 Wedding", LocalSeconds(2011, 6, 4));
    MakeFile("2011/old.jpg", LocalSeconds(2011, 1, 1));
    // An earlier run's group folder that has taken files today.
    SetTimes(m_root + "/2011", Now());

    const RunReport report = Run();

    EXPECT_EQ(report.placed, 1u);
    EXPECT_EQ(ListTree(m_root),
              (Tree{"2011/", "2011/1999 Wedding/", "2011/1999 Wedding/w.jpg", "2011/old.jpg"}));
}

// In the joined layout "-x" of 2011 goes to "2011-x", which is there already
// and carries its group: the merge must leave it carrying it, so that the
// next run does not move it (with what this one merged into it) again.
TEST_F(SortRunTest, AFolderMergedIntoInTheJoinedLayoutStaysWhereItIsInTheNextRun) {
    m_settings.depth = FolderDepth::Year;
    m_settings.layout = FolderLayout::SingleLevel;
    // '-' sorts before '2', so "-x" is handled first, and the year in front of it gives exactly
    // "2011-x". Both folders have files of their own, so the merged tree shows that neither side
    // lost any.
    MakeFile("-x/new.jpg", LocalSeconds(2011, 6, 4));
    SetTimes(m_root + "/-x", LocalSeconds(2011, 6, 4));
    MakeFile("2011-x/old.jpg", LocalSeconds(2011, 1, 1));
    SetTimes(m_root + "/2011-x", LocalSeconds(2011, 1, 1));

    EXPECT_EQ(Run().placed, 1u);
    const Tree merged{"2011-x/", "2011-x/new.jpg", "2011-x/old.jpg"};
    EXPECT_EQ(ListTree(m_root), merged);
    EXPECT_EQ(Run().placed, 0u);
    EXPECT_EQ(ListTree(m_root), merged);
}

// Trip is stamped 2012-07-01 but cannot move, so 2012/7/1 is made for nothing and must go. The
// empty "2011/3" was there before the run and must stay, as must "Keep me empty", which moves
// whole into 2013/2/3 and is, with b.jpg, one of the two items placed.
TEST_F(SortRunTest, TheSweepRemovesTheGroupFoldersMadeForItemsThatStayedAndNothingElse) {
    MakeFile("Trip/c.jpg", LocalSeconds(2010, 1, 5));
    SetTimes(m_root + "/Trip", LocalSeconds(2012, 7, 1));
    MakeFile("b.jpg", LocalSeconds(2013, 2, 3));
    MakeFolders(m_root + "/Keep me empty");
    SetTimes(m_root + "/Keep me empty", LocalSeconds(2013, 2, 3));
    MakeFolders(m_root + "/2011/3");  // an earlier run's, empty now
    // A named object, so that it lasts until the end of the test and Trip stays unmovable for the
    // whole run.
    const Unmovable trip(m_root + "/Trip");
    if (!trip.done()) {
        GTEST_SKIP() << "this file system cannot make a folder unmovable";
    }

    const RunReport report = Run();

    EXPECT_EQ(report.placed, 2u);
    EXPECT_EQ(report.failed, 1u);
    EXPECT_EQ(report.foldersRemoved, 3u) << "2012/7/1/ made for Trip, with its parents";
    EXPECT_EQ(ListTree(m_root),
              (Tree{"2011/", "2011/3/", "2013/", "2013/2/", "2013/2/3/", "2013/2/3/Keep me empty/",
                    "2013/2/3/b.jpg", "Trip/", "Trip/c.jpg"}));
}

TEST_F(SortRunTest, TheGroupFolderMadeForAFileThatStayedIsRemovedWithItsParents) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make a file unmovable in a folder it may write";
    }
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    const Unmovable file(m_root + "/a.jpg");
    if (!file.done()) {
        GTEST_SKIP() << "this file system has no immutable files";
    }

    const RunReport report = Run();

    EXPECT_EQ(report.failed, 1u);
    EXPECT_EQ(report.foldersRemoved, 3u);
    EXPECT_EQ(ListTree(m_root), Tree{"a.jpg"});
    // The journal names exactly the folders the sweep removed, deepest first.
    journal::JournalContents contents;
    // ReadJournal returns an error, so false here means that the journal was read.
    ASSERT_FALSE(journal::ReadJournal(report.journalPath, contents));
    std::vector<std::string> removed;
    for (const journal::Record& record : contents.records) {
        if (const auto* folder = std::get_if<journal::FolderRemoved>(&record)) {
            removed.push_back(folder->path);
        }
    }
    EXPECT_EQ(removed, (std::vector<std::string>{"2011/3/14", "2011/3", "2011"}));
}

TEST_F(SortRunTest, ATimeZoneChangedSinceTheLastRunHoldsForTheNextRun) {
    const char* given = std::getenv("TZ");
    // Copied into a string at once, because the setenv calls below may overwrite or release what
    // getenv points to.
    const std::string before = given != nullptr ? given : "";
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    // Worked out while the zone is UTC, so the instant is 20:00 UTC on the 14th. "JST-9" is POSIX
    // notation for nine hours ahead of UTC, which makes it 05:00 on the 15th. No tzset() follows
    // that second change: the run has to notice the new zone by itself.
    const std::int64_t lateOn14th = LocalSeconds(2011, 3, 14, 20);
    MakeFile("a.jpg", lateOn14th);
    // Changed between runs, as a user who moves to Tokyo does: 05:00 on the 15th.
    ::setenv("TZ", "JST-9", 1);

    const RunReport report = Run();

    // The zone is put back before the checks, so it is restored whether they pass or fail. A
    // variable that was not set before is removed again, since an empty TZ is not the same as
    // none.
    if (given != nullptr) {
        ::setenv("TZ", before.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    EXPECT_EQ(report.placed, 1u);
    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/15/", "2011/3/15/a.jpg"}));
}

TEST_F(SortRunTest, AFileCopiedIntoAGroupFolderOnAnotherFileSystemIsPlacedOnce) {
    // "1.jpg" sorts before "2011", which is another file system: the file
    // arrives there as a new file (a new inode, a new birth time), and the
    // Recursive walk that then enters "2011" must know it by what arrived.
    m_settings.subfolderMode = SubfolderMode::Recursive;
    m_settings.depth = FolderDepth::Year;
    MakeFile("1.jpg", LocalSeconds(2011, 3, 14));
    MakeFolders(m_root + "/2011");
    if (::mount("tmpfs", (m_root + "/2011").c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "mounting a file system needs root";
    }
    m_options.runStartTime = Now() + 2;  // a copy made now is not newer than the run

    const RunReport report = Run();

    // Listed before the unmount, because the file now lives in the tmpfs and disappears with it.
    // The unmount in turn comes before the checks, so the temporary folder can be cleared away
    // whatever they find.
    const Tree tree = ListTree(m_root);
    ::umount2((m_root + "/2011").c_str(), MNT_DETACH);
    EXPECT_EQ(tree, (Tree{"2011/", "2011/1.jpg"}));
    EXPECT_EQ(report.placed, 1u);
    EXPECT_EQ(report.leftNewer, 0u);
}

// Skip and Stop are given for the same failure, the second file creation of the backup. After Skip
// the rest is still copied and the user is asked once whether to go on; after Stop nothing more is
// asked. Both runs share one asker, so its counts add up over the two.
TEST_F(SortRunTest, SkipGoesOnWithTheBackupAndStopEndsTheRun) {
    m_options.makeBackup = true;
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("b.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("c.jpg", LocalSeconds(2011, 3, 14));

    // The copy of b.jpg fails; after Skip the copy goes on, then asks
    // whether to go on without a complete backup (No here).
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Create, 2, EACCES});
    m_asker.QueueError(ErrorDecision::Skip);
    const RunReport skipped = Run();
    EXPECT_EQ(skipped.ending, RunEnding::BackupDeclined);
    EXPECT_FALSE(skipped.backupComplete);
    EXPECT_EQ(m_asker.errorCount(), 1u);
    EXPECT_EQ(m_asker.yesNoCount(), 1u);

    // Stop ends the run: no question, nothing sorted, no half backup.
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Create, 2, EACCES});
    m_asker.QueueError(ErrorDecision::Stop);
    const RunReport stopped = Run();
    EXPECT_EQ(stopped.ending, RunEnding::Stopped);
    EXPECT_EQ(stopped.stopReason, StopReason::StopAnswered);
    EXPECT_EQ(stopped.stopError, std::errc::permission_denied);
    // Still 1, from the first run: the stopped run asked nothing.
    EXPECT_EQ(m_asker.yesNoCount(), 1u);
    // What is opened after the stop is the input folder, as after any run.
    EXPECT_EQ(stopped.folderToOpen, m_root + "/");
    // Listed from the folder above Photos, so a backup left by either run would show. There is no
    // "state" folder either, as neither run got as far as writing a log line.
    EXPECT_EQ(ListTree(m_dir.path()),
              (Tree{"Photos/", "Photos/a.jpg", "Photos/b.jpg", "Photos/c.jpg"}));
}

// The names come from the engine's own naming, so whatever this boot's id
// is, and wherever it sorts, the test judges the same writers.
TEST_F(SortRunTest, PartialCopiesOfWritersThatAreGoneAreRemovedAndCounted) {
    const std::string killedRun = testing::TemporaryNameOfAnEndedWriter();
    ASSERT_FALSE(killedRun.empty());
    const std::string running = transfer::NewTemporaryName();
    const std::string beforeReboot = testing::FromAnEarlierBoot(running);
    const std::string unknownWriter = ".norvane-part-1a2b";  // who made it cannot be told
    MakeFile(killedRun, LocalSeconds(2011, 3, 14));
    MakeFile(beforeReboot + "/Trip/a.jpg", LocalSeconds(2011, 3, 14));
    MakeFile(running, LocalSeconds(2011, 3, 14));
    MakeFile(unknownWriter, LocalSeconds(2011, 3, 14));

    const RunReport report = Run();

    EXPECT_EQ(report.temporariesRemoved, 2u);
    Tree kept{running, unknownWriter};
    std::sort(kept.begin(), kept.end());
    // Both are dated 2011 and yet lie where they were, so a partial copy is not sorted into a
    // group either.
    EXPECT_EQ(ListTree(m_root), kept);
}

// Copying reads the files, and reading can move their access times, which are the very clock this
// run sorts by. The last write is 2020 throughout, so sorting by the wrong stamp would show as a
// 2020 folder.
TEST_F(SortRunTest, ABackupIsMadeBesideTheFolderAndTheOldAccessTimesStillCount) {
    m_options.makeBackup = true;
    m_settings.timeStampKind = TimeStampKind::LastAccessed;
    WriteFile(m_root + "/a.jpg", "A");
    WriteFile(m_root + "/Trip/c.jpg", "C");
    SetTimes(m_root + "/a.jpg", LocalSeconds(2020, 1, 1), LocalSeconds(2011, 3, 14));
    SetTimes(m_root + "/Trip/c.jpg", LocalSeconds(2020, 1, 1), LocalSeconds(2010, 1, 5));
    // Trip is moved whole and goes by its own access time of 2009-08-07, not by that of c.jpg.
    SetTimes(m_root + "/Trip", LocalSeconds(2020, 1, 1), LocalSeconds(2009, 8, 7));

    const RunReport report = Run();

    // The word is added straight to the input path, so ".../Photos" gives ".../Photosbackup",
    // beside the folder and not in it.
    EXPECT_EQ(report.backupPath, m_root + "backup");
    EXPECT_TRUE(report.backupComplete);
    EXPECT_TRUE(m_asker.yesNoQuestions().empty());
    EXPECT_EQ(ListTree(m_root + "backup"), (Tree{"Trip/", "Trip/c.jpg", "a.jpg"}));
    // The copy carries the original's access time as well, not the time at which it was made.
    EXPECT_EQ(LStat(m_root + "backup/a.jpg").st_atime, LocalSeconds(2011, 3, 14));
    EXPECT_EQ(ListTree(m_root),
              (Tree{"2009/", "2009/8/", "2009/8/7/", "2009/8/7/Trip/", "2009/8/7/Trip/c.jpg",
                    "2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg"}));
    EXPECT_EQ(ReadFile(m_root + "/2011/3/14/a.jpg"), "A");
}

// "Photosbackup" is taken by a file and "Photosbackup (2)" by a link, so the count goes on to
// "(3)". What holds the first name must come through unchanged.
TEST_F(SortRunTest, ABackupBesideAFileWithItsNameTakesTheNextFreeNameAndAsksNothing) {
    m_options.makeBackup = true;
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    WriteFile(m_root + "backup", "someone else's file");
    // Taken by a link that leads nowhere: a name is taken however it is.
    ASSERT_EQ(::symlink("nowhere", (m_root + "backup (2)").c_str()), 0);

    const RunReport report = Run();

    EXPECT_TRUE(report.backupComplete);
    EXPECT_EQ(report.backupPath, m_root + "backup (3)");
    EXPECT_EQ(ReadFile(m_root + "backup (3)/a.jpg"), "a.jpg");
    EXPECT_EQ(ReadFile(m_root + "backup"), "someone else's file");
    EXPECT_EQ(m_asker.conflictCount(), 0U);
    EXPECT_TRUE(m_asker.yesNoQuestions().empty());
}

// The second backup must hold the folder as the first run left it, with b.jpg added, and the first
// backup must not be touched or merged into.
TEST_F(SortRunTest, EachRunsBackupIsTheFolderAsItWasBeforeThatRun) {
    m_options.makeBackup = true;
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("Trip/c.jpg", LocalSeconds(2010, 1, 5));

    const RunReport first = Run();
    ASSERT_EQ(first.backupPath, m_root + "backup");
    const Tree sortedOnce = ListTree(m_root);
    MakeFile("b.jpg", LocalSeconds(2012, 7, 1));
    const Tree beforeSecond = ListTree(m_root);

    const RunReport second = Run();

    EXPECT_EQ(second.ending, RunEnding::Completed);
    EXPECT_TRUE(second.backupComplete);
    EXPECT_EQ(second.backupPath, m_root + "backup (2)");
    EXPECT_EQ(ListTree(m_root + "backup"), (Tree{"Trip/", "Trip/c.jpg", "a.jpg"}));
    EXPECT_EQ(ListTree(m_root + "backup (2)"), beforeSecond);
    // Guards the test itself: if b.jpg had not changed the tree, a copy of the older state would
    // pass as well.
    EXPECT_NE(beforeSecond, sortedOnce);
    EXPECT_EQ(m_asker.conflictCount(), 0U);
    EXPECT_TRUE(m_asker.yesNoQuestions().empty());
}

// The backup takes its name from the link, "Pictures", but must be a real folder. LStat does not
// follow links, so a backup that was only a copied link would fail here. The sorting still happens
// in the folder that the link leads to.
TEST_F(SortRunTest, TheBackupOfAFolderGivenAsALinkIsACopyOfTheFolder) {
    m_options.makeBackup = true;
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    m_settings.inputPath = m_dir / "Pictures";
    ASSERT_EQ(::symlink(m_root.c_str(), m_settings.inputPath.c_str()), 0);

    const RunReport report = Run();

    EXPECT_TRUE(report.backupComplete);
    EXPECT_TRUE(S_ISDIR(LStat(m_dir / "Picturesbackup").st_mode));
    EXPECT_EQ(ReadFile(m_dir / "Picturesbackup/a.jpg"), "a.jpg");
    EXPECT_EQ(ReadFile(m_root + "/2011/3/14/a.jpg"), "a.jpg");
}

TEST_F(SortRunTest, AnEarlierGroupFolderThatTakesFilesStaysWhereTheirLinesSay) {
    m_settings.depth = FolderDepth::Year;
    const std::int64_t in2011 = LocalSeconds(2011, 3, 14);
    MakeFile("2011/old.jpg", in2011);
    MakeFile("0.jpg", in2011);
    MakeFile("a.jpg", in2011);
    // Set after the files are written, because creating old.jpg in "2011" changes that folder's
    // last write.
    SetTimes(m_root + "/2011", in2011);

    const RunReport report = Run();

    // 0.jpg goes into the earlier "2011", whose own stamp is then today's; the
    // walk reaches "2011" after it, but a folder that took this run's files is
    // this run's group folder and does not move into this year's group.
    EXPECT_EQ(report.failed, 0u);
    EXPECT_EQ(report.placed, 2u);
    const std::string r = m_root + "/";
    const Lines lines = Logged();
    // Each file gives two lines, its placement and a "MoveFileToNorvane" line, so the placements
    // are at 0 and 2.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], r + "0.jpg to  " + r + "2011/0.jpg");
    EXPECT_EQ(lines[2], r + "a.jpg to  " + r + "2011/a.jpg");
    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/0.jpg", "2011/a.jpg", "2011/old.jpg"}));
}

// The backup cannot be made and the scripted asker answers No by default, so the run ends before
// the sort: the tree is unchanged and the log file is not even created.
TEST_F(SortRunTest, ADeclinedBackupChangesNothingAndWritesNoLine) {
    m_options.makeBackup = true;
    // With the trailing '/' the backup would go inside the folder itself.
    m_settings.inputPath = m_root + "/";
    MakeSmallTree();
    const Tree before = ListTree(m_root);

    const RunReport report = Run();

    EXPECT_EQ(report.ending, RunEnding::BackupDeclined);
    // Refused before anything was copied: no backup to name.
    EXPECT_EQ(report.backupPath, "");
    EXPECT_FALSE(Exists(m_root + "/backup"));
    EXPECT_FALSE(report.backupComplete);
    ASSERT_EQ(m_asker.yesNoQuestions().size(), 1u);
    EXPECT_EQ(m_asker.yesNoQuestions()[0].text, "Continue Without Backup?");
    EXPECT_EQ(m_asker.yesNoQuestions()[0].caption,
              "We strongly recommended you backup before start!");
    // The question must offer No as its default, so that confirming without reading does not sort
    // a folder that has no backup.
    EXPECT_FALSE(m_asker.yesNoQuestions()[0].defaultYes);
    EXPECT_EQ(ListTree(m_root), before);
    EXPECT_FALSE(Exists(m_logPath));
    EXPECT_EQ(report.placed + report.foldersRemoved, 0u);
}

// The same refused backup as above, this time answered Yes: the report still says that the backup
// is not complete, but the run sorts and ends as Completed.
TEST_F(SortRunTest, AFailedBackupAnsweredYesSortsAsUsual) {
    m_options.makeBackup = true;
    m_asker.SetDefaultYesNo(true);
    m_settings.inputPath = m_root + "/";
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));

    const RunReport report = Run();

    EXPECT_EQ(report.ending, RunEnding::Completed);
    EXPECT_FALSE(report.backupComplete);
    EXPECT_EQ(m_asker.yesNoQuestions().size(), 1u);
    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg"}));
    EXPECT_EQ(report.folderToOpen, m_root + "/");
}

TEST_F(SortRunTest, ALogThatCannotBeOpenedStopsTheRunBeforeAnyMove) {
    // /dev/full can be opened, but every write to it fails with ENOSPC, so the failure comes with
    // the first line and not before it.
    m_options.logPath = "/dev/full";
    m_settings.subfolderMode = SubfolderMode::DontMove;
    MakeSmallTree();
    const Tree before = ListTree(m_root);

    const RunReport report = Run();

    EXPECT_EQ(report.ending, RunEnding::Stopped);
    EXPECT_EQ(report.stopReason, StopReason::LogFailure);
    EXPECT_EQ(report.logError, std::errc::no_space_on_device);
    EXPECT_EQ(report.logPath, "/dev/full");
    EXPECT_EQ(report.placed, 0u);
    // a.jpg's group folder, made before its line failed, is taken away
    // again; the user's own empty Trip/empty stays.
    EXPECT_EQ(report.foldersRemoved, 3u);
    EXPECT_EQ(ListTree(m_root), before);
}

TEST_F(SortRunTest, ALogThatFailsAfterItsFirstLineIsReportedAsTheRunsEnd) {
    m_settings.subfolderMode = SubfolderMode::DontMove;
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("b.jpg", LocalSeconds(2011, 3, 14));
    // The log's first write is a.jpg's line, its second all the lines held
    // back since, at the end.
    sys::SetFaultPlanOnFile(sys::FaultPlan{sys::Op::Write, 2, ENOSPC}, m_logPath);

    const RunReport report = Run();

    EXPECT_EQ(report.ending, RunEnding::Stopped);
    EXPECT_EQ(report.stopReason, StopReason::LogFailure);
    EXPECT_EQ(report.logError, std::errc::no_space_on_device);
    // Both files are already in place when the held-back lines fail to be written, so the report
    // counts two while the log names only a.jpg.
    EXPECT_EQ(report.placed, 2u);
    EXPECT_EQ(ListTree(m_root),
              (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg", "2011/3/14/b.jpg"}));
    const std::string r = m_root + "/";
    EXPECT_EQ(Logged(), (Lines{r + "a.jpg to  " + r + "2011/3/14/a.jpg"}));
}

// Three files give six lines but only two writes. A failure of the log is therefore found at the
// first item or at the end of the run, not in between.
TEST_F(SortRunTest, TheLogIsWrittenAtItsFirstLineAndAtTheEnd) {
    m_settings.subfolderMode = SubfolderMode::DontMove;
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("b.jpg", LocalSeconds(2012, 7, 1));
    MakeFile("c.jpg", LocalSeconds(2013, 1, 2));
    // Counts the log's writes; no write is failed.
    sys::SetFaultPlanOnFile(sys::FaultPlan{sys::Op::Write, 1000, EIO}, m_logPath);

    const RunReport report = Run();

    EXPECT_EQ(report.ending, RunEnding::Completed);
    // a.jpg's line, then the other lines at the end.
    EXPECT_EQ(sys::FileCallCount(sys::Op::Write), 2u);
    journal::JournalContents journal;
    ASSERT_FALSE(journal::ReadJournal(report.journalPath, journal));
    // The journal must be whole even so: its last record is complete, and it is the one that ends
    // the run.
    EXPECT_FALSE(journal.tornTail);
    EXPECT_TRUE(std::holds_alternative<journal::RunEnd>(journal.records.back()));
    const std::string r = m_root + "/";
    EXPECT_EQ(Logged(),
              (Lines{r + "a.jpg to  " + r + "2011/3/14/a.jpg", "MoveFileToNorvane: " + r,
                     r + "b.jpg to  " + r + "2012/7/1/b.jpg", "MoveFileToNorvane: " + r,
                     r + "c.jpg to  " + r + "2013/1/2/c.jpg", "MoveFileToNorvane: " + r}));
}

TEST_F(SortRunTest, TheJournalIsWrittenAFewTimesARunNotOnceAnItem) {
    // Where a reservation holds for a mapping, records are copied into it;
    // elsewhere each intent is a write of its own, by design.
    struct statfs fileSystem {};
    ASSERT_EQ(::statfs(m_journalDir.path().c_str(), &fileSystem), 0);
    const auto type = static_cast<unsigned long>(fileSystem.f_type);
    if (type != EXT4_SUPER_MAGIC && type != XFS_SUPER_MAGIC && type != TMPFS_MAGIC) {
        GTEST_SKIP() << "the journal is mapped only on ext2/3/4, XFS and tmpfs";
    }
    m_settings.subfolderMode = SubfolderMode::DontMove;
    constexpr int kFiles = 40;
    for (int i = 0; i < kFiles; ++i) {
        MakeFile(std::to_string(i) + ".jpg", LocalSeconds(2011, 3, 14));
    }
    // The limit of 1000 is not meant to be reached: the plan is there to count the log's own
    // writes, which are taken off the total below.
    sys::SetFaultPlanOnFile(sys::FaultPlan{sys::Op::Write, 1000, EIO}, m_logPath);

    const RunReport report = Run();

    ASSERT_EQ(report.ending, RunEnding::Completed);
    ASSERT_EQ(report.placed, static_cast<std::uint64_t>(kFiles));
    journal::JournalContents journal;
    ASSERT_FALSE(journal::ReadJournal(report.journalPath, journal));
    EXPECT_TRUE(std::holds_alternative<journal::RunEnd>(journal.records.back()));
    // Nothing but the log and the journal is written in this run.
    const std::uint64_t journalWrites =
        sys::CallCount(sys::Op::Write) - sys::FileCallCount(sys::Op::Write);
    // For 40 files the bound is 10 writes. One write for each intent would come to 40 by itself.
    EXPECT_LT(journalWrites, static_cast<std::uint64_t>(kFiles) / 4);
}

// The sweep must try only the folders whose item stayed behind. Trying the others would not remove
// them, as they hold files, but it would cost calls, so the test counts the rmdir calls and not
// just the result.
TEST_F(SortRunTest, TheSweepLeavesAloneTheGroupFoldersThatTookAnItem) {
    m_settings.subfolderMode = SubfolderMode::DontMove;
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("b.jpg", LocalSeconds(2011, 3, 15));
    // c.jpg's group folder is made, but c.jpg cannot leave its folder.
    MakeFile("c.jpg", LocalSeconds(2012, 7, 1));
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make a file unmovable in a folder it may write";
    }
    // Made after all the files are written, and kept until the end of the test, so c.jpg is fixed
    // in place during the run.
    const Unmovable file(m_root + "/c.jpg");
    if (!file.done()) {
        GTEST_SKIP() << "this file system has no immutable files";
    }
    sys::SetFaultPlan(std::nullopt);  // counts from here

    const RunReport report = Run();

    EXPECT_EQ(report.placed, 2u);
    EXPECT_EQ(report.foldersRemoved, 3u);
    // Only 2012/7/1/, 2012/7/ and 2012/ were tried.
    EXPECT_EQ(sys::CallCount(sys::Op::Rmdir), 3u);
    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg",
                                      "2011/3/15/", "2011/3/15/b.jpg", "c.jpg"}));
}

TEST_F(SortRunTest, ARunWithFewDescriptorsToSparePlacesEveryFile) {
    // Three subfolders of 40 files, each of another day in another year:
    // far more group folders than the process may have open at once.
    m_settings.subfolderMode = SubfolderMode::Recursive;
    for (const std::string trip : {"Trip A", "Trip B", "Trip C"}) {
        for (int i = 0; i < 40; ++i) {
            // For i = 39 this is 1960 + 39 = 1999, month 1 + 39 % 12 = 4 and day 1 + 39 % 28 = 12,
            // the path checked at the end. Staying at 28 or below keeps every day valid in every
            // month. The years before 1970 give negative times, which have to sort as well.
            MakeFile(trip + "/" + std::to_string(i) + ".jpg",
                     LocalSeconds(1960 + i, 1 + i % 12, 1 + i % 28));
        }
    }

    RunReport report;
    {
        // The limit holds for this block only, so that the checks and the cleaning up have their
        // descriptors back.
        testing::ScopedOpenFileLimit limit(48);
        report = Run();
    }

    EXPECT_EQ(report.ending, RunEnding::Completed);
    EXPECT_EQ(report.placed, 120u);
    EXPECT_EQ(report.failed, 0u);
    EXPECT_TRUE(Exists(m_root + "/Trip C/1999/4/12/39.jpg"));
}

TEST_F(SortRunTest, AJournalWriteThatFailsStopsTheRunBeforeTheItemMoves) {
    m_settings.subfolderMode = SubfolderMode::DontMove;
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("b.jpg", LocalSeconds(2011, 3, 14));
    // A file system that cannot reserve space: a write a record. After
    // a.jpg, the next write is b.jpg's intent (its log line is held back).
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Write, 1, EOPNOTSUPP});
    // The first progress report comes after a.jpg is placed, and the new plan counts afresh from
    // there, so its first write is the next record.
    m_asker.OnProgress([](const ProgressReport&) {
        sys::SetFaultPlan(sys::FaultPlan{sys::Op::Write, 1, ENOSPC});
    });

    const RunReport report = Run();

    EXPECT_EQ(report.ending, RunEnding::Stopped);
    EXPECT_EQ(report.stopReason, StopReason::JournalFailure);
    EXPECT_EQ(report.journalError, std::errc::no_space_on_device);
    EXPECT_EQ(report.placed, 1u);
    EXPECT_EQ(ListTree(m_root),
              (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg", "b.jpg"}));
    const std::string r = m_root + "/";
    EXPECT_EQ(Logged(), (Lines{r + "a.jpg to  " + r + "2011/3/14/a.jpg", "MoveFileToNorvane: " + r,
                               "MoveFileToNorvane: " + r}))
        << "no placement line for b.jpg";
}

TEST_F(SortRunTest, ARunWhoseJournalCannotBeginMovesNothing) {
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    WriteFile(m_dir / "not-a-folder", "");
    // The fault is set up by a function and not beforehand, because it has to be armed right
    // before the run of its own case.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::errc error;
    };
    const std::vector<Case> cases{
        {"its folder is a file", [this] { m_options.journalFolder = m_dir / "not-a-folder/runs"; },
         std::errc::not_a_directory},
        // The first write of a run reserves the journal's first space.
        {"no space can be reserved",
         [] {
             sys::SetFaultPlan(sys::FaultPlan{sys::Op::Write, 1, ENOSPC});
         },
         std::errc::no_space_on_device},
    };
    for (const Case& c : cases) {
        c.arrange();

        const RunReport report = Run();

        EXPECT_EQ(report.ending, RunEnding::Stopped) << c.what;
        EXPECT_EQ(report.stopReason, StopReason::JournalFailure) << c.what;
        EXPECT_EQ(report.journalError, c.error) << c.what;
        EXPECT_EQ(ListTree(m_root), (Tree{"a.jpg"})) << c.what;
        EXPECT_TRUE(Logged().empty()) << c.what;
        // Undoes whichever arrangement was made, so that the second case fails for its own reason
        // and not for the first one's.
        m_options.journalFolder = m_journalDir / "runs";
        sys::SetFaultPlan(std::nullopt);
    }
}

// The request arrives while the run is going on, and a.jpg is finished with both its log lines.
// Neither b.jpg nor the folder "empty" is touched after it.
TEST_F(SortRunTest, AStopRequestEndsTheRunAfterTheCurrentItem) {
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("b.jpg", LocalSeconds(2011, 3, 14));
    MakeFolders(m_root + "/empty");
    // The first progress report comes right after a.jpg.
    m_asker.OnProgress([this](const ProgressReport&) { m_asker.Cancel(); });

    const RunReport report = Run();

    EXPECT_EQ(report.ending, RunEnding::Stopped);
    EXPECT_EQ(report.stopReason, StopReason::Cancelled);
    EXPECT_EQ(report.placed, 1u);
    // The only group folders made hold a.jpg, and "empty" belongs to the user, so there is nothing
    // to sweep.
    EXPECT_EQ(report.foldersRemoved, 0u);
    EXPECT_EQ(ListTree(m_root),
              (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg", "b.jpg", "empty/"}));
    EXPECT_EQ(Logged().size(), 2u);
    EXPECT_EQ(report.folderToOpen, m_root + "/");
}

TEST_F(SortRunTest, AnItemChangedSinceTheListingIsCountedAndJournaledAsLeftAlone) {
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("b.jpg", LocalSeconds(2011, 3, 14));
    // An editor saves a.jpg while its group folder is made: the file there
    // now is not the one listed.
    sys::SetSwapHook(sys::Op::Mkdir, 1, [this] {
        // Written outside the sorted folder and then renamed over a.jpg. Both lie below m_dir, so
        // the rename replaces the listed file in one step with another one of the same name.
        WriteFile(m_dir / "saved.tmp", "new");
        SetTimes(m_dir / "saved.tmp", LocalSeconds(2020, 6, 1));
        std::filesystem::rename(m_dir / "saved.tmp", m_root + "/a.jpg");
    });

    const RunReport report = Run();

    EXPECT_EQ(report.ending, RunEnding::Completed);
    EXPECT_EQ(report.placed, 1u);
    EXPECT_EQ(report.leftChanged, 1u);
    // The hook captures this test's object, and the fixture's destructor clears only the fault
    // plan, so the hook is taken off here.
    sys::SetSwapHook(sys::Op::Mkdir, 0, {});
    EXPECT_EQ(ListTree(m_root),
              (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/b.jpg", "a.jpg"}));
    journal::JournalContents contents;
    ASSERT_FALSE(journal::ReadJournal(report.journalPath, contents));
    ASSERT_FALSE(contents.records.empty());
    // Points into contents, which therefore has to outlive it.
    const auto* end = std::get_if<journal::RunEnd>(&contents.records.back());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->counts.at("leftChanged"), 1u);
    EXPECT_EQ(end->counts.at("placed"), 1u);
}

// Answering Stop ends the walk at a.jpg, but the sweep still runs: 2011/3/14, 2011/3 and 2011 were
// made for it and are removed.
TEST_F(SortRunTest, AStopStillRemovesTheEmptyGroupFoldersTheRunMade) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make a file unmovable in a folder it may write";
    }
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("b.jpg", LocalSeconds(2012, 3, 14));
    MakeFolders(m_root + "/empty");
    const Unmovable file(m_root + "/a.jpg");
    if (!file.done()) {
        GTEST_SKIP() << "this file system has no immutable files";
    }
    m_asker.SetDefaultError(ErrorDecision::Stop);

    const RunReport report = Run();

    EXPECT_EQ(report.ending, RunEnding::Stopped);
    EXPECT_EQ(report.stopReason, StopReason::StopAnswered);
    EXPECT_EQ(report.foldersRemoved, 3u);
    // The user's own empty folder stays, and so does the rest of the walk.
    EXPECT_EQ(ListTree(m_root), (Tree{"a.jpg", "b.jpg", "empty/"}));
}

// Uses RunContext directly, without RunSort. Leaving the inner block destroys it, and that alone
// must write out whatever lines it still holds, in the order they were given.
TEST_F(SortRunTest, LinesHeldBackAreWrittenHoweverTheRunEnds) {
    TransferSession session(m_asker, RunPhase::Sort);
    {
        RunContext run(m_settings, session, m_logPath);
        ASSERT_TRUE(run.WriteLogLine({"R/a.jpg", " to  ", "R/2011/a.jpg"}));
        ASSERT_TRUE(run.WriteLogLine({"R/Trip", " to  ", "R/2011/Trip"}));
        run.WriteLogLineLater("MoveFileToNorvane: R/");
        // An error that unwinds the run ends it here, without CloseLog.
    }
    EXPECT_EQ(Logged(), (Lines{"R/a.jpg to  R/2011/a.jpg", "R/Trip to  R/2011/Trip",
                               "MoveFileToNorvane: R/"}));
}

// Stop is the answer here too, but a full device is reported as DeviceError and not as
// StopAnswered, so the kind of error takes precedence over the answer. The next test has the other
// case.
TEST_F(SortRunTest, ADeviceErrorAnsweredStopIsReportedAsOne) {
    m_settings.subfolderMode = SubfolderMode::DontMove;
    m_asker.SetDefaultError(ErrorDecision::Stop);
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("b.jpg", LocalSeconds(2012, 3, 14));
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Mkdir, 1, ENOSPC});

    const RunReport report = Run();

    EXPECT_EQ(report.ending, RunEnding::Stopped);
    EXPECT_EQ(report.stopReason, StopReason::DeviceError);
    EXPECT_EQ(report.stopError, std::errc::no_space_on_device);
    EXPECT_EQ(report.failed, 1u);
    EXPECT_EQ(ListTree(m_root), (Tree{"a.jpg", "b.jpg"}));
}

TEST_F(SortRunTest, OtherErrorsAnsweredStopAreReportedAsSuch) {
    m_settings.subfolderMode = SubfolderMode::DontMove;
    m_asker.SetDefaultError(ErrorDecision::Stop);
    // Makes "3" a plain file inside "2011", so the group folder 2011/3/14 cannot be made. This is
    // no fault of the device, and the reason given is the answer itself.
    WriteFile(m_root + "/2011/3", "in the way");
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));

    const RunReport report = Run();

    EXPECT_EQ(report.stopReason, StopReason::StopAnswered);
    EXPECT_EQ(report.stopError, TransferError::NotAFolderOnPath);
}

TEST_F(SortRunTest, ErrorsAnsweredSkipAreCountedAndTheRunGoesOn) {
    m_settings.subfolderMode = SubfolderMode::DontMove;
    WriteFile(m_root + "/2011/3", "in the way");
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("b.jpg", LocalSeconds(2012, 7, 1));

    const RunReport report = Run();

    EXPECT_EQ(report.ending, RunEnding::Completed);
    EXPECT_EQ(report.failed, 1u);
    EXPECT_EQ(report.placed, 1u);
    EXPECT_EQ(m_asker.errors().size(), 1u);
    EXPECT_TRUE(Exists(m_root + "/a.jpg"));
    EXPECT_TRUE(Exists(m_root + "/2012/7/1/b.jpg"));
}

// The asker's default for a conflict is Skip. Both files hold different contents, so the last two
// checks show that neither was overwritten.
TEST_F(SortRunTest, ATakenNameIsAskedAboutOnceAndSkipIsCounted) {
    m_settings.subfolderMode = SubfolderMode::DontMove;
    WriteFile(m_root + "/2011/3/14/a.jpg", "earlier");
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));

    const RunReport report = Run();

    EXPECT_EQ(report.ending, RunEnding::Completed);
    EXPECT_EQ(report.skipped, 1u);
    ASSERT_EQ(m_asker.conflicts().size(), 1u);
    EXPECT_EQ(m_asker.conflicts()[0].phase, RunPhase::Sort);
    EXPECT_EQ(ReadFile(m_root + "/a.jpg"), "a.jpg");
    EXPECT_EQ(ReadFile(m_root + "/2011/3/14/a.jpg"), "earlier");
}

TEST_F(SortRunTest, NoCalendarPartsMovesNothing) {
    m_settings.depth = FolderDepth::NoSelection;
    MakeSmallTree();
    const Tree before = ListTree(m_root);

    const RunReport report = Run();

    EXPECT_EQ(report.ending, RunEnding::Completed);
    EXPECT_EQ(report.placed, 0u);
    // Skipped are Trip, a.jpg and b.txt. The folder moves as a whole in the default mode, so c.jpg
    // inside it is not an item of its own.
    EXPECT_EQ(report.skipped, 3u);
    EXPECT_EQ(ListTree(m_root), before);
}

TEST_F(SortRunTest, TakesTheRunStartTimeWhenNoneIsGivenAndReportsIt) {
    // Without a given start the run reads the clock itself. Its seconds must lie between the two
    // readings taken around it, ends included, since the whole run may fit into one second.
    m_options.runStartTime.reset();
    const SortSettings asGiven = m_settings;
    const std::int64_t before = Now();
    const RunReport report = Run();
    EXPECT_EQ(report.ending, RunEnding::Completed);
    EXPECT_GE(report.runStart.seconds, before);
    EXPECT_LE(report.runStart.seconds, Now());
    // The caller's settings stay as they were given.
    EXPECT_EQ(m_settings.inputPath, asGiven.inputPath);
    EXPECT_EQ(m_settings.runStartTime, asGiven.runStartTime);
    // The journal records the run start the report gives.
    journal::JournalContents contents;
    ASSERT_FALSE(journal::ReadJournal(report.journalPath, contents));
    ASSERT_FALSE(contents.records.empty());
    const auto* start = std::get_if<journal::RunStart>(&contents.records.front());
    ASSERT_NE(start, nullptr);
    // Seconds and nanoseconds are both compared, because the run tells newer items from older ones
    // at that precision.
    EXPECT_EQ(start->settings.runStartTime, report.runStart.seconds);
    EXPECT_EQ(start->settings.runStartNanoseconds, report.runStart.nanoseconds);
}

TEST_F(SortRunTest, ReportsProgressOfTheSort) {
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    Run();
    ASSERT_FALSE(m_asker.progress().empty());
    EXPECT_EQ(m_asker.progress().front().phase, RunPhase::Sort);
    EXPECT_EQ(m_asker.progress().front().itemsDone, 1u);
    // The report names the file by the path it had before the move, and it comes after the item is
    // done, so the first count is already 1.
    EXPECT_EQ(m_asker.progress().front().currentName, m_root + "/a.jpg");
}

// A folder that does not exist counts as an empty one. The log is opened only for its first line,
// so a run with nothing to say leaves no file behind.
TEST_F(SortRunTest, AMissingFolderSortsNothingAndStillEndsNormally) {
    m_settings.inputPath = m_dir / "missing";
    const RunReport report = Run();
    EXPECT_EQ(report.ending, RunEnding::Completed);
    EXPECT_EQ(report.folderToOpen, m_dir / "missing/");
    EXPECT_FALSE(Exists(m_logPath));
}

// A backup is asked for, yet there is no question about it: the run returns before that step. The
// empty path must not be taken for some other folder either, so a.jpg stays where it is.
TEST_F(SortRunTest, AnEmptyInputPathDoesNothingAtAll) {
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    m_options.makeBackup = true;
    m_settings.inputPath.clear();
    const RunReport report = Run();
    EXPECT_EQ(report.placed, 0u);
    EXPECT_TRUE(m_asker.yesNoQuestions().empty());
    EXPECT_EQ(m_settings.inputPath, "");
    EXPECT_EQ(ListTree(m_root), Tree{"a.jpg"});
}

}  // namespace
}  // namespace norvane
