// Sorting with a file name template: files and their sidecars are renamed
// together into the main file's folder under every clock, the plan shows
// the same names, a second run does not rename again, and undo gives every
// old name back.

#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/journal/journal_reader.h"
#include "engine/preview/plan_sort.h"
#include "engine/sort/folder_template.h"
#include "engine/sort/sort_run.h"
#include "engine/undo/undo.h"
#include "tests/engine/undo_test_support.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::LocalSeconds;

std::vector<std::string> FilesBelow(const std::string& root) {
    std::vector<std::string> files;
    for (std::string& entry : ListTree(root)) {
        if (!entry.ends_with('/')) {
            files.push_back(std::move(entry));
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class RenameSortTest : public ::testing::TestWithParam<TimeStampKind> {
protected:
    RenameSortTest() {
        testing::MakeFolders(m_root);
        m_settings.inputPath = m_root;
        m_settings.timeStampKind = GetParam();
        m_settings.depth = FolderDepth::Day;
        m_settings.names = GroupNames::Padded;
        m_options.makeBackup = false;
        m_options.logPath = m_state / "log.txt";
        m_options.journalFolder = m_state / "runs";
        m_options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    }

    void UseRenameTemplate(std::string_view text) {
        auto parsed = FolderTemplate::ParseFileName(text, EnglishNames());
        ASSERT_TRUE(std::holds_alternative<FolderTemplate>(parsed)) << text;
        m_settings.renameTemplate =
            std::make_shared<const FolderTemplate>(std::get<FolderTemplate>(std::move(parsed)));
    }

    void MakeFile(const std::string& relative, std::int64_t modified) {
        testing::WriteFile(m_root + "/" + relative, "bytes of " + relative);
        testing::SetTimes(m_root + "/" + relative, modified);
    }

    // The plan's moves, "from -> to".
    std::vector<std::string> PlannedMoves() const {
        PlanOptions options;
        options.runStartTime = m_options.runStartTime;
        const SortPlan plan = PlanSort(m_settings, options);
        std::vector<std::string> moves;
        for (std::size_t i = 0; i < plan.moveCount(); ++i) {
            moves.push_back(std::string(plan.move(i).from) + " -> " + std::string(plan.move(i).to));
        }
        std::sort(moves.begin(), moves.end());
        return moves;
    }

    RunReport Run() { return RunSort(m_settings, m_asker, m_options); }

    testing::ScopedTimeZone m_zone{"Europe/Berlin"};
    testing::TempDir m_dir;
    testing::TempDir m_state;
    std::string m_root = m_dir / "Photos";
    SortSettings m_settings;
    RunOptions m_options;
    testing::ScriptedAsker m_asker;
};

// The sidecars are older than their photo: by their own clock they would go
// to another day, under another name.
TEST_P(RenameSortTest, SidecarsAreRenamedWithTheirFileAndUndoGivesEveryNameBack) {
    UseRenameTemplate("%Y%m%d-%H%M%S");
    MakeFile("IMG_1234.CR2", LocalSeconds(2019, 3, 14, 12, 30, 5));
    MakeFile("IMG_1234.xmp", LocalSeconds(2018, 1, 2, 10, 0));
    MakeFile("IMG_1234.CR2.xmp", LocalSeconds(2018, 1, 2, 10, 0));
    MakeFile("notes.txt", LocalSeconds(2020, 5, 5, 1, 2, 3));
    const auto before = testing::Snapshot(m_root);

    EXPECT_EQ(PlannedMoves(), (std::vector<std::string>{
                                  "IMG_1234.CR2 -> 2019/03/14/20190314-123005.CR2",
                                  "IMG_1234.CR2.xmp -> 2019/03/14/20190314-123005.CR2.xmp",
                                  "IMG_1234.xmp -> 2019/03/14/20190314-123005.xmp",
                                  "notes.txt -> 2020/05/05/20200505-010203.txt",
                              }));

    const RunReport sorted = Run();
    ASSERT_EQ(sorted.ending, RunEnding::Completed);
    EXPECT_EQ(sorted.placed, 4u);
    EXPECT_EQ(FilesBelow(m_root), (std::vector<std::string>{
                                      "2019/03/14/20190314-123005.CR2",
                                      "2019/03/14/20190314-123005.CR2.xmp",
                                      "2019/03/14/20190314-123005.xmp",
                                      "2020/05/05/20200505-010203.txt",
                                  }));

    const journal::RunSummary run =
        testing::JournaledRun::Find(m_options.journalFolder, sorted.runId);
    ASSERT_EQ(run.id, sorted.runId);
    const UndoReport undone =
        UndoRun(run, m_asker, {m_options.logPath, m_options.journalFolder, {}});
    EXPECT_EQ(undone.ending, UndoEnding::Completed);
    EXPECT_EQ(undone.movedBack, 4u);
    EXPECT_EQ(testing::Snapshot(m_root), before);
}

// Files an earlier run renamed, put back into the folder by hand, keep
// their names when the folder is sorted again.
TEST_P(RenameSortTest, RenamingTwiceRenamesOnce) {
    UseRenameTemplate("%Y-%m-%d {name}");
    MakeFile("a.jpg", LocalSeconds(2019, 3, 14, 9, 5, 7));
    MakeFile("a.xmp", LocalSeconds(2019, 3, 14, 9, 5, 7));
    ASSERT_EQ(Run().placed, 2u);
    const std::vector<std::string> once = {"2019/03/14/2019-03-14 a.jpg",
                                           "2019/03/14/2019-03-14 a.xmp"};
    ASSERT_EQ(FilesBelow(m_root), once);
    for (const char* name : {"2019-03-14 a.jpg", "2019-03-14 a.xmp"}) {
        ASSERT_EQ(::rename((m_root + "/2019/03/14/" + name).c_str(), (m_root + "/" + name).c_str()),
                  0);
    }

    const RunReport again = Run();

    EXPECT_EQ(again.placed, 2u);
    EXPECT_EQ(FilesBelow(m_root), once);
}

// Counted names an earlier run gave, put back into the folder by hand, keep
// their counts when it is sorted again, and a new photo of the same second
// counts past them: nobody is asked.
TEST_P(RenameSortTest, CountedNamesAreKeptWhenSortedAgain) {
    UseRenameTemplate("%Y%m%d-%H%M%S-{n}");
    const std::int64_t second = LocalSeconds(2019, 3, 14, 9, 5, 7);
    MakeFile("a.jpg", second);
    MakeFile("b.jpg", second);
    MakeFile("b.xmp", second);
    ASSERT_EQ(Run().placed, 3u);
    const std::vector<std::string> once = FilesBelow(m_root);
    ASSERT_EQ(once, (std::vector<std::string>{"2019/03/14/20190314-090507-1.jpg",
                                              "2019/03/14/20190314-090507-2.jpg",
                                              "2019/03/14/20190314-090507-2.xmp"}));
    for (const std::string& path : once) {
        const std::string name = path.substr(path.rfind('/') + 1);
        ASSERT_EQ(::rename((m_root + "/" + path).c_str(), (m_root + "/" + name).c_str()), 0);
    }
    // New, of the same second, and listed before the kept names or after
    // them: it counts past them either way.
    MakeFile("0.jpg", second);
    EXPECT_EQ(PlannedMoves(), (std::vector<std::string>{
                                  "0.jpg -> 2019/03/14/20190314-090507-3.jpg",
                                  "20190314-090507-1.jpg -> 2019/03/14/20190314-090507-1.jpg",
                                  "20190314-090507-2.jpg -> 2019/03/14/20190314-090507-2.jpg",
                                  "20190314-090507-2.xmp -> 2019/03/14/20190314-090507-2.xmp",
                              }));

    const RunReport again = Run();

    EXPECT_EQ(again.placed, 4u);
    EXPECT_EQ(m_asker.conflictCount(), 0u);
    EXPECT_EQ(FilesBelow(m_root),
              (std::vector<std::string>{
                  "2019/03/14/20190314-090507-1.jpg", "2019/03/14/20190314-090507-2.jpg",
                  "2019/03/14/20190314-090507-2.xmp", "2019/03/14/20190314-090507-3.jpg"}));
}

// Two photos of the same second: the counter gives each its own name, and
// nobody is asked.
TEST_P(RenameSortTest, TheCounterMakesATakenNameFreeAsThePlanSays) {
    UseRenameTemplate("%Y%m%d-%H%M%S-{n}");
    MakeFile("a.jpg", LocalSeconds(2019, 3, 14, 9, 5, 7));
    MakeFile("b.jpg", LocalSeconds(2019, 3, 14, 9, 5, 7));
    MakeFile("b.xmp", LocalSeconds(2019, 3, 14, 9, 5, 7));
    // An earlier run's file has the first name already.
    MakeFile("2019/03/14/20190314-090507-1.jpg", LocalSeconds(2019, 3, 14, 9, 5, 7));

    EXPECT_EQ(PlannedMoves(), (std::vector<std::string>{
                                  "a.jpg -> 2019/03/14/20190314-090507-2.jpg",
                                  "b.jpg -> 2019/03/14/20190314-090507-3.jpg",
                                  "b.xmp -> 2019/03/14/20190314-090507-3.xmp",
                              }));
    const RunReport sorted = Run();

    EXPECT_EQ(sorted.placed, 3u);
    EXPECT_EQ(m_asker.conflictCount(), 0u);
    EXPECT_EQ(FilesBelow(m_root), (std::vector<std::string>{
                                      "2019/03/14/20190314-090507-1.jpg",
                                      "2019/03/14/20190314-090507-2.jpg",
                                      "2019/03/14/20190314-090507-3.jpg",
                                      "2019/03/14/20190314-090507-3.xmp",
                                  }));
}

INSTANTIATE_TEST_SUITE_P(EveryClock, RenameSortTest,
                         ::testing::Values(TimeStampKind::LastModified, TimeStampKind::DateTaken),
                         [](const ::testing::TestParamInfo<TimeStampKind>& param) {
                             return param.param == TimeStampKind::DateTaken ? "DateTaken"
                                                                            : "LastModified";
                         });

}  // namespace
}  // namespace norvane
