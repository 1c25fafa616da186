// The settings a folder was last sorted with, from the journals of real runs:
// the newest run of that very folder that ran to its end and was not taken
// back.

#include <gtest/gtest.h>
#include <stdio.h>

#include <ctime>
#include <string>

#include "engine/journal/last_run.h"
#include "engine/sort/sort_run.h"
#include "tests/engine/dated_journals.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

class LastRunTest : public ::testing::Test {
protected:
    // One run of `folder` with a file in it to place; its id.
    std::string Sort(const std::string& folder, SortSettings settings, bool stop = false) {
        testing::WriteFile(folder + "/photo" + std::to_string(++m_files) + ".jpg", "x");
        settings.inputPath = folder;
        RunOptions options;
        options.makeBackup = false;
        options.logPath = m_dir / "log.txt";
        options.journalFolder = runs();
        options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
        testing::ScriptedAsker asker;
        if (stop) {
            asker.Cancel();
        }
        const RunReport report = RunSort(settings, asker, options);
        EXPECT_EQ(report.ending == RunEnding::Completed, !stop);
        return report.runId;
    }

    std::string runs() const { return m_dir / "runs"; }

    testing::TempDir m_dir;
    int m_files = 0;
};

SortSettings Chosen(FolderDepth depth, FolderLayout layout, GroupNames names,
                    TimeStampKind time = TimeStampKind::LastModified,
                    SubfolderMode subfolders = SubfolderMode::Move) {
    SortSettings settings;
    settings.depth = depth;
    settings.layout = layout;
    settings.names = names;
    settings.timeStampKind = time;
    settings.subfolderMode = subfolders;
    return settings;
}

TEST_F(LastRunTest, TheNewestCompletedRunOfTheFolderGivesItsSettings) {
    const std::string photos = m_dir / "Photos";
    const std::string other = m_dir / "Other";
    Sort(photos, Chosen(FolderDepth::Month, FolderLayout::MultipleLevel, GroupNames::Plain));
    const std::string newest =
        Sort(photos, Chosen(FolderDepth::Day, FolderLayout::SingleLevel, GroupNames::Padded,
                            TimeStampKind::Created, SubfolderMode::Recursive));
    Sort(other, Chosen(FolderDepth::Second, FolderLayout::MultipleLevel, GroupNames::Plain));

    const std::optional<journal::LastRun> last = journal::LastCompletedRunOf(runs(), photos);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->id, newest);
    EXPECT_FALSE(last->started.empty());
    EXPECT_EQ(last->settings.inputPath, photos);
    EXPECT_EQ(last->settings.depth, FolderDepth::Day);
    EXPECT_EQ(last->settings.layout, FolderLayout::SingleLevel);
    EXPECT_EQ(last->settings.names, GroupNames::Padded);
    EXPECT_EQ(last->settings.timeStampKind, TimeStampKind::Created);
    EXPECT_EQ(last->settings.subfolderMode, SubfolderMode::Recursive);

    // The folder is known by what it is, not by its name.
    const std::string renamed = m_dir / "Photos 2026";
    ASSERT_EQ(::rename(photos.c_str(), renamed.c_str()), 0);
    const std::optional<journal::LastRun> moved = journal::LastCompletedRunOf(runs(), renamed);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->id, newest);
}

// A stopped run did not sort the folder with its settings, and a run taken
// back was not wanted: the run before them counts.
TEST_F(LastRunTest, StoppedRunsAndRunsTakenBackArePassedOver) {
    const std::string photos = m_dir / "Photos";
    const std::string kept =
        Sort(photos, Chosen(FolderDepth::Hour, FolderLayout::MultipleLevel, GroupNames::Plain));
    const std::string undone =
        Sort(photos, Chosen(FolderDepth::Year, FolderLayout::SingleLevel, GroupNames::Plain));
    testing::WriteDatedUndo(runs(), undone, photos, 0, /*finished=*/true, 1);
    const std::string cutOff =
        Sort(photos, Chosen(FolderDepth::Minute, FolderLayout::SingleLevel, GroupNames::Plain));
    testing::WriteDatedUndo(runs(), cutOff, photos, 0, /*finished=*/false, 2);
    Sort(photos, Chosen(FolderDepth::Second, FolderLayout::SingleLevel, GroupNames::Padded),
         /*stop=*/true);

    const std::optional<journal::LastRun> last = journal::LastCompletedRunOf(runs(), photos);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->id, kept);
    EXPECT_EQ(last->settings.depth, FolderDepth::Hour);
}

TEST_F(LastRunTest, AFolderNeverSortedHasNone) {
    const std::string photos = m_dir / "Photos";
    testing::MakeFolders(photos);
    EXPECT_FALSE(journal::LastCompletedRunOf(runs(), photos));
    Sort(m_dir / "Other", Chosen(FolderDepth::Day, FolderLayout::SingleLevel, GroupNames::Plain));
    EXPECT_FALSE(journal::LastCompletedRunOf(runs(), photos));
    EXPECT_FALSE(journal::LastCompletedRunOf("", photos));
}

}  // namespace
}  // namespace norvane
