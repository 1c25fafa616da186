// Old runs are forgotten so that journals do not pile up, but never a
// folder's newest run, one whose undo was cut off (it may be run again) or,
// with a run, its undo journals left behind.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <fcntl.h>

#include "engine/core/unique_fd.h"
#include "engine/journal/compress_journal.h"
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

// Fills a journal folder with runs and undos of chosen ages, calls ForgetOldRuns and compares the
// runs it reports as removed, and the files left on disk, with what the rules allow. The fixture
// writes the journals through Run and Undo and turns a number of days into a time limit in Forget.
// Expected files are given as names: the id of a run goes through SortJournal, while the result of
// Undo is compared as it stands. JournalNames returns a set, so these comparisons do not depend on
// the order of listing.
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
    // Member initialisers run before this body, so m_runs already holds its path when the folder
    // is made.
    OldJournalsTest() { testing::MakeFolders(m_runs); }

    std::string Run(const std::string& folder, int daysAgo, bool ended = true) {
        // The serial is raised for every journal. It is the only argument that differs when a test
        // asks for the same folder and age twice, as with Run("A", 400).
        return WriteDatedRun(m_runs, DatedRun{m_dir / folder, daysAgo, ended}, ++m_serial);
    }
    std::string Undo(const std::string& runId, const std::string& folder, int daysAgo,
                     bool finished) {
        return WriteDatedUndo(m_runs, runId, m_dir / folder, daysAgo, finished, ++m_serial);
    }
    ForgetResult Forget(int days, const std::string& folder = {}) {
        // An empty folder name is passed on empty, not joined to m_dir, so that Forget(365) covers
        // the runs of every folder.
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

    // With a limit of 365 days, A loses its runs of 500 and 420 days and keeps the one of 400 as
    // its newest. B loses the killed run of 430 days but keeps the older one of 450, whose undo
    // was cut off. C keeps its only run, 900 days old.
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
    // Gives A a newer run, so that the two started 400 days ago can stay only because of their
    // late writes, not for being the newest.
    Run("A", 1);

    EXPECT_TRUE(Forget(365).removed.empty());
    EXPECT_EQ(JournalNames(m_runs).size(), 4u);
}

TEST_F(OldJournalsTest, OneFoldersRunsAreForgottenAloneAndItsNewestStaysEvenWithNoDaysLeft) {
    const std::string firstOfA = Run("A", 30);
    const std::string newestOfA = Run("A", 10);
    const std::string firstOfB = Run("B", 30);
    const std::string newestOfB = Run("B", 10);

    // Zero days puts the limit at the present, so both runs of A are old enough and only the rule
    // about the newest saves one. The slash at the end must still match the folder that was
    // journaled without it.
    const ForgetResult result = Forget(0, "A/");

    ASSERT_EQ(result.removed.size(), 1u);
    EXPECT_EQ(result.removed.front().id, firstOfA);
    EXPECT_EQ(JournalNames(m_runs),
              (std::set<std::string>{SortJournal(newestOfA), SortJournal(firstOfB),
                                     SortJournal(newestOfB)}));
}

// A finished run's journal is kept compressed; a kill while it was being
// compressed leaves both forms, or the plain one and the compressed one's
// temporary file.
TEST_F(OldJournalsTest, AnOldRunGoesInEitherFormOrBothAndSoDoesAStaleCompressionLeftBehind) {
    const UniqueFd runs(::open(m_runs.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const auto compress = [&](const std::string& id, int daysAgo) {
        const std::string plain = m_runs + "/" + SortJournal(id);
        // The text is read before the plain file is replaced, so that a caller can write it back
        // and have both forms.
        const std::string text = testing::ReadFile(plain);
        EXPECT_FALSE(ReplaceWithCompressed(runs.get(), SortJournal(id)));
        testing::SetTimes(plain + ".gz", SecondsDaysAgo(daysAgo));
        return text;
    };
    const std::string compressed = Run("A", 500);
    compress(compressed, 500);
    const std::string both = Run("A", 450);
    const std::string text = compress(both, 450);
    // Puts the plain journal back beside the compressed one. It is then dated back, because a file
    // written just now would make the run look recent.
    testing::WriteFile(m_runs + "/" + SortJournal(both), text);
    testing::SetTimes(m_runs + "/" + SortJournal(both), SecondsDaysAgo(450));
    const std::string newest = Run("A", 400);
    const std::string stale = "." + SortJournal(newest) + ".gz.part";
    testing::WriteFile(m_runs + "/" + stale, "cut off");
    testing::SetTimes(m_runs + "/" + stale, SecondsDaysAgo(2));
    const std::string going = "." + SortJournal(Run("B", 0)) + ".gz.part";
    testing::WriteFile(m_runs + "/" + going, "being written");

    const ForgetResult result = Forget(365);

    EXPECT_FALSE(result.error) << result.error.message();
    std::vector<std::string> removed;
    for (const RunSummary& run : result.removed) {
        removed.push_back(run.id);
    }
    EXPECT_EQ(removed, (std::vector<std::string>{compressed, both}));
    // The stale temporary file is not looked up by name: with three entries accounted for, the
    // count leaves no room for it.
    const std::set<std::string> left = JournalNames(m_runs);
    EXPECT_EQ(left.count(SortJournal(newest)), 1u);
    EXPECT_EQ(left.count(going), 1u);
    EXPECT_EQ(left.size(), 3u);  // and the run of B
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
