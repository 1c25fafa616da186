// Taking a run back: every item the run moved goes back to its old path,
// its group folders go, the folders its sweep took come back, and the tree
// is as it was; what changed since the run stays and is reported; an undo
// killed at any step and run again ends as one never interrupted.

#include "engine/undo/undo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/journal/run_still_going.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"
#include "engine/undo/choose_run.h"
#include "tests/engine/sort_test_support.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/engine/undo_test_support.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::JournaledRun;
using testing::MakeFolders;
using testing::ScopedTmpfs;
using testing::ScriptedAsker;
using testing::Snapshot;
using testing::TempDir;
using testing::WriteFile;

constexpr std::int64_t kOld = 1'300'000'000;

class UndoTest : public ::testing::Test {
protected:
    void TearDown() override { sys::SetFaultPlan(std::nullopt); }

    std::string Input(const std::string& relative = {}) const {
        return relative.empty() ? m_dir / "Photos" : m_dir / ("Photos/" + relative);
    }
    std::string Runs() const { return m_dir / "runs"; }
    UndoOptions Options() const { return {m_dir / "log.txt", Runs(), {}}; }
    static UndoOptions OptionsIn(const TempDir& dir) { return {dir / "log.txt", dir / "runs", {}}; }

    void File(const std::string& relative, const std::string& contents) {
        WriteFile(Input(relative), contents);
        testing::SetTimes(Input(relative), kOld);
    }

    TempDir m_dir;
    ScriptedAsker m_asker;
};

// The person's folder: loose files, a subfolder moved whole, a subfolder
// sorted inside, an earlier group folder that takes a Keep-both copy, and
// an empty folder of their own.
void MakeFolderToSort(const std::function<void(const std::string&, const std::string&)>& file,
                      const std::string& input) {
    file("a.jpg", "aaa");
    file("b.jpg", "bbbb");
    file("c.jpg", "incoming c");
    file("2010/c.jpg", "the earlier c");
    file("Trip/x.jpg", "x");
    file("Trip/deep/z.txt", "z");
    file("Sub/s.jpg", "s");
    MakeFolders(input + "/Keep");
    ::symlink("a.jpg", (input + "/link").c_str());
    ::mkfifo((input + "/pipe").c_str(), 0640);
    for (const char* special : {"/link", "/pipe"}) {
        const struct timespec times[2] = {{kOld, 0}, {kOld, 0}};
        ::utimensat(AT_FDCWD, (input + special).c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
}

// What a run over that folder did: every kind of change a run makes.
void SortIt(JournaledRun& run) {
    run.MakeFolder("2011");
    run.Place("a.jpg", "2011/a.jpg");
    run.Place("b.jpg", "2011/b.jpg");
    run.Place("c.jpg", "2010/c (2).jpg");  // Keep both
    run.Place("Trip", "2011/Trip");        // a subfolder moved whole
    run.MakeFolder("Sub/2012");
    run.Place("Sub/s.jpg", "Sub/2012/s.jpg");
    run.MakeFolder("2013");
    run.Sweep("2013");  // made for an item that could not move, and swept
    run.Sweep("Keep");  // the person's own empty folder, as runs once swept
}

TEST_F(UndoTest, TakesEveryChangeOfARunBackAndLogsEachItem) {
    MakeFolderToSort([this](const auto& path, const auto& text) { File(path, text); }, Input());
    const auto before = Snapshot(Input());
    JournaledRun run(Input(), Runs());
    SortIt(run);
    const journal::RunSummary summary = run.Finish();
    ASSERT_NE(Snapshot(Input()), before);

    const UndoPlan plan = PlanUndo(summary);
    EXPECT_EQ(plan.refusal, UndoRefusal::None);
    EXPECT_EQ(plan.goingBack, 5u);
    EXPECT_EQ(plan.staying, 0u);

    const UndoReport report = UndoRun(summary, m_asker, Options());
    EXPECT_EQ(report.ending, UndoEnding::Completed);
    EXPECT_EQ(report.movedBack, 5u);
    EXPECT_EQ(report.foldersRemoved, 2u);  // 2011 and Sub/2012
    EXPECT_EQ(report.foldersMade, 1u);     // Keep
    EXPECT_EQ(Snapshot(Input()), before);
    EXPECT_EQ(m_asker.errorCount(), 0u);

    const auto lines = testing::LogLines(m_dir / "log.txt");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.front(), Input("Sub/2012/s.jpg") + " to  " + Input("Sub/s.jpg"));
    EXPECT_EQ(lines.back(), Input("2011/a.jpg") + " to  " + Input("a.jpg"));

    // Taken back once only.
    const journal::RunSummary after = JournaledRun::Find(Runs(), run.id());
    EXPECT_TRUE(after.undone);
    const UndoReport again = UndoRun(after, m_asker, Options());
    EXPECT_EQ(again.ending, UndoEnding::Refused);
    EXPECT_EQ(again.plan.refusal, UndoRefusal::AlreadyUndone);
}

TEST_F(UndoTest, WritesItsFirstLineAtOnceAndHoldsTheRestBackToTheEnd) {
    MakeFolderToSort([this](const auto& path, const auto& text) { File(path, text); }, Input());
    JournaledRun run(Input(), Runs());
    SortIt(run);
    const journal::RunSummary summary = run.Finish();
    const std::string log = m_dir / "log.txt";
    std::vector<std::string> loggedBeforeTheSecondMove;
    sys::SetSwapHook(sys::Op::Rename, 2,
                     [&] { loggedBeforeTheSecondMove = testing::LogLines(log); });

    const UndoReport report = UndoRun(summary, m_asker, Options());

    ASSERT_TRUE(sys::SwapRan());
    sys::SetSwapHook(sys::Op::Rename, 0, {});
    EXPECT_EQ(report.ending, UndoEnding::Completed);
    const std::string first = Input("Sub/2012/s.jpg") + " to  " + Input("Sub/s.jpg");
    EXPECT_EQ(loggedBeforeTheSecondMove, std::vector<std::string>{first});
    const std::vector<std::string> lines = testing::LogLines(log);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.front(), first);
    EXPECT_EQ(lines[1], Input("2011/Trip") + " to  " + Input("Trip"));
    EXPECT_EQ(lines.back(), Input("2011/a.jpg") + " to  " + Input("a.jpg"));
}

// The items of one group folder share its open: the undo does not open every
// level of the way again for each item it looks at or moves back.
TEST_F(UndoTest, TheItemsOfOneGroupFolderShareItsOpen) {
    constexpr int kItems = 300;
    for (int i = 0; i < kItems; ++i) {
        File("f" + std::to_string(i) + ".jpg", "x");
    }
    JournaledRun run(Input(), Runs());
    run.MakeFolder("2011");
    run.MakeFolder("2011/3");
    run.MakeFolder("2011/3/14");
    for (int i = 0; i < kItems; ++i) {
        const std::string name = "f" + std::to_string(i) + ".jpg";
        run.Place(name, "2011/3/14/" + name);
    }
    const journal::RunSummary summary = run.Finish();
    sys::SetFaultPlan(std::nullopt);  // resets the counts

    const UndoReport report = UndoRun(summary, m_asker, Options());

    EXPECT_EQ(report.movedBack, static_cast<std::uint64_t>(kItems));
    EXPECT_EQ(report.foldersRemoved, 3u);
    // Opening the three levels for each item would take three opens per
    // item for the look and three for the move; a few dozen go to telling
    // the run's folder by its first items.
    EXPECT_LT(sys::CallCount(sys::Op::OpenRead), static_cast<std::uint64_t>(kItems) / 2);
}

TEST_F(UndoTest, ItemsOnAnotherFileSystemComeBackWhole) {
    File("a.jpg", "aaa");
    File("Trip/x.jpg", "x");
    File("Trip/deep/z.txt", "z");
    MakeFolders(Input("2019"));
    ScopedTmpfs other(Input("2019"));
    if (!other.mounted()) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    const auto before = Snapshot(Input());
    JournaledRun run(Input(), Runs());
    run.Place("a.jpg", "2019/a.jpg");
    run.Place("Trip", "2019/Trip");
    const journal::RunSummary summary = run.Finish();
    ASSERT_TRUE(testing::Exists(Input("2019/Trip/deep/z.txt")));

    const UndoReport report = UndoRun(summary, m_asker, Options());
    EXPECT_EQ(report.ending, UndoEnding::Completed);
    EXPECT_EQ(report.movedBack, 2u);
    EXPECT_EQ(Snapshot(Input()), before);
    EXPECT_TRUE(testing::TemporaryEntries(Input()).empty());
}

TEST_F(UndoTest, WhatChangedSinceTheRunStaysAndIsReportedTheRestGoesBack) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "e.jpg", "f.jpg"}) {
        File(name, std::string("new ") + name);
    }
    File("2011/f.jpg", "the file f replaced");
    WriteFile(m_dir / "elsewhere/e.jpg", "outside");
    JournaledRun run(Input(), Runs());
    run.MakeFolder("2012");
    run.Place("a.jpg", "2011/a.jpg");
    run.Place("b.jpg", "2011/b.jpg");
    run.Place("c.jpg", "2011/c.jpg");
    run.Place("e.jpg", "2012/e.jpg");
    run.Place("f.jpg", "2011/f.jpg", /*replace=*/true);
    const journal::RunSummary summary = run.Finish();

    std::ofstream(Input("2011/a.jpg"), std::ios::app) << " edited";
    WriteFile(Input("b.jpg"), "a new b");
    ASSERT_EQ(::rename(Input("2012").c_str(), (m_dir / "old2012").c_str()), 0);
    ASSERT_EQ(::symlink((m_dir / "elsewhere").c_str(), Input("2012").c_str()), 0);
    const auto outside = Snapshot(m_dir / "elsewhere");

    const UndoPlan plan = PlanUndo(summary);
    EXPECT_EQ(plan.goingBack, 2u);
    EXPECT_EQ(plan.staying, 3u);
    EXPECT_EQ(plan.filesReplaced, 1u);
    // Listed: the items that stay, and the one whose place held a file that
    // cannot come back; c.jpg simply goes back.
    std::map<std::string, UndoItemState> planned;
    for (const UndoItem& item : plan.items) {
        planned[item.original] = item.state;
    }
    const std::map<std::string, UndoItemState> expected = {
        {"a.jpg", UndoItemState::Changed},
        {"b.jpg", UndoItemState::NameTaken},
        {"e.jpg", UndoItemState::NotAFolderOnPath},
        {"f.jpg", UndoItemState::GoesBack},
    };
    EXPECT_EQ(planned, expected);

    const UndoReport report = UndoRun(summary, m_asker, Options());
    EXPECT_EQ(report.ending, UndoEnding::Completed);
    EXPECT_EQ(report.movedBack, 2u);
    EXPECT_EQ(report.stayed, 3u);
    EXPECT_EQ(testing::ReadFile(Input("c.jpg")), "new c.jpg");
    EXPECT_EQ(testing::ReadFile(Input("f.jpg")), "new f.jpg");
    EXPECT_EQ(testing::ReadFile(Input("2011/a.jpg")), "new a.jpg edited");
    EXPECT_EQ(testing::ReadFile(Input("2011/b.jpg")), "new b.jpg");
    EXPECT_EQ(testing::ReadFile(Input("b.jpg")), "a new b");
    EXPECT_FALSE(testing::Exists(Input("f (2).jpg")));
    EXPECT_EQ(Snapshot(m_dir / "elsewhere"), outside);
    EXPECT_EQ(testing::ReadFile(m_dir / "old2012/e.jpg"), "new e.jpg");
    EXPECT_TRUE(S_ISLNK(testing::LStat(Input("2012")).st_mode));
}

TEST_F(UndoTest, ARunCutOffMidMoveIsTakenBackToo) {
    File("a.jpg", "a");
    File("b.jpg", "b");
    const auto before = Snapshot(Input());
    JournaledRun run(Input(), Runs());
    run.MakeFolder("2011");
    run.Place("a.jpg", "2011/a.jpg");
    run.Place("b.jpg", "2011/b.jpg", false, /*outcome=*/false);  // killed here
    const UndoReport report = UndoRun(run.Summary(), m_asker, Options());
    EXPECT_EQ(report.movedBack, 2u);
    EXPECT_EQ(Snapshot(Input()), before);
}

// A run killed at each step of its moves onto another mount, a file's and
// a folder's: the copy may be half made, published with the item still at
// its old name, or published with the item gone. Taking the run back then
// leaves exactly one copy of each item at its old path. The other mount is
// another file system, or the same one mounted again (the same device
// number, but a rename between them fails all the same).
class UndoOfAKilledMoveTest : public UndoTest, public ::testing::WithParamInterface<bool> {
protected:
    bool sameDevice() const { return GetParam(); }
};

TEST_P(UndoOfAKilledMoveTest, LeavesOneCopyAtTheOldPathAfterAKillAtAnyStep) {
    if (!sys::FaultSeamCompiledIn()) {
        GTEST_SKIP() << "needs the fault seam";
    }
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting needs root";
    }
    bool finished = false;
    std::uint64_t k = 1;
    for (; !finished && k < 1000; ++k) {
        const std::string context = "killed at change " + std::to_string(k);
        TempDir dir;
        const std::string input = dir / "Photos";
        auto file = [&](const std::string& relative, const std::string& text) {
            WriteFile(input + "/" + relative, text);
            testing::SetTimes(input + "/" + relative, kOld);
        };
        file("a.jpg", "aaa");
        file("Trip/x.jpg", "x");
        file("Trip/deep/z.txt", "z");
        MakeFolders(input + "/2019");
        MakeFolders(dir / "elsewhere");
        std::unique_ptr<ScopedTmpfs> tmpfs;
        std::unique_ptr<testing::ScopedBindMount> bind;
        if (sameDevice()) {
            bind = std::make_unique<testing::ScopedBindMount>(dir / "elsewhere", input + "/2019");
            ASSERT_TRUE(bind->mounted());
        } else {
            tmpfs = std::make_unique<ScopedTmpfs>(input + "/2019");
            ASSERT_TRUE(tmpfs->mounted());
        }
        const auto before = Snapshot(input);

        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            for (int i = 0; i < 10000; ++i) {
                transfer::NewTemporaryName();
            }
            JournaledRun run(input, dir / "runs");
            sys::SetFaultPlan(sys::FaultPlan{std::nullopt, k, 0});
            // No outcome is journaled, as when a kill comes after a move
            // and before the record that would carry its outcome.
            run.Place("a.jpg", "2019/a.jpg", false, /*outcome=*/false);
            run.Place("Trip", "2019/Trip", false, /*outcome=*/false);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        finished = WIFEXITED(status);
        ASSERT_TRUE(finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << context;

        const std::vector<journal::RunSummary> runs = journal::ListRuns(dir / "runs");
        ASSERT_EQ(runs.size(), 1u) << context;
        const UndoPlan plan = PlanUndo(runs[0]);
        EXPECT_EQ(plan.staying, 0u) << context;
        ScriptedAsker asker;
        const UndoReport report = UndoRun(runs[0], asker, OptionsIn(dir));
        EXPECT_EQ(report.ending, UndoEnding::Completed) << context;
        EXPECT_EQ(report.stayed + report.failed, 0u) << context;
        for (const UndoItem& item : report.plan.items) {
            EXPECT_NE(item.state, UndoItemState::Changed) << context << ": " << item.original;
        }
        EXPECT_EQ(Snapshot(input), before) << context;
        EXPECT_EQ(asker.errorCount(), 0u) << context;
    }
    EXPECT_TRUE(finished);
    std::printf("[ kill points  ] %llu changes, each killed once and taken back\n",
                static_cast<unsigned long long>(k - 1));
}

INSTANTIATE_TEST_SUITE_P(OtherFileSystemAndSameDevice, UndoOfAKilledMoveTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "BindMount" : "Tmpfs"; });

// A journal without an end is also what a run still going leaves: while
// its process runs, the run is not taken back under it; once it has ended,
// it is.
TEST_F(UndoTest, ARunStillGoingIsRefusedUntilItsProcessEnds) {
    File("a.jpg", "a");
    // A stand-in for a sort still running: a program of that name.
    const std::string program = m_dir / "norvane-sort";
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const pid_t sort = ::fork();
    if (sort == 0) {
        ::execl(program.c_str(), "norvane-sort", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(sort, 0);
    const std::string exe = "/proc/" + std::to_string(sort) + "/exe";
    for (int i = 0; i < 200 && std::filesystem::read_symlink(exe).filename() != "norvane-sort";
         ++i) {
        ::usleep(10000);
    }
    JournaledRun run(Input(), Runs(), sort);
    run.MakeFolder("2011");
    run.Place("a.jpg", "2011/a.jpg", false, /*outcome=*/false);

    const UndoReport refused = UndoRun(run.Summary(), m_asker, Options());
    // A run journaled before that process started was another process
    // that had the same number.
    journal::RunSummary earlier = run.Summary();
    earlier.start.started = "2026-01-01T00:00:00.000000000Z";
    const bool earlierStillGoing = journal::RunMayStillBeGoing(earlier);
    ::kill(sort, SIGKILL);
    ::waitpid(sort, nullptr, 0);
    EXPECT_EQ(refused.ending, UndoEnding::Refused);
    EXPECT_EQ(refused.plan.refusal, UndoRefusal::StillGoing);
    EXPECT_FALSE(earlierStillGoing);
    EXPECT_TRUE(testing::Exists(Input("2011/a.jpg")));

    const UndoReport report = UndoRun(run.Summary(), m_asker, Options());
    EXPECT_EQ(report.ending, UndoEnding::Completed);
    EXPECT_EQ(report.movedBack, 1u);
}

TEST_F(UndoTest, AFolderThatIsNotTheOneTheRunSortedIsRefused) {
    File("a.jpg", "a");
    JournaledRun run(Input(), Runs());
    run.MakeFolder("2011");
    run.Place("a.jpg", "2011/a.jpg");
    const journal::RunSummary summary = run.Finish();
    ASSERT_EQ(::rename(Input().c_str(), (m_dir / "Moved").c_str()), 0);
    MakeFolders(Input("2011"));  // another folder now has the old path

    const UndoReport refused = UndoRun(summary, m_asker, Options());
    EXPECT_EQ(refused.ending, UndoEnding::Refused);
    EXPECT_EQ(refused.plan.refusal, UndoRefusal::FolderNotFound);

    UndoOptions options = Options();
    options.folder = m_dir / "Moved";  // the folder under its new name
    const UndoReport report = UndoRun(summary, m_asker, options);
    EXPECT_EQ(report.movedBack, 1u);
    EXPECT_EQ(testing::ReadFile(m_dir / "Moved/a.jpg"), "a");
}

// A disk unmounted after a sort and mounted again gets another device
// number, maybe another path: its runs are still listed and taken back,
// found by the items they placed. Another disk mounted at the old path,
// with a folder of the same name and inode, is not taken for it.
TEST_F(UndoTest, ADiskMountedAgainWithAnotherDeviceNumberIsFoundByWhatTheRunPlaced) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "attaching a loop device needs root";
    }
    testing::LoopImage disk;
    testing::LoopImage other;
    if (!disk.Make(m_dir / "disk.img") || !other.Make(m_dir / "other.img")) {
        GTEST_SKIP() << "mkfs.ext4 is not installed";
    }
    const std::string first = m_dir / "first";
    const std::string second = m_dir / "second";
    MakeFolders(first);
    MakeFolders(second);
    ASSERT_TRUE(disk.Mount(first));
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        WriteFile(first + "/Photos/" + name, std::string("photo ") + name);
        testing::SetTimes(first + "/Photos/" + name, kOld);
    }
    const auto before = Snapshot(first + "/Photos");
    JournaledRun run(first + "/Photos", Runs());
    run.MakeFolder("2011");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        run.Place(name, std::string("2011/") + name);
    }
    run.Finish();
    const dev_t sortedOn = testing::LStat(first + "/Photos").st_dev;
    disk.Unmount();

    // The other disk takes the first free loop device, so the sorted one
    // comes back on another; the other is then mounted at the old path.
    TempDir spare;
    MakeFolders(spare / "mnt");
    ASSERT_TRUE(other.Mount(spare / "mnt"));
    ASSERT_TRUE(disk.Mount(second));
    other.Unmount();
    ASSERT_TRUE(other.Mount(first));
    WriteFile(first + "/Photos/2011/a.jpg", "another disk's a");
    if (testing::LStat(second + "/Photos").st_dev == sortedOn) {
        GTEST_SKIP() << "the loop device came back with the same number";
    }

    const std::vector<journal::RunSummary> runs = journal::ListRuns(Runs());
    EXPECT_EQ(journal::RunsOfFolder(runs, second + "/Photos").size(), 1u);
    EXPECT_TRUE(journal::RunsOfFolder(runs, first + "/Photos").empty());
    const RunChoice choice = ChooseRunToUndo(runs, second + "/Photos", run.id());
    ASSERT_EQ(choice.problem, RunChoiceProblem::None);
    EXPECT_EQ(PlanUndo(*choice.run, first + "/Photos").refusal, UndoRefusal::FolderNotFound);

    UndoOptions options = Options();
    options.folder = second + "/Photos";
    const UndoReport report = UndoRun(*choice.run, m_asker, options);
    EXPECT_EQ(report.ending, UndoEnding::Completed);
    EXPECT_EQ(report.movedBack, 3u);
    EXPECT_EQ(report.foldersRemoved, 1u);
    EXPECT_EQ(Snapshot(second + "/Photos"), before);
    EXPECT_TRUE(JournaledRun::Find(Runs(), run.id()).undone);
    EXPECT_EQ(testing::ReadFile(first + "/Photos/2011/a.jpg"), "another disk's a");
}

// A file whose digits-only name the run gave to a group folder once the
// file had gone: the folder is emptied by the undo itself, so it goes before
// the file comes back, and the plan says so beforehand.
TEST_F(UndoTest, ANameTheRunGaveAGroupFolderIsFreedForTheItemThatHadIt) {
    File("F/2015", "a file named 2015");
    File("F/b.jpg", "b");
    const auto before = Snapshot(Input());
    JournaledRun run(Input(), Runs());
    run.MakeFolder("F/2011");
    run.Place("F/2015", "F/2011/2015");
    run.MakeFolder("F/2015");
    run.MakeFolder("F/2015/3");
    run.Place("F/b.jpg", "F/2015/3/b.jpg");
    const journal::RunSummary summary = run.Finish();

    const UndoPlan plan = PlanUndo(summary);
    EXPECT_EQ(plan.goingBack, 2u);
    EXPECT_EQ(plan.staying, 0u);

    const UndoReport report = UndoRun(summary, m_asker, Options());
    EXPECT_EQ(report.ending, UndoEnding::Completed);
    EXPECT_EQ(report.movedBack, 2u);
    EXPECT_EQ(report.stayed, 0u);
    EXPECT_EQ(report.foldersRemoved, 3u);
    EXPECT_EQ(Snapshot(Input()), before);
    EXPECT_TRUE(JournaledRun::Find(Runs(), run.id()).undone);
}

// A subfolder renamed onto the name of a file the run had moved away first:
// the folder goes back before the file, and the plan counts with that.
TEST_F(UndoTest, ANameFreedByAnItemMovedBackEarlierCountsAsFree) {
    File("2011Trip", "a file");
    File("Trip/x.jpg", "x");
    const auto before = Snapshot(Input());
    JournaledRun run(Input(), Runs());
    run.MakeFolder("2011");
    run.Place("2011Trip", "2011/2011Trip");
    run.Place("Trip", "2011Trip");
    const journal::RunSummary summary = run.Finish();

    const UndoPlan plan = PlanUndo(summary);
    EXPECT_EQ(plan.goingBack, 2u);
    EXPECT_EQ(plan.staying, 0u);
    const UndoReport report = UndoRun(summary, m_asker, Options());
    EXPECT_EQ(report.movedBack, 2u);
    EXPECT_EQ(Snapshot(Input()), before);
}

// An item that could not go back leaves the run open to another undo, which
// finishes the work once the way is clear.
TEST_F(UndoTest, AnUndoThatLeftAnItemBehindCanBeRunAgain) {
    File("a.jpg", "a");
    File("b.jpg", "b");
    JournaledRun run(Input(), Runs());
    run.MakeFolder("2011");
    run.Place("a.jpg", "2011/a.jpg");
    run.Place("b.jpg", "2011/b.jpg");
    const journal::RunSummary summary = run.Finish();
    WriteFile(Input("a.jpg"), "a new a");

    const UndoReport first = UndoRun(summary, m_asker, Options());
    EXPECT_EQ(first.ending, UndoEnding::Completed);
    EXPECT_EQ(first.movedBack, 1u);
    EXPECT_EQ(first.stayed, 1u);
    const journal::RunSummary afterFirst = JournaledRun::Find(Runs(), run.id());
    EXPECT_FALSE(afterFirst.undone);

    ASSERT_EQ(::rename(Input("a.jpg").c_str(), (m_dir / "new a.jpg").c_str()), 0);
    const UndoReport second = UndoRun(afterFirst, m_asker, Options());
    EXPECT_EQ(second.ending, UndoEnding::Completed);
    EXPECT_EQ(second.movedBack, 1u);
    EXPECT_EQ(second.alreadyBack, 1u);
    EXPECT_EQ(second.stayed, 0u);
    EXPECT_EQ(second.foldersRemoved, 1u);
    EXPECT_EQ(testing::ReadFile(Input("a.jpg")), "a");
    EXPECT_FALSE(testing::Exists(Input("2011")));
    EXPECT_TRUE(JournaledRun::Find(Runs(), run.id()).undone);
}

// Two runs into one group folder, taken back oldest first: the folder the
// first run made is emptied only by the second undo, which removes it.
TEST_F(UndoTest, RunsTakenBackInAnyOrderLeaveNoEmptyGroupFolder) {
    for (const bool oldestFirst : {true, false}) {
        SCOPED_TRACE(oldestFirst ? "oldest first" : "newest first");
        TempDir dir;
        const std::string input = dir / "Photos";
        WriteFile(input + "/a.jpg", "a");
        WriteFile(input + "/b.jpg", "b");
        const auto before = Snapshot(input);
        JournaledRun older(input, dir / "runs");
        older.MakeFolder("2011");
        older.MakeFolder("2011/3");
        older.Place("a.jpg", "2011/3/a.jpg");
        older.Finish();
        JournaledRun newer(input, dir / "runs");
        newer.Place("b.jpg", "2011/3/b.jpg");
        newer.Finish();

        const UndoOptions options{dir / "log.txt", dir / "runs", {}};
        const JournaledRun& first = oldestFirst ? older : newer;
        const JournaledRun& second = oldestFirst ? newer : older;
        const UndoReport one = UndoRun(first.Summary(), m_asker, options);
        EXPECT_EQ(one.movedBack, 1u);
        EXPECT_EQ(one.foldersRemoved, 0u);
        const UndoReport two = UndoRun(second.Summary(), m_asker, options);
        EXPECT_EQ(two.ending, UndoEnding::Completed);
        EXPECT_EQ(two.movedBack, 1u);
        EXPECT_EQ(two.foldersRemoved, 2u);
        EXPECT_EQ(Snapshot(input), before);
    }
}

// An edited journal whose paths leave the folder, or are not plain relative
// paths, is refused before anything changes.
TEST_F(UndoTest, AJournalWithAPathOutsideTheFolderIsRefusedAndNothingChanges) {
    const std::vector<std::pair<std::string, journal::Record>> cases = {
        {"swept folder above", journal::FolderRemoved{"../escape"}},
        {"swept folder deeper up", journal::FolderRemoved{"Sub/../../escape"}},
        {"absolute swept folder", journal::FolderRemoved{m_dir / "escape"}},
        {"made folder with a dot", journal::FolderMade{"./2011", 0, 0}},
        {"made folder empty level", journal::FolderMade{"2011//3", 0, 0}},
        {"intent from above",
         journal::Intent{7, journal::Action::PlaceFile, "../escape", "2011/a.jpg", {}}},
        {"intent to nothing", journal::Intent{7, journal::Action::PlaceFile, "a.jpg", "", {}}},
        {"outcome with a NUL",
         journal::Outcome{7, journal::Result::Placed, std::string("2011/a\0b", 8), {}, {}}},
    };
    for (const auto& [name, record] : cases) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string input = dir / "Photos";
        WriteFile(input + "/a.jpg", "a");
        WriteFile(input + "/Sub/s.jpg", "s");
        JournaledRun run(input, dir / "runs");
        run.MakeFolder("2011");
        run.Place("a.jpg", "2011/a.jpg");
        run.Write(record);
        const journal::RunSummary summary = run.Finish();
        const auto sorted = Snapshot(dir.path());

        const UndoPlan plan = PlanUndo(summary);
        EXPECT_EQ(plan.refusal, UndoRefusal::JournalUnreadable);
        EXPECT_NE(plan.error.message().find("path"), std::string::npos) << plan.error.message();
        EXPECT_EQ(plan.journalLine, 5u);  // after the start, two records and an outcome
        const UndoReport report = UndoRun(summary, m_asker, {dir / "log.txt", dir / "runs", {}});
        EXPECT_EQ(report.ending, UndoEnding::Refused);
        EXPECT_EQ(report.plan.refusal, UndoRefusal::JournalUnreadable);
        EXPECT_EQ(Snapshot(dir.path()), sorted);
        EXPECT_FALSE(testing::Exists(m_dir / "escape"));
    }
}

// Kills an undo at each of its changes to the file system (K = 1 ... N) and
// then runs it again: the end must be the tree from before the run.
class UndoKillTest : public UndoTest, public ::testing::WithParamInterface<bool> {
protected:
    bool acrossFileSystems() const { return GetParam(); }

    // A fresh sorted folder in `dir`, and the run that sorted it.
    struct Case {
        std::unique_ptr<TempDir> dir;
        std::unique_ptr<ScopedTmpfs> other;
        std::map<std::string, std::string> before;
        journal::RunSummary run;
    };

    Case MakeCase() {
        Case made;
        made.dir = std::make_unique<TempDir>();
        const std::string input = *made.dir / "Photos";
        auto file = [&](const std::string& relative, const std::string& text) {
            WriteFile(input + "/" + relative, text);
            testing::SetTimes(input + "/" + relative, kOld);
        };
        MakeFolderToSort(file, input);
        std::string group = "2011";
        if (acrossFileSystems()) {
            MakeFolders(input + "/2019");
            made.other = std::make_unique<ScopedTmpfs>(input + "/2019");
            group = "2019";
        }
        made.before = Snapshot(input);
        JournaledRun run(input, *made.dir / "runs");
        if (!acrossFileSystems()) {
            run.MakeFolder("2011");
        }
        run.Place("a.jpg", group + "/a.jpg");
        run.Place("link", group + "/link");
        run.Place("pipe", group + "/pipe");
        run.Place("c.jpg", "2010/c (2).jpg");
        run.Place("Trip", group + "/Trip");
        run.MakeFolder("Sub/2012");
        run.Place("Sub/s.jpg", "Sub/2012/s.jpg");
        run.Sweep("Keep");
        made.run = run.Finish();
        return made;
    }
};

TEST_P(UndoKillTest, AnUndoKilledAtAnyStepAndRunAgainEndsAsOneNeverInterrupted) {
    if (!sys::FaultSeamCompiledIn()) {
        GTEST_SKIP() << "needs the fault seam";
    }
    if (acrossFileSystems() && ::geteuid() != 0) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    std::uint64_t changes = 0;
    {
        Case clean = MakeCase();
        sys::SetFaultPlan(std::nullopt);
        ScriptedAsker asker;
        const UndoReport report = UndoRun(clean.run, asker, OptionsIn(*clean.dir));
        changes = sys::ChangeCount();
        ASSERT_EQ(report.ending, UndoEnding::Completed);
        ASSERT_EQ(Snapshot(*clean.dir / "Photos"), clean.before);
    }
    ASSERT_GT(changes, 10u);
    std::uint64_t killedWhileCompressed = 0;
    for (std::uint64_t k = 1; k <= changes; ++k) {
        const std::string context = "killed at change " + std::to_string(k);
        Case killed = MakeCase();
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            // A forked child draws the same temporary names as its parent
            // would next: it moves on past those the reruns will draw.
            for (int i = 0; i < 10000; ++i) {
                transfer::NewTemporaryName();
            }
            ScriptedAsker asker;
            sys::SetFaultPlan(sys::FaultPlan{std::nullopt, k, 0});
            UndoRun(killed.run, asker, OptionsIn(*killed.dir));
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << context;

        const journal::RunSummary run = JournaledRun::Find(*killed.dir / "runs", killed.run.id);
        if (run.undone) {
            // Killed after the undo's journal ended, while it was compressed:
            // the undo is whole, and its journal is read in either form.
            ++killedWhileCompressed;
            EXPECT_EQ(run.undoJournals.size(), 1u) << context;
            EXPECT_EQ(Snapshot(*killed.dir / "Photos"), killed.before) << context;
            continue;
        }
        ScriptedAsker asker;
        const UndoReport again = UndoRun(run, asker, OptionsIn(*killed.dir));
        EXPECT_EQ(again.ending, UndoEnding::Completed) << context;
        EXPECT_EQ(again.stayed + again.failed, 0u) << context;
        EXPECT_EQ(Snapshot(*killed.dir / "Photos"), killed.before) << context;
        EXPECT_EQ(asker.errorCount(), 0u) << context;
    }
    EXPECT_GT(killedWhileCompressed, 0u);
    std::printf("[ kill points  ] %llu changes, each killed once and run again\n",
                static_cast<unsigned long long>(changes));
}

INSTANTIATE_TEST_SUITE_P(SameAndOtherFileSystem, UndoKillTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Across" : "Within"; });

}  // namespace
}  // namespace norvane
