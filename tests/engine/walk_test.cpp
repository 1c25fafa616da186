/*
 * Runs WalkFolder on real folders in a temporary directory and compares what is left on disk, the
 * log lines, the counters and the errors handed to the scripted asker with what is expected. A
 * test fills m_root with files of chosen modification times, adjusts m_settings, the asker's
 * answers or the fault plan, and then calls Walk(), because the run context is built from those
 * settings inside that call. Counters are taken anew from each walk, while the asker, the session
 * and the log file last for the whole test.
 */
#include "engine/sort/walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/sort/run_context.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"
#include "tests/engine/sort_test_support.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::LocalSeconds;
using testing::LogLines;
using testing::MakeFolders;
using testing::ReadFile;
using testing::ScriptedAsker;
using testing::SetTimes;
using testing::TempDir;
using testing::WriteFile;

using Lines = std::vector<std::string>;
using Tree = std::vector<std::string>;

std::int64_t Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// A successful statx is not enough: the kernel reports in stx_mask which fields it filled in, and
// a file system without birth times leaves STATX_BTIME out of it.
bool FileSystemRecordsBirthTimes(const std::string& path) {
    struct statx status {};
    return ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &status) == 0 &&
           (status.stx_mask & STATX_BTIME) != 0;
}

// A walk of the folder "Photos" at depth Day. Its run started well after the
// test made its files, unless a test says otherwise.
class WalkTest : public ::testing::Test {
protected:
    WalkTest() {
        MakeFolders(m_root);
        m_settings.inputPath = m_root;
        m_settings.depth = FolderDepth::Day;
        m_settings.runStartTime = Now() + 1000;
    }

    // Builds a new RunContext per call and copies its counts out before it is destroyed. The log
    // is closed so that Logged() reads a finished file.
    void Walk() {
        RunContext run(m_settings, m_session, m_logPath);
        WalkFolder(m_settings.inputPath + "/", run);
        run.CloseLog();
        m_counts = run.counts();
    }

    // The content is the file's own relative path, so a test can tell which file arrived at a
    // place. Just the file's time is set. Tests that need a folder with an old date set it
    // themselves, after its last file is written, since a new entry renews the folder's
    // modification time.
    void MakeFile(const std::string& relative, std::int64_t modified) {
        WriteFile(m_root + "/" + relative, relative);
        SetTimes(m_root + "/" + relative, modified);
    }

    Lines Logged() const { return LogLines(m_logPath); }

    // Declaration order matters here: m_root and m_logPath are built from m_dir, and m_session
    // from m_asker, so each source has to be declared, and thus initialized, first.
    TempDir m_dir;
    std::string m_root = m_dir / "Photos";
    std::string m_logPath = m_dir / "log.txt";
    SortSettings m_settings;
    ScriptedAsker m_asker;
    TransferSession m_session{m_asker, RunPhase::Sort};
    SortCounts m_counts;
};

TEST_F(WalkTest, LogsEachFileWithItsFolder) {
    MakeFile("b.jpg", LocalSeconds(2012, 7, 1));
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));

    Walk();

    const std::string r = m_root + "/";
    EXPECT_EQ(Logged(),
              (Lines{r + "a.jpg to  " + r + "2011/3/14/a.jpg", "MoveFileToNorvane: " + r,
                     r + "b.jpg to  " + r + "2012/7/1/b.jpg", "MoveFileToNorvane: " + r}));
    EXPECT_EQ(m_counts.placed, 2u);
}

TEST_F(WalkTest, LeavesEntriesCreatedAtOrAfterTheRunStartAndGoesOn) {
    if (!FileSystemRecordsBirthTimes(m_root)) {
        GTEST_SKIP() << "this file system records no birth time";
    }
    // All modification times here are from 2011, so they cannot set the new entries apart. The old
    // file sorts last, behind both new ones.
    MakeFile("z-old.jpg", LocalSeconds(2011, 3, 14));
    // The next whole second is the run start; what is made from then on is new.
    const std::int64_t before = Now();
    // Now() counts whole seconds. If z-old.jpg is made in second 100, the loop ends in second 101
    // and the run starts at 101; without the wait the file could share the start's second and be
    // left as new.
    while (Now() == before) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_settings.runStartTime = Now();
    MakeFile("a-new.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("m-new/inside.jpg", LocalSeconds(2011, 3, 14));
    SetTimes(m_root + "/m-new", LocalSeconds(2011, 3, 14));

    Walk();

    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/z-old.jpg",
                                      "a-new.jpg", "m-new/", "m-new/inside.jpg"}));
    const std::string r = m_root + "/";
    EXPECT_EQ(Logged(),
              (Lines{r + "z-old.jpg to  " + r + "2011/3/14/z-old.jpg", "MoveFileToNorvane: " + r}));
    EXPECT_EQ(m_counts.placed, 1u);
    // The two are a-new.jpg and the folder m-new; inside.jpg is not counted by itself, because its
    // folder is left as one item.
    EXPECT_EQ(m_counts.leftNewer, 2u);
}

TEST_F(WalkTest, GroupFoldersTakeFilesButAreNeitherWalkedNorMoved) {
    MakeFile("2011/3/14/old.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("20110314/old.jpg", LocalSeconds(2011, 3, 14));
    // Both sort before "2011", so they are placed before the walk reaches it:
    // one into the earlier run's group folder, one into a level this run makes
    // inside it.
    MakeFile("0.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("1.jpg", LocalSeconds(2011, 5, 1));
    const Tree earlier = {"20110314/", "20110314/old.jpg"};
    const std::string r = m_root + "/";
    for (const SubfolderMode mode :
         {SubfolderMode::Move, SubfolderMode::DontMove, SubfolderMode::Recursive}) {
        m_settings.subfolderMode = mode;
        m_settings.inputPath = m_root;
        ::unlink(m_logPath.c_str());
        // Later passes bring the two placed files back to the top, so each mode sorts the same
        // files. The log is removed before each pass, so the expected lines are those of one walk.
        if (mode != SubfolderMode::Move) {
            std::filesystem::rename(r + "2011/3/14/0.jpg", r + "0.jpg");
            std::filesystem::rename(r + "2011/5/1/1.jpg", r + "1.jpg");
        }

        Walk();

        EXPECT_EQ(ListTree(m_root),
                  (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/0.jpg", "2011/3/14/old.jpg",
                        "2011/5/", "2011/5/1/", "2011/5/1/1.jpg", "20110314/", "20110314/old.jpg"}))
            << static_cast<int>(mode);
        EXPECT_EQ(m_counts.placed, 2u);
        EXPECT_EQ(m_counts.leftNewer, 0u);
        EXPECT_EQ(Logged(),
                  (Lines{r + "0.jpg to  " + r + "2011/3/14/0.jpg", "MoveFileToNorvane: " + r,
                         r + "1.jpg to  " + r + "2011/5/1/1.jpg", "MoveFileToNorvane: " + r}));
    }
}

TEST_F(WalkTest, GroupFoldersOfYearsBeforeOneOrAfter9999AreNeitherWalkedNorMoved) {
    MakeFile("-249/6/1/old.jpg", LocalSeconds(2011, 3, 14));
    // This single-level name is the year -249, month 6 and day 1 written together, the same date
    // as the nested path above.
    MakeFile("-24961/old.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("12345/6/1/old.jpg", LocalSeconds(2011, 3, 14));
    // The times are set after every file exists, as making an entry renews its parent's time. With
    // an old date, a folder taken for an ordinary one would be due to move and the tree would
    // change.
    for (const char* folder :
         {"-249/6/1", "-249/6", "-249", "-24961", "12345/6/1", "12345/6", "12345"}) {
        SetTimes(m_root + "/" + folder, LocalSeconds(2011, 3, 14));
    }
    const Tree before = ListTree(m_root);
    for (const SubfolderMode mode : {SubfolderMode::Move, SubfolderMode::Recursive}) {
        m_settings.subfolderMode = mode;
        m_settings.inputPath = m_root;

        Walk();

        EXPECT_EQ(ListTree(m_root), before) << static_cast<int>(mode);
        EXPECT_EQ(m_counts.placed, 0u) << static_cast<int>(mode);
    }
}

TEST_F(WalkTest, EveryNameOfAHardLinkedFileIsAnItemOfItsOwn) {
    m_settings.subfolderMode = SubfolderMode::Recursive;
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    // Both names share one inode, so a walk that remembered files by device and inode would place
    // just the first.
    ASSERT_EQ(::link((m_root + "/a.jpg").c_str(), (m_root + "/b.jpg").c_str()), 0);

    Walk();

    EXPECT_EQ(m_counts.placed, 2u);
    EXPECT_EQ(ListTree(m_root),
              (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg", "2011/3/14/b.jpg"}));
}

TEST_F(WalkTest, AFolderASubfolderWasMergedIntoIsNotMovedAgain) {
    m_settings.layout = FolderLayout::SingleLevel;
    // The single-level layout puts the date in front of the folder's name: 2011, 3 and 14 before
    // "1999 trip" give "20113141999 trip". That folder exists already, so new.jpg is merged into
    // it. The walk then comes to the target, which sorts later, and a second move would put
    // another date in front.
    const std::int64_t in2011 = LocalSeconds(2011, 3, 14);
    MakeFile("1999 trip/new.jpg", in2011);
    SetTimes(m_root + "/1999 trip", in2011);
    MakeFile("20113141999 trip/old.jpg", in2011);
    SetTimes(m_root + "/20113141999 trip", in2011);

    Walk();

    EXPECT_EQ(m_counts.placed, 1u);
    EXPECT_EQ(ListTree(m_root),
              (Tree{"20113141999 trip/", "20113141999 trip/new.jpg", "20113141999 trip/old.jpg"}));
}

TEST_F(WalkTest, HiddenEntriesArePlacedLikeAnyOther) {
    MakeFile(".hidden.jpg", LocalSeconds(2011, 3, 14));
    MakeFile(".cache/x", LocalSeconds(2012, 7, 1));
    SetTimes(m_root + "/.cache", LocalSeconds(2012, 7, 1));

    Walk();

    EXPECT_EQ(ListTree(m_root),
              (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/.hidden.jpg", "2012/", "2012/7/",
                    "2012/7/1/", "2012/7/1/.cache/", "2012/7/1/.cache/x"}));
}

TEST_F(WalkTest, AnyNameSurvivesAndStaysOnOneLogLine) {
    const std::vector<std::string> names = {"with space.jpg", "new\nline.jpg",   "-rf",
                                            "--help",         "bad\xFF\xFE.jpg", "caf\xC3\xA9.jpg"};
    for (const std::string& name : names) {
        MakeFile(name, LocalSeconds(2011, 3, 14));
    }

    Walk();

    for (const std::string& name : names) {
        EXPECT_EQ(ReadFile(m_root + "/2011/3/14/" + name), name);
    }
    EXPECT_EQ(ListTree(m_root).size(), 3 + names.size());
    const std::string r = m_root + "/";
    const Lines lines = Logged();
    // Two lines per file, so the placement line of the n-th name, counted from 0, is at index 2n:
    // "caf" is the fourth name and stands at 6.
    ASSERT_EQ(lines.size(), 2 * names.size());
    // Sorted by bytes: "--help", "-rf", "bad..", "caf..", "new\nline", "with space".
    EXPECT_EQ(lines[0], r + "--help to  " + r + "2011/3/14/--help");
    // The bytes FF and FE are not valid UTF-8 and are logged as DC00 plus the byte, hence DCFF and
    // DCFE. The UTF-8 bytes C3 A9 below decode to U+00E9 and are logged as the single byte E9.
    EXPECT_EQ(lines[4],
              r + "bad&#xDCFF;&#xDCFE;.jpg to  " + r + "2011/3/14/bad&#xDCFF;&#xDCFE;.jpg");
    EXPECT_EQ(lines[6], r + "caf\xE9.jpg to  " + r + "2011/3/14/caf\xE9.jpg");
    EXPECT_EQ(lines[8], r + "new&#xA;line.jpg to  " + r + "2011/3/14/new&#xA;line.jpg");
    EXPECT_EQ(lines[10], r + "with space.jpg to  " + r + "2011/3/14/with space.jpg");
}

TEST_F(WalkTest, LinksMoveAsTheLinksThemselvesAndAreNeverWalked) {
    m_settings.subfolderMode = SubfolderMode::Recursive;
    MakeFile("Trip/c.jpg", LocalSeconds(2010, 1, 5));
    ASSERT_EQ(::symlink("Trip", (m_root + "/link-to-trip").c_str()), 0);
    ASSERT_EQ(::symlink("Trip/c.jpg", (m_root + "/link-to-file").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (m_root + "/dangling").c_str()), 0);
    // The links are dated 2015 while c.jpg is from 2010, so landing in 2015/6/1 shows that the
    // link's own time decides and not its target's.
    for (const char* link : {"link-to-trip", "link-to-file", "dangling"}) {
        SetTimes(m_root + "/" + link, LocalSeconds(2015, 6, 1));
    }

    Walk();

    EXPECT_EQ(ListTree(m_root),
              (Tree{"2015/", "2015/6/", "2015/6/1/", "2015/6/1/dangling -> nowhere",
                    "2015/6/1/link-to-file -> Trip/c.jpg", "2015/6/1/link-to-trip -> Trip", "Trip/",
                    "Trip/2010/", "Trip/2010/1/", "Trip/2010/1/5/", "Trip/2010/1/5/c.jpg"}));
    // Three links and c.jpg. Following link-to-trip would reach c.jpg a second time through
    // another path.
    EXPECT_EQ(m_counts.placed, 4u);
}

TEST_F(WalkTest, DontMoveLeavesSubfoldersUntouchedAndUnlogged) {
    m_settings.subfolderMode = SubfolderMode::DontMove;
    MakeFile("Trip/c.jpg", LocalSeconds(2010, 1, 5));

    Walk();

    EXPECT_EQ(ListTree(m_root), (Tree{"Trip/", "Trip/c.jpg"}));
    EXPECT_TRUE(Logged().empty());
    EXPECT_FALSE(::access(m_logPath.c_str(), F_OK) == 0) << "a walk with no line makes no log";
}

TEST_F(WalkTest, LeavesTheTransferLayersUnfinishedCopiesAlone) {
    MakeFile(".norvane-part-1a2b", LocalSeconds(2011, 3, 14));
    MakeFile(".norvane-part-3c4d/x", LocalSeconds(2011, 3, 14));

    Walk();

    EXPECT_EQ(ListTree(m_root),
              (Tree{".norvane-part-1a2b", ".norvane-part-3c4d/", ".norvane-part-3c4d/x"}));
    EXPECT_TRUE(Logged().empty());
    EXPECT_EQ(m_counts.placed + m_counts.skipped + m_counts.failed + m_counts.leftNewer, 0u);
}

TEST_F(WalkTest, AFolderThatCannotBeListedIsReportedAndHasNoEntries) {
    m_settings.subfolderMode = SubfolderMode::Recursive;
    MakeFile("Sub/x.jpg", LocalSeconds(2011, 3, 14));
    // This file sorts after "Sub", so it shows that the walk goes on past a folder it could not
    // list.
    MakeFile("y.jpg", LocalSeconds(2011, 3, 14));
    // The first open reads "Photos", the second would read "Sub".
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::OpenRead, 2, EACCES});

    Walk();
    // The plan is cleared right after the walk, before the first ASSERT, which leaves the test on
    // failure and could otherwise keep the plan set for later tests.
    sys::SetFaultPlan(std::nullopt);

    ASSERT_EQ(m_asker.errors().size(), 1u);
    EXPECT_EQ(m_asker.errors()[0].item, m_root + "/Sub/");
    EXPECT_EQ(m_asker.errors()[0].cause, std::errc::permission_denied);
    EXPECT_EQ(m_counts.failed, 1u);
    EXPECT_EQ(m_counts.placed, 1u);
    EXPECT_EQ(ListTree(m_root),
              (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/y.jpg", "Sub/", "Sub/x.jpg"}));
    // The folder line is written for the unreadable Sub too and names its parent; it comes first
    // because Sub is visited before y.jpg.
    EXPECT_EQ(Logged().front(), "NorvaneTree: " + m_root + "/");
}

TEST_F(WalkTest, AnInputFolderThatCannotBeReadIsReported) {
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::OpenRead, 1, EIO});

    Walk();
    sys::SetFaultPlan(std::nullopt);

    ASSERT_EQ(m_asker.errors().size(), 1u);
    EXPECT_EQ(m_asker.errors()[0].item, m_root + "/");
    EXPECT_EQ(m_asker.errors()[0].cause, std::errc::io_error);
    EXPECT_EQ(m_counts.failed, 1u);
    EXPECT_EQ(ListTree(m_root), Tree{"a.jpg"});
}

TEST_F(WalkTest, AMissingFolderIsWalkedAsAnEmptyOne) {
    m_settings.inputPath = m_dir / "missing";

    Walk();

    EXPECT_TRUE(Logged().empty());
    EXPECT_TRUE(m_asker.errors().empty());
    EXPECT_EQ(m_counts.failed, 0u);
}

TEST_F(WalkTest, AnErrorAnsweredStopEndsTheWalkAfterThatItem) {
    m_settings.subfolderMode = SubfolderMode::DontMove;
    m_asker.SetDefaultError(ErrorDecision::Stop);
    // This makes 3 a plain file, so 2011/3/14 cannot be made for a.jpg. The way to 2012/7/1 is
    // free, so b.jpg stays because of the stop and not because of a second obstacle.
    WriteFile(m_root + "/2011/3", "a file where a group folder should go");
    MakeFile("a.jpg", LocalSeconds(2011, 3, 14));
    MakeFile("b.jpg", LocalSeconds(2012, 7, 1));

    Walk();

    ASSERT_EQ(m_asker.errors().size(), 1u);
    EXPECT_EQ(m_asker.errors()[0].item, m_root + "/a.jpg");
    EXPECT_EQ(m_asker.errors()[0].destination, m_root + "/2011/3/14/");
    EXPECT_EQ(m_asker.errors()[0].cause, TransferError::NotAFolderOnPath);
    EXPECT_TRUE(m_session.stopped());
    EXPECT_EQ(m_counts.failed, 1u);
    EXPECT_EQ(m_counts.placed, 0u);
    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3", "a.jpg", "b.jpg"}));
    EXPECT_EQ(Logged(), (Lines{"MoveFileToNorvane: " + m_root + "/"}));
}

// The sort's total is known once the top is listed: its files and the
// subfolder it moves, never an earlier group folder or a transfer part. A
// walk into subfolders adds their entries as it lists them.
TEST_F(WalkTest, TheTotalReportedIsTheEntriesThereAreToPlace) {
    struct Case {
        SubfolderMode mode;
        std::uint64_t firstTotal;
        std::uint64_t total;
        bool totalFinal;
    };
    // Move counts a, b, c and trip, so 4. DontMove leaves trip out, so 3. Recursive begins with
    // the 3 files and adds inside.jpg when trip is listed, so 4, and its first total is therefore
    // not final.
    for (const Case& c :
         {Case{SubfolderMode::Move, 4, 4, true}, Case{SubfolderMode::DontMove, 3, 3, true},
          Case{SubfolderMode::Recursive, 3, 4, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TempDir dir;
        m_settings.inputPath = dir / "Photos";
        m_settings.subfolderMode = c.mode;
        const std::string r = m_settings.inputPath + "/";
        MakeFolders(r + "2010");
        WriteFile(r + "2010/earlier.jpg", "x");
        WriteFile(r + ".norvane-part-left", "x");
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "trip/inside.jpg"}) {
            WriteFile(r + name, name);
            SetTimes(r + name, LocalSeconds(2011, 3, 14));
        }
        SetTimes(r + "trip", LocalSeconds(2011, 3, 14));
        // The session holds the entry counts, so each case gets its own; the totals of one mode
        // could otherwise add to the next.
        ScriptedAsker asker;
        TransferSession session(asker, RunPhase::Sort);
        RunContext run(m_settings, session, dir / "log.txt");
        WalkFolder(r, run);
        run.CloseLog();

        ASSERT_FALSE(asker.progress().empty());
        EXPECT_EQ(asker.progress().front().entriesTotal, c.firstTotal);
        EXPECT_EQ(asker.progress().front().totalFinal, c.totalFinal);
        EXPECT_EQ(session.entriesTotal(), c.total);
        EXPECT_EQ(session.entriesHandled(), c.total);
    }
}

}  // namespace
}  // namespace norvane
