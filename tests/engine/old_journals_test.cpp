// Old runs are forgotten so that journals do not pile up, but never a
// folder's newest run, one whose undo was cut off (it may be run again) or,
// with a run, its undo journals left behind.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/journal/journal_files.h"
#include "engine/journal/old_journals.h"
#include "tests/engine/dated_journals.h"
#include "tests/support/temp_tree.h"

namespace norvane::journal {
namespace {

using testing::DatedRun;
using testing::SecondsDaysAgo;
using testing::TempDir;
using testing::WriteDatedRun;
using testing::WriteDatedUndo;

std::set<std::string> JournalNames(const std::string& folder) {
    std::set<std::string> names;
    for (const std::string& name : testing::ListTree(folder)) {
        names.insert(name);
    }
    return names;
}

std::string SortJournal(const std::string& id) {
    return JournalFileName(id, JournalKind::Sort);
}

class OldJournalsTest : public ::testing::Test {
protected:
    OldJournalsTest() { testing::MakeFolders(m_runs); }

    std::string Run(const std::string& folder, int daysAgo, bool ended = true) {
        return WriteDatedRun(m_runs, DatedRun{m_dir / folder, daysAgo, ended}, ++m_serial);
    }
    std::string Undo(const std::string& runId, const std::string& folder, int daysAgo,
                     bool finished) {
        return WriteDatedUndo(m_runs, runId, m_dir / folder, daysAgo, finished, ++m_serial);
    }
    ForgetResult Forget(int days, const std::string& folder = {}) {
        return ForgetOldRuns({.journalFolder = m_runs,
                              .olderThanSeconds = DaysBefore(SecondsDaysAgo(0), days),
                              .inputFolder = folder.empty() ? folder : m_dir / folder});
    }

    TempDir m_dir;
    std::string m_runs = m_dir / "state/runs";
    int m_serial = 0;
};

TEST_F(OldJournalsTest, RunsOlderThanTheLimitGoButEachFoldersNewestAndAnInterruptedUndoStay) {
    const std::string oldest = Run("A", 500);
    const std::string undone = Run("A", 420);
    Undo(undone, "A", 410, true);  // goes with it
    const std::string newestOfA = Run("A", 400);
    const std::string undoCutOff = Run("B", 450);
    const std::string cutOffUndo = Undo(undoCutOff, "B", 440, false);
    const std::string killed = Run("B", 430, false);
    const std::string recent = Run("B", 20);
    const std::string onlyRunOfC = Run("C", 900);

    const ForgetResult result = Forget(365);

    EXPECT_FALSE(result.error) << result.error.message();
    std::vector<std::string> removed;
    for (const RunSummary& run : result.removed) {
        removed.push_back(run.id);
    }
    // Oldest first.
    EXPECT_EQ(removed, (std::vector<std::string>{oldest, killed, undone}));
    EXPECT_EQ(JournalNames(m_runs),
              (std::set<std::string>{SortJournal(newestOfA), SortJournal(undoCutOff), cutOffUndo,
                                     SortJournal(recent), SortJournal(onlyRunOfC)}));
}

TEST_F(OldJournalsTest, ARunIsAsOldAsItsLastWriteNotItsStart) {
    const std::string rewritten = Run("A", 400);
    // Its journal was written to again lately.
    testing::SetTimes(m_runs + "/" + SortJournal(rewritten), SecondsDaysAgo(3));
    const std::string undoneLately = Run("A", 400);
    Undo(undoneLately, "A", 2, true);
    Run("A", 1);

    EXPECT_TRUE(Forget(365).removed.empty());
    EXPECT_EQ(JournalNames(m_runs).size(), 4u);
}

TEST_F(OldJournalsTest, OneFoldersRunsAreForgottenAloneAndItsNewestStaysEvenWithNoDaysLeft) {
    const std::string firstOfA = Run("A", 30);
    const std::string newestOfA = Run("A", 10);
    const std::string firstOfB = Run("B", 30);
    const std::string newestOfB = Run("B", 10);

    const ForgetResult result = Forget(0, "A/");

    ASSERT_EQ(result.removed.size(), 1u);
    EXPECT_EQ(result.removed.front().id, firstOfA);
    EXPECT_EQ(JournalNames(m_runs),
              (std::set<std::string>{SortJournal(newestOfA), SortJournal(firstOfB),
                                     SortJournal(newestOfB)}));
}

TEST_F(OldJournalsTest, NoJournalFolderIsNothingToForget) {
    const ForgetResult result = ForgetOldRuns({.journalFolder = m_dir / "none",
                                               .olderThanSeconds = SecondsDaysAgo(0),
                                               .inputFolder = {}});
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(result.removed.empty());
}

}  // namespace
}  // namespace norvane::journal
