// What an import is refused for before anything happens, and what it
// accepts: each refusal names its reason and leaves the disk as it was.

#include "engine/import/import_check.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/transfer/transfer.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::MakeFolders;
using testing::WriteFile;

class ImportCheckTest : public ::testing::Test {
protected:
    ImportCheckTest() {
        WriteFile(m_dir / "card/DCIM/a.jpg", "a");
        WriteFile(m_dir / "card/.DS_Store", std::string(4096, 'j'));
        WriteFile(m_dir / "afile.txt", "f");
        MakeFolders(m_dir / "Archive/2011");
        WriteFile(m_dir / "Archive/2011/old.jpg", "o");
        MakeFolders(m_dir / "home/me");
    }

    ImportCheck Check(const std::string& archive, const std::vector<std::string>& sources,
                      TransferMode mode = TransferMode::Copy) {
        ImportRequest request;
        request.archive = archive;
        request.sources = sources;
        request.mode = mode;
        return CheckImport(request);
    }

    testing::TempDir m_dir;
    testing::ScopedEnvironmentValue m_home{"HOME", m_dir / "home/me"};
};

struct RefusalCase {
    const char* name;
    const char* archive;  // "@/" stands for the test folder
    std::vector<std::string> sources;
    TransferMode mode;
    const char* says;
};

TEST_F(ImportCheckTest, EachRefusalNamesItsReasonAndMakesNothing) {
    const std::vector<RefusalCase> cases{
        {"missing source",
         "@/Archive",
         {"@/card", "@/nocard"},
         TransferMode::Copy,
         "does not exist"},
        {"source is a file", "@/Archive", {"@/afile.txt"}, TransferMode::Copy, "is not a folder"},
        {"archive is the source", "@/card", {"@/card"}, TransferMode::Copy, "is inside the source"},
        {"archive inside a source",
         "@/card/DCIM/Sorted",
         {"@/card"},
         TransferMode::Copy,
         "is inside the source"},
        {"source inside the archive",
         "@/Archive",
         {"@/Archive/2011"},
         TransferMode::Move,
         "is inside the archive"},
        {"archive and its parent missing",
         "@/none/Archive",
         {"@/card"},
         TransferMode::Copy,
         "neither does the folder"},
        {"archive is a file", "@/afile.txt", {"@/card"}, TransferMode::Copy, "is not a folder"},
        {"archive is the home folder",
         "@/home/me",
         {"@/card"},
         TransferMode::Copy,
         "is your home folder"},
        {"moving out of the home folder",
         "@/Archive",
         {"@/home/me"},
         TransferMode::Move,
         "is your home folder"},
    };
    const std::vector<std::string> before = ListTree(m_dir.path());
    const auto at = [this](std::string path) {
        return path.rfind("@/", 0) == 0 ? m_dir.path() + path.substr(1) : path;
    };
    for (const RefusalCase& c : cases) {
        std::vector<std::string> sources;
        for (const std::string& source : c.sources) {
            sources.push_back(at(source));
        }
        const ImportCheck check = Check(at(c.archive), sources, c.mode);
        EXPECT_FALSE(check.accepted()) << c.name;
        EXPECT_NE(check.refusal.find(c.says), std::string::npos) << c.name << ": " << check.refusal;
        EXPECT_EQ(ListTree(m_dir.path()), before) << c.name;
    }
}

TEST_F(ImportCheckTest, AMissingArchiveIsToBeMadeAndALinkedSourceIsKnownInside) {
    const ImportCheck missing = Check(m_dir / "New", {m_dir / "card"});
    ASSERT_TRUE(missing.accepted()) << missing.refusal;
    EXPECT_TRUE(missing.archiveToMake);
    EXPECT_EQ(::access((m_dir / "New").c_str(), F_OK), -1) << "the check makes nothing";
    ASSERT_FALSE(MakeArchive(missing));
    EXPECT_EQ(ListTree(m_dir / "New"), std::vector<std::string>{});

    // The same folder by another path is the same folder.
    ASSERT_EQ(::symlink((m_dir / "card").c_str(), (m_dir / "cardlink").c_str()), 0);
    const ImportCheck inside = Check(m_dir / "cardlink/Sorted", {m_dir / "card"});
    EXPECT_FALSE(inside.accepted());
    EXPECT_NE(inside.refusal.find("is inside the source"), std::string::npos) << inside.refusal;
}

TEST_F(ImportCheckTest, ACopyFromTheHomeFolderIsAccepted) {
    const ImportCheck copy = Check(m_dir / "Archive", {m_dir / "home/me"}, TransferMode::Copy);
    EXPECT_TRUE(copy.accepted()) << copy.refusal;
}

// A copy that cannot fit is refused with the figures; junk does not count.
TEST_F(ImportCheckTest, ACopyThatCannotFitIsRefusedWithTheFigures) {
    const std::string small = m_dir / "Small";
    MakeFolders(small);
    if (::geteuid() != 0 || ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "mounting a file system needs root";
    }
    WriteFile(m_dir / "big/a.bin", std::string(256 * 1024, 'b'));
    const ImportCheck tooBig = Check(small, {m_dir / "big"});
    const ImportCheck fits = Check(small, {m_dir / "card"});
    const ImportCheck moving = Check(small, {m_dir / "big"}, TransferMode::Move);
    ::umount2(small.c_str(), MNT_DETACH);

    EXPECT_FALSE(tooBig.accepted());
    EXPECT_EQ(tooBig.bytesToCopy, 256u * 1024u);
    EXPECT_NE(tooBig.refusal.find("bytes free, but the copy needs 262144 bytes"), std::string::npos)
        << tooBig.refusal;
    EXPECT_TRUE(fits.accepted()) << fits.refusal;
    EXPECT_EQ(fits.bytesToCopy, 1u) << "the junk stays behind";
    EXPECT_TRUE(moving.accepted()) << moving.refusal;
}

// The copies a killed import had made ahead wait in a temporary folder of
// the archive, which the next import removes before it copies: their room
// counts as free. A live writer's temporary folder does not.
TEST_F(ImportCheckTest, TheRoomAKilledImportsCopiesHoldCountsAsFree) {
    const std::string small = m_dir / "Small";
    MakeFolders(small);
    if (::geteuid() != 0 || ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0) {
        GTEST_SKIP() << "mounting a file system needs root";
    }
    WriteFile(m_dir / "big/a.bin", std::string(150 * 1024, 'b'));
    const std::string killed = ".norvane-part-0123456789abcdef0123456789abcdef-1-0000000000000000";
    WriteFile(small + "/" + killed + "/1", std::string(160 * 1024, 'k'));
    const ImportCheck afterAKill = Check(small, {m_dir / "big"});
    std::filesystem::rename(small + "/" + killed, small + "/" + transfer::NewTemporaryName());
    const ImportCheck besideALiveWriter = Check(small, {m_dir / "big"});
    ::umount2(small.c_str(), MNT_DETACH);

    EXPECT_TRUE(afterAKill.accepted()) << afterAKill.refusal;
    EXPECT_FALSE(besideALiveWriter.accepted());
}

// Files whose group folder in the archive holds one of their size are there
// already, as the run will find them: they need no room, so importing a card
// again into a nearly full archive is not refused.
TEST_F(ImportCheckTest, FilesThereAlreadyNeedNoRoom) {
    const std::string small = m_dir / "Small";
    MakeFolders(small);
    if (::geteuid() != 0 || ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=96k") != 0) {
        GTEST_SKIP() << "mounting a file system needs root";
    }
    const std::string photo(60 * 1024, 'p');
    WriteFile(m_dir / "again/p.jpg", photo);
    testing::SetTimes(m_dir / "again/p.jpg", testing::LocalSeconds(2020, 5, 1));
    const ImportCheck empty = Check(small, {m_dir / "again"});
    const ImportCheck first = Check(small, {m_dir / "again"});
    WriteFile(small + "/2020/p.jpg", photo);
    const ImportCheck again = Check(small, {m_dir / "again"});
    ::umount2(small.c_str(), MNT_DETACH);

    EXPECT_TRUE(empty.accepted()) << empty.refusal;
    EXPECT_EQ(first.bytesToCopy, photo.size());
    EXPECT_TRUE(again.accepted()) << again.refusal;
    EXPECT_EQ(again.bytesToCopy, 0u);
    EXPECT_LT(again.bytesFree, photo.size()) << "it would not fit a second time";
}

TEST_F(ImportCheckTest, AnArchiveOnAReadOnlyFileSystemIsRefused) {
    const std::string readOnly = m_dir / "ReadOnly";
    MakeFolders(readOnly);
    if (::geteuid() != 0 ||
        ::mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) {
        GTEST_SKIP() << "mounting a file system needs root";
    }
    const ImportCheck check = Check(readOnly, {m_dir / "card"});
    const ImportCheck below = Check(readOnly + "/New", {m_dir / "card"});
    ::umount2(readOnly.c_str(), MNT_DETACH);

    EXPECT_NE(check.refusal.find("is on a read-only file system"), std::string::npos)
        << check.refusal;
    EXPECT_NE(below.refusal.find("is on a read-only file system"), std::string::npos)
        << below.refusal;
}

}  // namespace
}  // namespace norvane
