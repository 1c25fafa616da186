// A state folder, journal folder or run log inside the folder being sorted
// stays where it is, in every subfolder mode, in a run and in its plan.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/preview/plan_sort.h"
#include "engine/sort/sort_run.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::LocalSeconds;
using testing::MakeFolders;
using testing::ReadFile;
using testing::ScopedEnvironmentValue;
using testing::ScriptedAsker;
using testing::SetTimes;
using testing::TempDir;
using testing::WriteFile;

using Tree = std::vector<std::string>;

// Sorts a folder that contains the program's own state folder, journal folder or log, and checks
// that these keep their place while the photo a.jpg goes to its day. The fixture dates everything
// it makes to 2011, so age alone never explains why something stayed. RunIn and PlanIn take the
// same settings and differ in whether files are really moved. Most tests go through the three
// modes in one tree, so each round has to make a.jpg again and remove the sorted copy before the
// next. ModeName only labels the round in a failure message.
const char* ModeName(SubfolderMode mode) {
    switch (mode) {
        case SubfolderMode::Move:
            return "move";
        case SubfolderMode::DontMove:
            return "don't move";
        case SubfolderMode::Recursive:
            break;
    }
    return "recursive";
}

constexpr SubfolderMode kEveryMode[] = {SubfolderMode::Move, SubfolderMode::DontMove,
                                        SubfolderMode::Recursive};

// The folder "Photos" holds a.jpg; everything in it is dated 2011-03-14,
// the run starts long after.
class OwnStateTest : public ::testing::Test {
protected:
    OwnStateTest() {
        m_settings.depth = FolderDepth::Day;
        m_options.makeBackup = false;
        m_options.runStartTime = LocalSeconds(2030, 1, 1);
        MakeOld("a.jpg");
    }

    // Writes first and sets the times afterwards, since creating an entry gives its folder a new
    // time. For "state/norvane/log.txt" the loop dates the file, then "state/norvane", then
    // "state"; with no slash left the path becomes empty and the loop ends.
    void MakeOld(const std::string& relative, const std::string& contents = "old") {
        WriteFile(m_root + "/" + relative, contents);
        // Every level, so that nothing is left alone for being new.
        for (std::string path = relative; !path.empty();
             path = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'))) {
            SetTimes(m_root + "/" + path, LocalSeconds(2011, 3, 14));
        }
    }

    RunReport RunIn(SubfolderMode mode) {
        // Works on a copy, so the mode of one round does not stay behind in m_settings.
        SortSettings settings = m_settings;
        settings.inputPath = m_root;
        settings.subfolderMode = mode;
        return RunSort(settings, m_asker, m_options);
    }

    SortPlan PlanIn(SubfolderMode mode) const {
        SortSettings settings = m_settings;
        settings.inputPath = m_root;
        settings.subfolderMode = mode;
        // Passes on the start time, log path and journal folder of the run options, so that a plan
        // has the same paths to leave alone as a run.
        PlanOptions options;
        options.runStartTime = m_options.runStartTime;
        options.logPath = m_options.logPath;
        options.journalFolder = m_options.journalFolder;
        return PlanSort(settings, options);
    }

    // The entries of the tree that lie below `prefix`.
    Tree Below(const std::string& prefix) const {
        Tree below;
        for (const std::string& entry : ListTree(m_root)) {
            // Searching backwards from position 0 can only match at the start, which makes this a
            // prefix test. Folders are listed with a slash at the end, so Below("Notes/") includes
            // "Notes/" itself.
            if (entry.rfind(prefix, 0) == 0) {
                below.push_back(entry);
            }
        }
        return below;
    }

    TempDir m_dir;
    std::string m_root = m_dir / "Photos";
    // Points HOME into the temporary folder while the fixture lives, so that a lookup of it does
    // not reach the user's own.
    ScopedEnvironmentValue m_home{"HOME", m_dir / "home"};
    SortSettings m_settings;
    RunOptions m_options;
    ScriptedAsker m_asker;
};

TEST_F(OwnStateTest, AStateFolderInsideTheSortedFolderKeepsItsJournalsAndLog) {
    // Named through a link, so that only the identity tells it is the same.
    const std::string link = m_dir / "state-link";
    // The target does not exist yet, which symlink allows; the MakeOld calls below create it.
    ASSERT_EQ(::symlink((m_root + "/state").c_str(), link.c_str()), 0);
    const ScopedEnvironmentValue state("XDG_STATE_HOME", link);
    MakeOld("state/norvane/runs/20110314T120000.000000000Z-7.sort.jsonl", "{}\n");
    MakeOld("state/norvane/log.txt", "an earlier run's line\r\n");

    for (const SubfolderMode mode : kEveryMode) {
        SCOPED_TRACE(ModeName(mode));
        MakeOld("a.jpg");
        // The log grows with every round, so what it must still begin with is read again just
        // before each run.
        const std::string earlierLog = ReadFile(m_root + "/state/norvane/log.txt");

        const RunReport report = RunIn(mode);

        EXPECT_EQ(report.placed, 1u);
        EXPECT_EQ(report.journalPath.rfind(link + "/norvane/runs/", 0), 0u) << report.journalPath;
        const Tree stateTree = Below("state/");
        // Entries are looked up one by one because each run adds a journal of its own to this
        // folder.
        EXPECT_NE(std::find(stateTree.begin(), stateTree.end(),
                            "state/norvane/runs/20110314T120000.000000000Z-7.sort.jsonl"),
                  stateTree.end());
        EXPECT_NE(std::find(stateTree.begin(), stateTree.end(), "state/norvane/log.txt"),
                  stateTree.end());
        // The log was written where it is, after what was in it.
        EXPECT_EQ(ReadFile(m_root + "/state/norvane/log.txt").rfind(earlierLog, 0), 0u);
        EXPECT_GT(ReadFile(m_root + "/state/norvane/log.txt").size(), earlierLog.size());
        // The state folder is as old as the photo, so a run that took it for an ordinary folder
        // could have put it in here.
        EXPECT_EQ(Below("2011/"), (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg"}));
        ::unlink((m_root + "/2011/3/14/a.jpg").c_str());
    }
}

TEST_F(OwnStateTest, ALogAndJournalFolderNamedInsideTheSortedFolderStayWhereTheyAre) {
    // The default state folder lies outside the sorted one here, so only the two paths named below
    // are put to the test.
    const ScopedEnvironmentValue state("XDG_STATE_HOME", m_dir / "state");
    m_options.logPath = m_root + "/Notes/norvane.log";
    m_options.journalFolder = m_root + "/journals";
    MakeOld("Notes/norvane.log", "an earlier run's line\r\n");
    MakeOld("Notes/todo.txt");
    MakeOld("journals/20110314T120000.000000000Z-7.sort.jsonl", "{}\n");

    for (const SubfolderMode mode : kEveryMode) {
        SCOPED_TRACE(ModeName(mode));
        MakeOld("a.jpg");

        RunIn(mode);

        EXPECT_NE(ReadFile(m_root + "/Notes/norvane.log"), "an earlier run's line\r\n");
        const Tree journals = Below("journals/");
        EXPECT_NE(std::find(journals.begin(), journals.end(),
                            "journals/20110314T120000.000000000Z-7.sort.jsonl"),
                  journals.end());
        // The folder that holds the log is walked in its turn, never moved whole.
        const Tree notes = Below("Notes/");
        if (mode == SubfolderMode::Recursive) {
            EXPECT_EQ(notes, (Tree{"Notes/", "Notes/2011/", "Notes/2011/3/", "Notes/2011/3/14/",
                                   "Notes/2011/3/14/todo.txt", "Notes/norvane.log"}));
            std::rename((m_root + "/Notes/2011/3/14/todo.txt").c_str(),
                        (m_root + "/Notes/todo.txt").c_str());
        } else {
            EXPECT_EQ(notes, (Tree{"Notes/", "Notes/norvane.log", "Notes/todo.txt"}));
        }
        ::unlink((m_root + "/2011/3/14/a.jpg").c_str());
    }
}

TEST_F(OwnStateTest, ALogInTheSortedFolderItselfIsWrittenWhereItIs) {
    const ScopedEnvironmentValue state("XDG_STATE_HOME", m_dir / "state");
    m_options.logPath = m_root + "/norvane.log";
    MakeOld("norvane.log", "an earlier run's line\r\n");

    for (const SubfolderMode mode : kEveryMode) {
        SCOPED_TRACE(ModeName(mode));
        MakeOld("a.jpg");

        const RunReport report = RunIn(mode);

        EXPECT_EQ(report.placed, 1u);
        EXPECT_EQ(ReadFile(m_root + "/norvane.log").rfind("an earlier run's line\r\n", 0), 0u);
        // The whole tree can be compared, since the journals go to a state folder outside it.
        EXPECT_EQ(ListTree(m_root),
                  (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg", "norvane.log"}));
        ::unlink((m_root + "/2011/3/14/a.jpg").c_str());
    }
}

TEST_F(OwnStateTest, APlanLeavesTheStateFolderWhereTheRunWould) {
    const ScopedEnvironmentValue state("XDG_STATE_HOME", m_root + "/state");
    MakeOld("state/norvane/runs/20110314T120000.000000000Z-7.sort.jsonl", "{}\n");
    MakeOld("state/norvane/log.txt", "an earlier run's line\r\n");

    for (const SubfolderMode mode : kEveryMode) {
        SCOPED_TRACE(ModeName(mode));
        // Planning must leave the tree as it was: a.jpg is not made again between rounds, yet each
        // mode has to find it.
        const SortPlan plan = PlanIn(mode);

        ASSERT_EQ(plan.moveCount(), 1u);
        EXPECT_EQ(plan.move(0).from, "a.jpg");
    }
}

}  // namespace
}  // namespace norvane
