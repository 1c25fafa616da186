#include "engine/placement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/folder_listing.h"
#include "engine/run_context.h"
#include "engine/sys_ops.h"
#include "engine/transfer.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::LocalSeconds;
using testing::MakeFolders;
using testing::ReadFile;
using testing::SetTimes;
using testing::TempDir;
using testing::WriteFile;

using Tree = std::vector<std::string>;

// One folder of the walk, with what a placement needs: the settings, a
// session, a run log, and the entry read from the folder's listing.
class PlacementTest : public ::testing::Test {
protected:
    PlacementTest() : m_root(m_dir.path() + "/root/") {
        MakeFolders(m_root);
        m_settings.inputPath = m_root;
        m_settings.depth = FolderDepth::Day;
    }

    FolderEntry Entry(const std::string& name) {
        m_listing = FolderListing::Open(m_root);
        for (std::size_t i = 0; i < m_listing.size(); ++i) {
            if (m_listing.name(i) == name) {
                FolderEntry entry;
                FileIdentity identity;
                EXPECT_FALSE(m_listing.ReadEntry(i, entry, identity));
                return entry;
            }
        }
        ADD_FAILURE() << name << " not found";
        return {};
    }

    PlacementOutcome PlaceFileNamed(const std::string& name) {
        const FolderEntry entry = Entry(name);
        return PlaceFile(entry, m_listing.fd(), m_run);
    }

    std::string LogText() {
        m_run.CloseLog();
        return ::access(m_logPath.c_str(), F_OK) == 0 ? ReadFile(m_logPath) : std::string();
    }

    TempDir m_dir;
    std::string m_root;
    std::string m_logPath = m_dir / "state/log.txt";
    SortSettings m_settings;
    UnattendedAsker m_asker;
    TransferSession m_session{m_asker, RunPhase::Sort};
    RunContext m_run{m_settings, m_session, m_logPath};
    FolderListing m_listing = FolderListing::Open("");
};

TEST_F(PlacementTest, MakesEveryMissingLevelThenLogsThenMoves) {
    WriteFile(m_root + "a.jpg", "A");
    SetTimes(m_root + "a.jpg", LocalSeconds(2011, 3, 14, 9, 5, 7));

    EXPECT_EQ(PlaceFileNamed("a.jpg"), PlacementOutcome::Placed);

    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg"}));
    EXPECT_EQ(ReadFile(m_root + "2011/3/14/a.jpg"), "A");
    EXPECT_EQ(LogText(), m_root + "a.jpg to  " + m_root + "2011/3/14/a.jpg\r\n");
}

TEST_F(PlacementTest, ASecondFileOfTheGroupReusesItsFolderWithoutMakingIt) {
    for (const char* name : {"a.jpg", "b.jpg"}) {
        WriteFile(m_root + name);
        SetTimes(m_root + name, LocalSeconds(2011, 3, 14));
    }
    ASSERT_EQ(PlaceFileNamed("a.jpg"), PlacementOutcome::Placed);
    sys::SetFaultPlan(std::nullopt);  // resets the counts
    ASSERT_EQ(PlaceFileNamed("b.jpg"), PlacementOutcome::Placed);

    EXPECT_EQ(sys::CallCount(sys::Op::Mkdir), 0u);
    EXPECT_EQ(ListTree(m_root),
              (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg", "2011/3/14/b.jpg"}));
}

TEST_F(PlacementTest, AnExistingGroupFolderIsUsedAsItIs) {
    WriteFile(m_root + "2011/3/14/old.jpg");
    WriteFile(m_root + "a.jpg");
    SetTimes(m_root + "a.jpg", LocalSeconds(2011, 3, 14));

    EXPECT_EQ(PlaceFileNamed("a.jpg"), PlacementOutcome::Placed);
    EXPECT_EQ(ListTree(m_root),
              (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg", "2011/3/14/old.jpg"}));
}

TEST_F(PlacementTest, JoinedLayoutPutsFilesInOneFolderAndSubfoldersBesideIt) {
    m_settings.layout = FolderLayout::SingleLevel;
    WriteFile(m_root + "a.jpg");
    WriteFile(m_root + "Trip/c.jpg");
    SetTimes(m_root + "a.jpg", LocalSeconds(2011, 3, 14));
    SetTimes(m_root + "Trip", LocalSeconds(2011, 3, 14));

    EXPECT_EQ(PlaceFileNamed("a.jpg"), PlacementOutcome::Placed);
    EXPECT_EQ(PlaceSubfolder(Entry("Trip"), m_run), PlacementOutcome::Placed);

    EXPECT_EQ(ListTree(m_root),
              (Tree{"2011314/", "2011314/a.jpg", "2011314Trip/", "2011314Trip/c.jpg"}));
    EXPECT_EQ(LogText(), m_root + "a.jpg to  " + m_root + "2011314/a.jpg\r\n");
}

TEST_F(PlacementTest, ASubfolderMovesWholeIntoLevelsTheMoveMakesAndLogsNothing) {
    WriteFile(m_root + "Trip/c.jpg");
    MakeFolders(m_root + "Trip/empty");
    SetTimes(m_root + "Trip", LocalSeconds(2011, 3, 14));

    EXPECT_EQ(PlaceSubfolder(Entry("Trip"), m_run), PlacementOutcome::Placed);

    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/Trip/",
                                      "2011/3/14/Trip/c.jpg", "2011/3/14/Trip/empty/"}));
    EXPECT_EQ(LogText(), "");
}

TEST_F(PlacementTest, NoCalendarPartsLeavesTheItemWhereItIs) {
    m_settings.depth = FolderDepth::NoSelection;
    WriteFile(m_root + "a.jpg", "A");
    WriteFile(m_root + "Trip/c.jpg");

    EXPECT_EQ(PlaceFileNamed("a.jpg"), PlacementOutcome::Skipped);
    EXPECT_EQ(PlaceSubfolder(Entry("Trip"), m_run), PlacementOutcome::Skipped);

    EXPECT_EQ(ListTree(m_root), (Tree{"Trip/", "Trip/c.jpg", "a.jpg"}));
    EXPECT_EQ(ReadFile(m_root + "a.jpg"), "A");
    EXPECT_EQ(LogText(), "");
}

TEST_F(PlacementTest, ALevelTakenByALinkOrAFileFailsAndTheFileStays) {
    TempDir elsewhere;
    struct Case {
        const char* what;
        std::function<void()> take;
    };
    const std::vector<Case> cases = {
        {"link at the first level",
         [&] { ASSERT_EQ(::symlink(elsewhere.path().c_str(), (m_root + "2011").c_str()), 0); }},
        {"link further down",
         [&] {
             MakeFolders(m_root + "2011");
             ASSERT_EQ(::symlink(elsewhere.path().c_str(), (m_root + "2011/3").c_str()), 0);
         }},
        {"file at the last level", [&] { WriteFile(m_root + "2011/3/14"); }},
    };
    for (const Case& taken : cases) {
        std::filesystem::remove_all(m_root);
        MakeFolders(m_root);
        WriteFile(m_root + "a.jpg");
        SetTimes(m_root + "a.jpg", LocalSeconds(2011, 3, 14));
        taken.take();
        const Tree before = ListTree(m_root);

        TransferSession session(m_asker, RunPhase::Sort);
        RunContext run(m_settings, session, m_logPath);
        const FolderEntry entry = Entry("a.jpg");
        EXPECT_EQ(PlaceFile(entry, m_listing.fd(), run), PlacementOutcome::Failed) << taken.what;

        EXPECT_EQ(session.lastError(), TransferError::NotAFolderOnPath) << taken.what;
        EXPECT_FALSE(session.stopped()) << taken.what;
        EXPECT_EQ(ListTree(m_root), before) << taken.what;
        EXPECT_TRUE(ListTree(elsewhere.path()).empty()) << taken.what;
    }
    EXPECT_EQ(LogText(), "");
}

TEST_F(PlacementTest, ALogThatCannotBeWrittenStopsBeforeTheMove) {
    WriteFile(m_root + "a.jpg");
    SetTimes(m_root + "a.jpg", LocalSeconds(2011, 3, 14));
    TransferSession session(m_asker, RunPhase::Sort);
    RunContext run(m_settings, session, "/dev/full");

    const FolderEntry entry = Entry("a.jpg");
    EXPECT_EQ(PlaceFile(entry, m_listing.fd(), run), PlacementOutcome::Stopped);

    EXPECT_EQ(run.logError(), std::errc::no_space_on_device);
    EXPECT_TRUE(run.stopped());
    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/14/", "a.jpg"}));
}

TEST_F(PlacementTest, ATakenNameIsAskedAboutAndSkipLeavesBothFiles) {
    WriteFile(m_root + "2011/a.jpg", "old");
    WriteFile(m_root + "a.jpg", "new");
    SetTimes(m_root + "a.jpg", LocalSeconds(2011, 3, 14));
    m_settings.depth = FolderDepth::Year;

    EXPECT_EQ(PlaceFileNamed("a.jpg"), PlacementOutcome::Skipped);

    EXPECT_EQ(ReadFile(m_root + "a.jpg"), "new");
    EXPECT_EQ(ReadFile(m_root + "2011/a.jpg"), "old");
}

int OpenFolderFd(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FileIdentity IdentityOf(const std::string& path) {
    const struct stat status = testing::LStat(path);
    return {status.st_dev, status.st_ino};
}

TEST(GroupFolderTest, MakesTheMissingLevelsAndReportsThem) {
    TempDir dir;
    MakeFolders(dir / "2011/3");
    const int fd = OpenFolderFd(dir.path());
    ASSERT_GE(fd, 0);
    std::vector<FileIdentity> made;
    int groupFd = -1;
    EXPECT_FALSE(MakeGroupFolder(
        fd, "2011/3/14/9/", [&made](const FileIdentity& identity) { made.push_back(identity); },
        groupFd));
    ::close(fd);

    EXPECT_EQ(made, (std::vector<FileIdentity>{IdentityOf(dir / "2011/3/14"),
                                               IdentityOf(dir / "2011/3/14/9")}));
    ASSERT_GE(groupFd, 0);
    struct stat status {};
    ASSERT_EQ(::fstat(groupFd, &status), 0);
    EXPECT_EQ((FileIdentity{status.st_dev, status.st_ino}), IdentityOf(dir / "2011/3/14/9"));
    ::close(groupFd);
}

TEST(GroupFolderTest, AFailureToMakeALevelIsReportedWithItsCause) {
    TempDir dir;
    const int fd = OpenFolderFd(dir.path());
    ASSERT_GE(fd, 0);
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Mkdir, 2, ENOSPC});
    int groupFd = -1;
    EXPECT_EQ(MakeGroupFolder(
                  fd, "2011/3/", [](const FileIdentity&) {}, groupFd),
              std::errc::no_space_on_device);
    sys::SetFaultPlan(std::nullopt);
    ::close(fd);
    EXPECT_EQ(groupFd, -1);
    EXPECT_EQ(ListTree(dir.path()), (Tree{"2011/"}));
}

TEST(GroupFolderTest, KeepsRecentFoldersOpenAndChecksAgainAfterClosingOne) {
    TempDir dir;
    const int fd = OpenFolderFd(dir.path());
    ASSERT_GE(fd, 0);
    GroupFolders folders(2);
    const auto open = [&](const std::string& groupPath) {
        int groupFd = -1;
        const std::error_code error = folders.Open(
            fd, dir / groupPath, groupPath, [](const FileIdentity&) {}, groupFd);
        return error ? -1 : groupFd;
    };
    const int first = open("2011/");
    ASSERT_GE(first, 0);
    sys::SetFaultPlan(std::nullopt);
    EXPECT_EQ(open("2011/"), first);
    EXPECT_EQ(sys::CallCount(sys::Op::Mkdir) + sys::CallCount(sys::Op::OpenRead), 0u);

    // Two others push 2011 out; a link put in its place is then refused.
    ASSERT_GE(open("2012/"), 0);
    ASSERT_GE(open("2013/"), 0);
    ASSERT_EQ(::rmdir((dir / "2011").c_str()), 0);
    TempDir elsewhere;
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), (dir / "2011").c_str()), 0);
    EXPECT_EQ(open("2011/"), -1);
    ::close(fd);
}

}  // namespace
}  // namespace norvane
