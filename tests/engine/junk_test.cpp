// Junk (thumbnail caches, indexes, trash, resource forks) stays where it is
// in a sort and in its plan, counted and named; turned off, it is sorted
// like anything else.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "engine/preview/plan_sort.h"
#include "engine/sort/junk_names.h"
#include "engine/sort/sort_run.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::LocalSeconds;
using testing::SetTimes;
using testing::WriteFile;

// Checks which names count as junk, and that a real sort and its plan agree on leaving them. The
// name table calls IsJunkName directly, while the fixture builds one small photo tree on disk,
// every file stamped 14 March 2011, which each later test takes afresh. One test runs RunSort over
// it and compares the tree, the counts and the paths; another asks PlanSort with the same settings
// and expects the same five items. The last clears leaveJunk before the run and expects all seven
// files under year folders.
struct NameCase {
    const char* name;
    bool isFolder;
    bool junk;
};

// The flag is half of each case: "lost+found" is junk as a folder but not as a file, and
// ".DS_Store" the other way round. "THUMBS.DB" shows that letter case does not matter for that
// name, and "._" alone is not junk because nothing follows the prefix.
TEST(JunkNames, NamesAreJunkOnlyAsTheKindOfEntryTheyAre) {
    const std::vector<NameCase> cases{
        {".DS_Store", false, true},
        {"Thumbs.db", false, true},
        {"THUMBS.DB", false, true},
        {"desktop.ini", false, true},
        {"._IMG_0001.JPG", false, true},
        {".thumbnails", true, true},
        {"@eaDir", true, true},
        {"#recycle", true, true},
        {".Trashes", true, true},
        {".Spotlight-V100", true, true},
        {".fseventsd", true, true},
        {"System Volume Information", true, true},
        {"$RECYCLE.BIN", true, true},
        {"lost+found", true, true},
        // A file of a junk folder's name, or a folder of a junk file's, is
        // the user's own; so are names that only look alike.
        {"lost+found", false, false},
        {".DS_Store", true, false},
        {"._", false, false},
        {"._x", true, false},
        {"Thumbs.db.jpg", false, false},
        {"IMG_0001.JPG", false, false},
        {".thumbnails2", true, false},
    };
    for (const NameCase& c : cases) {
        // The streamed name and kind identify the failing row, since the loop goes on after a
        // mismatch and some names appear twice in the table.
        EXPECT_EQ(IsJunkName(c.name, c.isFolder), c.junk)
            << c.name << (c.isFolder ? " (folder)" : " (file)");
    }
}

class JunkSortTest : public ::testing::Test {
protected:
    // The log and journals go under "state", beside "Photos" and not in it, so the exact tree
    // listings below see only what the sort itself did.
    JunkSortTest() {
        m_settings.inputPath = m_root;
        m_settings.depth = FolderDepth::Year;
        m_settings.subfolderMode = SubfolderMode::Recursive;
        m_options.makeBackup = false;
        m_options.logPath = m_dir / "state/log.txt";
        m_options.journalFolder = m_dir / "state/runs";
        // A start time 1000 seconds ahead of the clock makes everything written here older than
        // the start of the run.
        m_options.runStartTime = std::time(nullptr) + 1000;
        const std::int64_t stamp = LocalSeconds(2011, 3, 14);
        for (const char* file : {"a.jpg", ".DS_Store", "Thumbs.db", "._a.jpg", "Card/b.jpg",
                                 "Card/desktop.ini", "@eaDir/a.jpg/SYNOPHOTO_THUMB_S.jpg"}) {
            WriteFile(m_root + "/" + file, file);
            // Stamping has to follow writing, because writing a file sets its modification time to
            // now and it would no longer sort into 2011.
            SetTimes(m_root + "/" + file, stamp);
        }
    }

    testing::TempDir m_dir;
    // Built from m_dir, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string m_root = m_dir / "Photos";
    SortSettings m_settings;
    RunOptions m_options;
    testing::ScriptedAsker m_asker;
};

TEST_F(JunkSortTest, JunkStaysWhereItIsAndIsCountedAndNamed) {
    const RunReport report = RunSort(m_settings, m_asker, m_options);

    ASSERT_EQ(report.ending, RunEnding::Completed);
    // The comparison is exact and in byte order, so a stray or missing entry fails too. Card shows
    // both outcomes side by side: b.jpg moves into Card/2011 while desktop.ini stays next to that
    // new folder.
    EXPECT_EQ(ListTree(m_root),
              (std::vector<std::string>{".DS_Store", "._a.jpg", "2011/", "2011/a.jpg", "@eaDir/",
                                        "@eaDir/a.jpg/", "@eaDir/a.jpg/SYNOPHOTO_THUMB_S.jpg",
                                        "Card/", "Card/2011/", "Card/2011/b.jpg",
                                        "Card/desktop.ini", "Thumbs.db"}));
    EXPECT_EQ(report.placed, 2u);
    // Five entries, not files met on a walk into junk: @eaDir counts once for the whole folder,
    // and the thumbnail inside it adds nothing. The two placed are a.jpg and Card/b.jpg.
    EXPECT_EQ(report.leftJunk, 5u);
    EXPECT_EQ(report.skipped + report.failed, 0u) << "junk is no failure";
    const std::string top = m_root + "/";
    // The report names junk by full path and gives a junk folder as one entry without a trailing
    // slash.
    EXPECT_EQ(report.junkPaths,
              (std::vector<std::string>{top + ".DS_Store", top + "._a.jpg", top + "@eaDir",
                                        top + "Card/desktop.ini", top + "Thumbs.db"}));
}

TEST_F(JunkSortTest, ThePlanLeavesTheSameJunk) {
    // The plan gets the same start time, log path and journal folder as the run would, so a
    // difference in the result cannot come from different inputs.
    const SortPlan plan = PlanSort(m_settings, {.runStartTime = m_options.runStartTime,
                                                .logPath = m_options.logPath,
                                                .journalFolder = m_options.journalFolder});
    std::vector<std::string> junk;
    for (std::size_t i = 0; i < plan.leftAloneCount(); ++i) {
        const LeftAloneItem item = plan.leftAlone(i);
        // Items can be left alone for other reasons, so only those marked as junk are gathered for
        // the comparison.
        if (item.reason == LeftAloneReason::Junk) {
            junk.emplace_back(item.path);
        }
    }
    // Unlike the run's report, the plan gives paths relative to the input folder; the items and
    // their order are the same.
    EXPECT_EQ(junk, (std::vector<std::string>{".DS_Store", "._a.jpg", "@eaDir", "Card/desktop.ini",
                                              "Thumbs.db"}));
    EXPECT_EQ(plan.counts().leftJunk, 5u);
    EXPECT_EQ(plan.counts().toPlace, 2u);
}

TEST_F(JunkSortTest, TurnedOffJunkIsSortedLikeAnyFile) {
    m_settings.leaveJunk = false;

    const RunReport report = RunSort(m_settings, m_asker, m_options);

    ASSERT_EQ(report.ending, RunEnding::Completed);
    EXPECT_EQ(report.leftJunk, 0u);
    // Each file goes into a 2011 folder inside the folder it was in. The "a.jpg" under @eaDir is
    // itself a folder despite its name, so the year folder appears within it.
    EXPECT_EQ(ListTree(m_root), (std::vector<std::string>{
                                    "2011/", "2011/.DS_Store", "2011/._a.jpg", "2011/Thumbs.db",
                                    "2011/a.jpg", "@eaDir/", "@eaDir/a.jpg/", "@eaDir/a.jpg/2011/",
                                    "@eaDir/a.jpg/2011/SYNOPHOTO_THUMB_S.jpg", "Card/",
                                    "Card/2011/", "Card/2011/b.jpg", "Card/2011/desktop.ini"}));
}

}  // namespace
}  // namespace norvane
