// A run and its undo together: sort a folder, take the run back from its
// journal, and the tree is as it was (paths, bytes, modification times), in
// every subfolder mode and both layouts, with a Keep-both conflict and a
// subfolder moved whole.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <tuple>

#include "engine/journal/journal_reader.h"
#include "engine/sort/sort_run.h"
#include "engine/undo/undo.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/engine/undo_test_support.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::LocalSeconds;
using testing::Snapshot;

class SortUndoTest : public ::testing::TestWithParam<std::tuple<SubfolderMode, FolderLayout>> {
protected:
    void File(const std::string& relative, std::int64_t stamp) {
        testing::WriteFile(m_root + "/" + relative, "bytes of " + relative);
        testing::SetTimes(m_root + "/" + relative, stamp);
    }

    testing::TempDir m_dir;
    std::string m_root = m_dir / "Photos";
};

TEST_P(SortUndoTest, ARunTakenBackLeavesTheFolderAsItWas) {
    const auto [mode, layout] = GetParam();
    const bool nested = layout == FolderLayout::MultipleLevel;
    const std::int64_t march2011 = LocalSeconds(2011, 3, 14);
    const std::int64_t may2012 = LocalSeconds(2012, 5, 1);
    File("a.jpg", march2011);
    File("b.jpg", may2012);
    File("c.jpg", march2011);
    // An earlier run's group folder that already has a c.jpg: Keep both.
    File(nested ? "2011/3/c.jpg" : "20113/c.jpg", march2011 - 86400);
    File("Trip/x.jpg", may2012);
    File("Trip/deep/y.jpg", march2011);
    testing::SetTimes(m_root + "/Trip", may2012);
    testing::MakeFolders(m_root + "/Keep me empty");
    const auto before = Snapshot(m_root);

    SortSettings settings;
    settings.inputPath = m_root;
    settings.depth = FolderDepth::Month;
    settings.layout = layout;
    settings.subfolderMode = mode;
    RunOptions options;
    options.makeBackup = false;
    options.logPath = m_dir / "log.txt";
    options.journalFolder = m_dir / "runs";
    // Well after the files were made: none is newer than the run.
    options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    testing::ScriptedAsker asker;
    asker.SetDefaultConflict(ConflictDecision::KeepBoth);
    const RunReport sorted = RunSort(settings, asker, options);
    ASSERT_EQ(sorted.ending, RunEnding::Completed);
    ASSERT_EQ(asker.conflictCount(), 1u);
    // Move: a, b, c, Trip and the empty folder; Recursive: a, b, c and
    // Trip's two files.
    const std::uint64_t expectedPlaced = mode == SubfolderMode::DontMove ? 3u : 5u;
    ASSERT_EQ(sorted.placed, expectedPlaced);
    ASSERT_NE(Snapshot(m_root), before);

    const journal::RunSummary run = testing::JournaledRun::Find(m_dir / "runs", sorted.runId);
    ASSERT_EQ(run.id, sorted.runId);
    EXPECT_TRUE(run.end);
    EXPECT_EQ(run.itemsPlaced, expectedPlaced);
    const UndoPlan plan = PlanUndo(run);
    EXPECT_EQ(plan.goingBack, expectedPlaced);
    EXPECT_EQ(plan.staying + plan.filesReplaced, 0u);

    const UndoReport undone = UndoRun(run, asker, {options.logPath, options.journalFolder, {}});
    EXPECT_EQ(undone.ending, UndoEnding::Completed);
    EXPECT_EQ(undone.movedBack, expectedPlaced);
    EXPECT_EQ(Snapshot(m_root), before);
}

// The earlier group folder "2011" is another file system: the run's moves
// into it copy, and so do the moves back.
TEST(SortUndoAcrossTest, ItemsPlacedOnAnotherFileSystemComeBack) {
    testing::TempDir dir;
    const std::string root = dir / "Photos";
    testing::MakeFolders(root + "/2011");
    testing::ScopedTmpfs other(root + "/2011");
    if (!other.mounted()) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    const std::int64_t march2011 = LocalSeconds(2011, 3, 14);
    for (const char* name : {"a.jpg", "c.jpg", "2011/c.jpg", "Trip/x.jpg"}) {
        testing::WriteFile(root + "/" + name, std::string("bytes of ") + name);
        testing::SetTimes(root + "/" + name, march2011);
    }
    testing::SetTimes(root + "/Trip", march2011);
    const auto before = Snapshot(root);

    SortSettings settings;
    settings.inputPath = root;
    settings.depth = FolderDepth::Year;
    RunOptions options;
    options.makeBackup = false;
    options.logPath = dir / "log.txt";
    options.journalFolder = dir / "runs";
    options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    testing::ScriptedAsker asker;
    asker.SetDefaultConflict(ConflictDecision::KeepBoth);
    const RunReport sorted = RunSort(settings, asker, options);
    ASSERT_EQ(sorted.placed, 3u);
    ASSERT_TRUE(testing::Exists(root + "/2011/c (2).jpg"));

    const journal::RunSummary run = testing::JournaledRun::Find(dir / "runs", sorted.runId);
    const UndoReport undone = UndoRun(run, asker, {options.logPath, options.journalFolder, {}});
    EXPECT_EQ(undone.ending, UndoEnding::Completed);
    EXPECT_EQ(undone.movedBack, 3u);
    EXPECT_EQ(Snapshot(root), before);
}

// After the run, the person copied two items back to their old names
// themselves (a file and a folder, times kept). The copies are theirs: the
// undo leaves both the copies and the items it placed, and says the names
// are taken.
TEST(SortUndoAcrossTest, CopiesMadeByThePersonAreNotTakenForHalfDoneMoves) {
    testing::TempDir dir;
    const std::string root = dir / "Photos";
    testing::MakeFolders(root + "/2011");
    testing::ScopedTmpfs other(root + "/2011");
    if (!other.mounted()) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    const std::int64_t march2011 = LocalSeconds(2011, 3, 14);
    for (const char* name : {"a.jpg", "Trip/x.jpg"}) {
        testing::WriteFile(root + "/" + name, std::string("bytes of ") + name);
        testing::SetTimes(root + "/" + name, march2011);
    }
    testing::SetTimes(root + "/Trip", march2011);

    SortSettings settings;
    settings.inputPath = root;
    settings.depth = FolderDepth::Year;
    RunOptions options;
    options.makeBackup = false;
    options.logPath = dir / "log.txt";
    options.journalFolder = dir / "runs";
    options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    testing::ScriptedAsker asker;
    const RunReport sorted = RunSort(settings, asker, options);
    ASSERT_EQ(sorted.placed, 2u);
    testing::WriteFile(root + "/a.jpg", "bytes of a.jpg");
    testing::SetTimes(root + "/a.jpg", march2011);
    testing::WriteFile(root + "/Trip/x.jpg", "bytes of Trip/x.jpg");
    testing::SetTimes(root + "/Trip/x.jpg", march2011);
    testing::SetTimes(root + "/Trip", march2011);
    const auto before = Snapshot(root);

    const journal::RunSummary run = testing::JournaledRun::Find(dir / "runs", sorted.runId);
    const UndoPlan plan = PlanUndo(run);
    EXPECT_EQ(plan.goingBack, 0u);
    EXPECT_EQ(plan.staying, 2u);
    const UndoReport undone = UndoRun(run, asker, {options.logPath, options.journalFolder, {}});
    EXPECT_EQ(undone.movedBack + undone.alreadyBack, 0u);
    EXPECT_EQ(undone.stayed, 2u);
    for (const UndoItem& item : undone.plan.items) {
        EXPECT_EQ(item.state, UndoItemState::NameTaken) << item.original;
    }
    EXPECT_EQ(Snapshot(root), before);
}

std::string CaseName(
    const ::testing::TestParamInfo<std::tuple<SubfolderMode, FolderLayout>>& info) {
    static const char* const kModes[] = {"Move", "DontMove", "Recursive"};
    return std::string(kModes[static_cast<int>(std::get<0>(info.param))]) +
           (std::get<1>(info.param) == FolderLayout::MultipleLevel ? "Nested" : "Joined");
}

INSTANTIATE_TEST_SUITE_P(
    ModesAndLayouts, SortUndoTest,
    ::testing::Combine(::testing::Values(SubfolderMode::Move, SubfolderMode::DontMove,
                                         SubfolderMode::Recursive),
                       ::testing::Values(FolderLayout::MultipleLevel, FolderLayout::SingleLevel)),
    CaseName);

}  // namespace
}  // namespace norvane
