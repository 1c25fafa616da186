// Unfinished copies a killed run or backup left where no walk meets them:
// in a group folder it goes to, and beside the folder it backs up. The run
// removes those whose writer is gone and keeps those of a writer that lives.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/sort/sort_run.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::EndedProcess;
using testing::Exists;
using testing::LocalSeconds;
using testing::MakeFolders;
using testing::ReadFile;
using testing::ScopedEnvironmentValue;
using testing::ScriptedAsker;
using testing::SetTimes;
using testing::TempDir;
using testing::TemporaryNameOf;
using testing::WriteFile;

// Plants temporary copies under two names, one made from the id of a process that has ended and
// one from this test's own id, then runs a sort and looks at which survive. The fixture holds one
// photo dated 14 March 2011 and sorts by day, so the group folder is known beforehand as
// 2011/3/14. The tests plant the copies in that group folder, beside the input folder with a
// backup, and beside it without one. Each also checks temporariesRemoved, so a removal has to be
// counted as well as done.
class LeftoverCopiesTest : public ::testing::Test {
protected:
    LeftoverCopiesTest() {
        m_settings.inputPath = m_root;
        m_settings.depth = FolderDepth::Day;
        // Off by default here, so that the folder beside the input is written to only in the test
        // that turns backups on.
        m_options.makeBackup = false;
        m_options.logPath = m_dir / "state/norvane/log.txt";
        m_options.journalFolder = m_dir / "state/norvane/runs";
        m_options.runStartTime = LocalSeconds(2030, 1, 1);
        WriteFile(m_root + "/a.jpg", "a");
        SetTimes(m_root + "/a.jpg", LocalSeconds(2011, 3, 14));
    }

    RunReport Run() { return RunSort(m_settings, m_asker, m_options); }

    TempDir m_dir;
    // Everything beside "Photos" is still inside m_dir, so copies planted next to the input folder
    // vanish with the temporary folder.
    std::string m_root = m_dir / "Photos";
    ScopedEnvironmentValue m_state{"XDG_STATE_HOME", m_dir / "state"};
    SortSettings m_settings;
    RunOptions m_options;
    ScriptedAsker m_asker;
    const std::string m_killed = TemporaryNameOf(EndedProcess());
    // The test process is alive throughout the run, which makes this the name of a writer that
    // still lives.
    const std::string m_living = TemporaryNameOf(::getpid());
};

TEST_F(LeftoverCopiesTest, AGroupFolderTheRunFillsLosesTheCopiesOfWritersThatAreGone) {
    // Both modes share one tree, so the second pass starts from what the first one left and has to
    // plant its copies again.
    for (const SubfolderMode mode : {SubfolderMode::Move, SubfolderMode::Recursive}) {
        m_settings.subfolderMode = mode;
        m_settings.inputPath = m_root;
        const std::string group = m_root + "/2011/3/14/";
        WriteFile(group + m_killed, "half a file");
        WriteFile(group + m_living, "being written");
        MakeFolders(group + m_killed + "-folder/Trip");
        // The first pass moved a.jpg into the group folder. The second needs it back at the top
        // with its old date, and the placed one removed, or the run would meet a file of the same
        // name there.
        if (!Exists(m_root + "/a.jpg")) {
            WriteFile(m_root + "/a.jpg", "a");
            SetTimes(m_root + "/a.jpg", LocalSeconds(2011, 3, 14));
            ::unlink((group + "a.jpg").c_str());
        }

        const RunReport report = Run();

        EXPECT_EQ(report.placed, 1u) << static_cast<int>(mode);
        EXPECT_EQ(ReadFile(group + "a.jpg"), "a") << static_cast<int>(mode);
        EXPECT_FALSE(Exists(group + m_killed)) << static_cast<int>(mode);
        EXPECT_FALSE(Exists(group + m_killed + "-folder")) << static_cast<int>(mode);
        EXPECT_EQ(ReadFile(group + m_living), "being written") << static_cast<int>(mode);
        // Two, because the leftover folder counts once however much it holds: the half file and
        // the "-folder" tree with Trip in it.
        EXPECT_EQ(report.temporariesRemoved, 2u) << static_cast<int>(mode);
    }
}

TEST_F(LeftoverCopiesTest, ABackupLosesTheCopiesOfWritersThatAreGoneBesideTheFolder) {
    m_options.makeBackup = true;
    // Here the killed name is a folder with a file inside, as a copy of a whole folder would be;
    // it goes as one item, hence the count of one below.
    WriteFile(m_dir / (m_killed + "/a.jpg"), "a killed backup's copy");
    WriteFile(m_dir / m_living, "another program's copy being written");

    const RunReport report = Run();

    EXPECT_TRUE(report.backupComplete);
    EXPECT_EQ(ReadFile(m_dir / "Photosbackup/a.jpg"), "a");
    EXPECT_FALSE(Exists(m_dir / m_killed));
    EXPECT_EQ(ReadFile(m_dir / m_living), "another program's copy being written");
    EXPECT_EQ(report.temporariesRemoved, 1u);
}

// The leftover has the name of a writer that is gone, so only its place protects it: without a
// backup the run writes nothing beside the input folder.
TEST_F(LeftoverCopiesTest, WithoutABackupNothingBesideTheFolderIsTouched) {
    WriteFile(m_dir / m_killed, "not in a folder this run writes to");

    const RunReport report = Run();

    EXPECT_TRUE(Exists(m_dir / m_killed));
    EXPECT_EQ(report.temporariesRemoved, 0u);
}

}  // namespace
}  // namespace norvane
