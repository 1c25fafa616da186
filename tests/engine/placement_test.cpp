#include "engine/sort/placement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/sys/folder_listing.h"
#include "engine/sort/run_context.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"
#include "tests/support/open_file_limit.h"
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

    PlacementOutcome PlaceSubfolderNamed(const std::string& name) {
        const FolderEntry entry = Entry(name);
        return PlaceSubfolder(entry, m_listing.fd(), m_run);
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
    EXPECT_EQ(PlaceSubfolderNamed("Trip"), PlacementOutcome::Placed);

    EXPECT_EQ(ListTree(m_root),
              (Tree{"2011314/", "2011314/a.jpg", "2011314Trip/", "2011314Trip/c.jpg"}));
    EXPECT_EQ(LogText(), m_root + "a.jpg to  " + m_root + "2011314/a.jpg\r\n");
}

TEST_F(PlacementTest, ASubfolderMovesWholeIntoLevelsThePlacementMakesAndLogsNothing) {
    WriteFile(m_root + "Trip/c.jpg");
    MakeFolders(m_root + "Trip/empty");
    SetTimes(m_root + "Trip", LocalSeconds(2011, 3, 14));

    EXPECT_EQ(PlaceSubfolderNamed("Trip"), PlacementOutcome::Placed);

    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/Trip/",
                                      "2011/3/14/Trip/c.jpg", "2011/3/14/Trip/empty/"}));
    EXPECT_EQ(LogText(), "");
    // The levels are the run's own, for the sweep; the user's Trip/empty is not.
    std::vector<std::string> made;
    for (const MadeFolder& level : m_run.madeFolders()) {
        made.push_back(level.path);
    }
    EXPECT_EQ(made, (Tree{m_root + "2011/", m_root + "2011/3/", m_root + "2011/3/14/"}));
}

TEST_F(PlacementTest, NoCalendarPartsLeavesTheItemWhereItIs) {
    m_settings.depth = FolderDepth::NoSelection;
    WriteFile(m_root + "a.jpg", "A");
    WriteFile(m_root + "Trip/c.jpg");

    EXPECT_EQ(PlaceFileNamed("a.jpg"), PlacementOutcome::Skipped);
    EXPECT_EQ(PlaceSubfolderNamed("Trip"), PlacementOutcome::Skipped);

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

// Opens group folders of the folder `dir` as a run would.
class GroupFolderTest : public ::testing::Test {
protected:
    GroupFolderTest() : m_fd(OpenFolderFd(m_dir.path())) {}
    ~GroupFolderTest() override {
        sys::SetFaultPlan(std::nullopt);
        ::close(m_fd);
    }

    std::error_code Open(const std::string& groupPath, int& groupFd) {
        return m_folders.Open(
            m_fd, m_dir.path() + "/", groupPath,
            [this](const MadeFolder& made) {
                m_madePaths.push_back(made.path);
                m_made.push_back(made.identity);
            },
            groupFd);
    }

    FileIdentity IdentityOfFd(int fd) {
        struct stat status {};
        EXPECT_EQ(::fstat(fd, &status), 0);
        return {status.st_dev, status.st_ino};
    }

    TempDir m_dir;
    int m_fd;
    GroupFolders m_folders{8};
    std::vector<FileIdentity> m_made;
    std::vector<std::string> m_madePaths;
};

TEST_F(GroupFolderTest, MakesTheMissingLevelsAndReportsThem) {
    MakeFolders(m_dir / "2011/3");
    int groupFd = -1;

    EXPECT_FALSE(Open("2011/3/14/9/", groupFd));

    EXPECT_EQ(m_made, (std::vector<FileIdentity>{IdentityOf(m_dir / "2011/3/14"),
                                                 IdentityOf(m_dir / "2011/3/14/9")}));
    EXPECT_EQ(m_madePaths,
              (std::vector<std::string>{m_dir / "2011/3/14/", m_dir / "2011/3/14/9/"}));
    EXPECT_EQ(IdentityOfFd(groupFd), IdentityOf(m_dir / "2011/3/14/9"));
}

TEST_F(GroupFolderTest, AJoinedGroupPathIsOneLevel) {
    int groupFd = -1;
    EXPECT_FALSE(Open("2011314", groupFd));
    EXPECT_EQ(IdentityOfFd(groupFd), IdentityOf(m_dir / "2011314"));
    EXPECT_EQ(ListTree(m_dir.path()), Tree{"2011314/"});
}

TEST_F(GroupFolderTest, AFailureToMakeALevelIsReportedWithItsCause) {
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Mkdir, 2, ENOSPC});
    int groupFd = -1;
    EXPECT_EQ(Open("2011/3/", groupFd), std::errc::no_space_on_device);
    EXPECT_EQ(ListTree(m_dir.path()), (Tree{"2011/"}));
}

TEST_F(GroupFolderTest, ALevelTakenByALinkOrAFileIsRefused) {
    TempDir elsewhere;
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), (m_dir / "2011").c_str()), 0);
    WriteFile(m_dir / "2012/3");
    int groupFd = -1;
    EXPECT_EQ(Open("2011/3/", groupFd), TransferError::NotAFolderOnPath);
    EXPECT_EQ(Open("2012/3/14/", groupFd), TransferError::NotAFolderOnPath);
    EXPECT_TRUE(ListTree(elsewhere.path()).empty());
}

TEST_F(GroupFolderTest, KeepsFewerOpenWhenTheProcessRunsShortOfDescriptors) {
    GroupFolders keepingAll(100000);
    std::vector<std::string> made;
    const auto remember = [&made](const MadeFolder& folder) { made.push_back(folder.path); };
    {
        testing::ScopedOpenFileLimit limit(20);
        for (int year = 1900; year < 2000; ++year) {
            int groupFd = -1;
            ASSERT_FALSE(keepingAll.Open(m_fd, m_dir.path() + "/", std::to_string(year) + "/3/14/",
                                         remember, groupFd))
                << year;
            EXPECT_EQ(IdentityOfFd(groupFd), IdentityOf(m_dir / (std::to_string(year) + "/3/14")));
        }
    }
    // Every level made was reported, the one whose open ran short included.
    EXPECT_EQ(made.size(), 300u);
}

TEST_F(GroupFolderTest, KeepsRecentFoldersOpenAndChecksAgainAfterClosingOne) {
    int first = -1;
    ASSERT_FALSE(Open("2011/3/14/", first));
    sys::SetFaultPlan(std::nullopt);  // resets the counts
    int again = -1;
    ASSERT_FALSE(Open("2011/3/14/", again));
    EXPECT_EQ(again, first);
    EXPECT_EQ(sys::CallCount(sys::Op::Mkdir) + sys::CallCount(sys::Op::OpenRead), 0u);

    // A sibling day is opened from its month, which is still open; the month
    // is this run's own, so the day is made without looking for it first.
    int sibling = -1;
    ASSERT_FALSE(Open("2011/3/15/", sibling));
    EXPECT_EQ(sys::CallCount(sys::Op::OpenRead), 1u) << "only the open after the make";
    EXPECT_EQ(sys::CallCount(sys::Op::Mkdir), 1u);

    // Others push 2011 and its levels out; a link put in its place is then refused.
    for (const char* year :
         {"2001/", "2002/", "2003/", "2004/", "2005/", "2006/", "2007/", "2008/"}) {
        int fd = -1;
        ASSERT_FALSE(Open(year, fd));
    }
    std::filesystem::rename(m_dir / "2011", m_dir / "2011-old");
    TempDir elsewhere;
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), (m_dir / "2011").c_str()), 0);
    int refused = -1;
    EXPECT_EQ(Open("2011/3/14/", refused), TransferError::NotAFolderOnPath);
}

}  // namespace
}  // namespace norvane
