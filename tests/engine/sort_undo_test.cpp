// A run and its undo together: sort a folder, take the run back from its
// journal, and the tree is as it was (paths, bytes, modification times), in
// every subfolder mode and both layouts, with a Keep-both conflict and a
// subfolder moved whole.

#include <gtest/gtest.h>

#include <ctime>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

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
class SortUndoAcrossTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::MakeFolders(m_root + "/2011");
        m_other = std::make_unique<testing::ScopedTmpfs>(m_root + "/2011");
        if (!m_other->mounted()) {
            GTEST_SKIP() << "mounting a tmpfs needs root";
        }
    }

    void Files(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            testing::WriteFile(m_root + "/" + name, std::string("bytes of ") + name);
            testing::SetTimes(m_root + "/" + name, kMarch2011);
        }
        testing::SetTimes(m_root + "/Trip", kMarch2011);
    }

    // Sorts by year and returns the run as its journal tells it.
    journal::RunSummary Sort(std::uint64_t expectedPlaced) {
        SortSettings settings;
        settings.inputPath = m_root;
        settings.depth = FolderDepth::Year;
        RunOptions options;
        options.makeBackup = false;
        options.logPath = m_dir / "log.txt";
        options.journalFolder = m_dir / "runs";
        options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
        const RunReport sorted = RunSort(settings, m_asker, options);
        EXPECT_EQ(sorted.placed, expectedPlaced);
        return testing::JournaledRun::Find(m_dir / "runs", sorted.runId);
    }

    UndoReport Undo(const journal::RunSummary& run) {
        return UndoRun(run, m_asker, {m_dir / "log.txt", m_dir / "runs", {}});
    }

    const std::int64_t kMarch2011 = LocalSeconds(2011, 3, 14);
    testing::TempDir m_dir;
    std::string m_root = m_dir / "Photos";
    std::unique_ptr<testing::ScopedTmpfs> m_other;
    testing::ScriptedAsker m_asker;
};

TEST_F(SortUndoAcrossTest, ItemsPlacedOnAnotherFileSystemComeBack) {
    Files({"a.jpg", "c.jpg", "2011/c.jpg", "Trip/x.jpg"});
    const auto before = Snapshot(m_root);
    m_asker.SetDefaultConflict(ConflictDecision::KeepBoth);

    const journal::RunSummary run = Sort(3u);
    ASSERT_TRUE(testing::Exists(m_root + "/2011/c (2).jpg"));
    const UndoReport undone = Undo(run);

    EXPECT_EQ(undone.ending, UndoEnding::Completed);
    EXPECT_EQ(undone.movedBack, 3u);
    EXPECT_EQ(Snapshot(m_root), before);
}

// After the run, the person copied two items back to their old names
// themselves (a file and a folder, times kept). The copies are theirs: the
// undo leaves both the copies and the items it placed, and says the names
// are taken.
TEST_F(SortUndoAcrossTest, CopiesMadeByThePersonAreNotTakenForHalfDoneMoves) {
    Files({"a.jpg", "Trip/x.jpg"});
    const journal::RunSummary run = Sort(2u);
    Files({"a.jpg", "Trip/x.jpg"});
    const auto before = Snapshot(m_root);

    const UndoPlan plan = PlanUndo(run);
    EXPECT_EQ(plan.goingBack, 0u);
    EXPECT_EQ(plan.staying, 2u);
    const UndoReport undone = Undo(run);
    EXPECT_EQ(undone.movedBack + undone.alreadyBack, 0u);
    EXPECT_EQ(undone.stayed, 2u);
    for (const UndoItem& item : undone.plan.items) {
        EXPECT_EQ(item.state, UndoItemState::NameTaken) << item.original;
    }
    EXPECT_EQ(Snapshot(m_root), before);
}

// A subfolder whose destination is a folder already there is merged into
// it item by item: the undo takes back each item the merge moved, whether
// the merge went through whole or a Skip left part of the subfolder behind,
// and makes again the folders the merge emptied and removed.
struct MergeCase {
    const char* name;
    std::vector<const char*> incoming;  // below Trip
    std::vector<const char*> there;     // below 2011/Trip
    std::uint64_t expectedMovedBack;
};

class SortUndoMergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(SortUndoMergeTest, TheItemsAMergeMovedGoBack) {
    const MergeCase& merge = GetParam();
    testing::TempDir dir;
    const std::string root = dir / "Photos";
    const std::int64_t march2011 = LocalSeconds(2011, 3, 14);
    for (const char* name : merge.there) {
        testing::WriteFile(root + "/2011/Trip/" + name, std::string("old ") + name);
        testing::SetTimes(root + "/2011/Trip/" + name, march2011);
    }
    for (const char* name : merge.incoming) {
        testing::WriteFile(root + "/Trip/" + name, std::string("new ") + name);
        testing::SetTimes(root + "/Trip/" + name, march2011);
    }
    testing::SetTimes(root + "/Trip", march2011);
    const auto before = Snapshot(root);

    SortSettings settings;
    settings.inputPath = root;
    settings.depth = FolderDepth::Year;
    settings.subfolderMode = SubfolderMode::Move;
    RunOptions options;
    options.makeBackup = false;
    options.logPath = dir / "log.txt";
    options.journalFolder = dir / "runs";
    options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    testing::ScriptedAsker asker;
    asker.SetDefaultConflict(ConflictDecision::Skip);
    const RunReport sorted = RunSort(settings, asker, options);
    ASSERT_EQ(sorted.ending, RunEnding::Completed);
    ASSERT_NE(Snapshot(root), before);

    const journal::RunSummary run = testing::JournaledRun::Find(dir / "runs", sorted.runId);
    const UndoPlan plan = PlanUndo(run);
    EXPECT_TRUE(plan.merged.empty());
    EXPECT_EQ(plan.goingBack, merge.expectedMovedBack);
    const UndoReport undone = UndoRun(run, asker, {options.logPath, options.journalFolder, {}});
    EXPECT_EQ(undone.ending, UndoEnding::Completed);
    EXPECT_EQ(undone.movedBack, merge.expectedMovedBack);
    EXPECT_EQ(Snapshot(root), before);
}

INSTANTIATE_TEST_SUITE_P(
    Merges, SortUndoMergeTest,
    ::testing::Values(
        // x is there already and is skipped; y goes in beside it.
        MergeCase{"InPart", {"x.jpg", "y.jpg"}, {"x.jpg"}, 1u},
        // Everything goes in, a folder inside merged in its turn: Trip and
        // Trip/deep are emptied and removed.
        MergeCase{"Whole", {"y.jpg", "deep/z.jpg", "new/w.jpg"}, {"x.jpg", "deep/v.jpg"}, 3u}),
    [](const ::testing::TestParamInfo<MergeCase>& param) { return std::string(param.param.name); });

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
