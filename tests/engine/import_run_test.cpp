// An import: the files of every level of each source go into the group
// folders of the archive, copied or moved; junk and the sources' own
// folders stay where they are, and no group folder is made in a source.

#include "engine/import/import_run.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::LocalSeconds;
using testing::MakeFolders;
using testing::ReadFile;
using testing::SetTimes;
using testing::WriteFile;
using Tree = std::vector<std::string>;

// Each file with its contents after its name: "a.jpg=a".
Tree WithContents(const std::string& root) {
    Tree tree = ListTree(root);
    for (std::string& entry : tree) {
        if (entry.back() != '/') {
            entry += "=" + ReadFile(root + "/" + entry);
        }
    }
    return tree;
}

class ImportRunTest : public ::testing::Test {
protected:
    ImportRunTest() {
        m_settings.inputPath = m_archive;
        m_settings.depth = FolderDepth::Year;
        m_settings.subfolderMode = SubfolderMode::Recursive;
        m_options.logPath = m_dir / "state/log.txt";
        m_options.journalFolder = m_dir / "state/runs";
        m_options.runStartTime = std::time(nullptr) + 1000;
        MakeFolders(m_archive);
    }

    // A camera card: its DCIM levels, a folder named like a group folder
    // (a phone's export), and junk of three systems.
    void MakeCard(const std::string& card) {
        MakeFile(card + "/DCIM/100CANON/IMG_0001.JPG", LocalSeconds(2020, 5, 1));
        MakeFile(card + "/DCIM/100CANON/IMG_0002.JPG", LocalSeconds(2021, 6, 2));
        MakeFile(card + "/2019/x.jpg", LocalSeconds(2019, 1, 1));
        MakeFile(card + "/top.png", LocalSeconds(2021, 1, 1));
        MakeFile(card + "/.DS_Store", LocalSeconds(2021, 1, 1));
        MakeFile(card + "/DCIM/100CANON/._IMG_0001.JPG", LocalSeconds(2021, 1, 1));
        MakeFile(card + "/.Trashes/501/old.jpg", LocalSeconds(2018, 1, 1));
    }

    static void MakeFile(const std::string& path, std::int64_t stamp) {
        WriteFile(path, path.substr(path.rfind('/') + 1));
        SetTimes(path, stamp);
    }

    RunReport Import(TransferMode mode, const std::vector<std::string>& sources) {
        return RunImport(m_settings, sources, mode, m_asker, m_options);
    }

    testing::TempDir m_dir;
    std::string m_archive = m_dir / "Archive";
    std::string m_card = m_dir / "card";
    SortSettings m_settings;
    RunOptions m_options;
    testing::ScriptedAsker m_asker;
};

const Tree kImported{"2019/",
                     "2019/x.jpg=x.jpg",
                     "2020/",
                     "2020/IMG_0001.JPG=IMG_0001.JPG",
                     "2021/",
                     "2021/IMG_0002.JPG=IMG_0002.JPG",
                     "2021/top.png=top.png"};

TEST_F(ImportRunTest, ACopyTakesEveryLevelIntoTheArchiveAndLeavesTheCardAsItWas) {
    MakeCard(m_card);
    const Tree cardBefore = WithContents(m_card);

    const RunReport report = Import(TransferMode::Copy, {m_card});

    ASSERT_EQ(report.ending, RunEnding::Completed);
    EXPECT_EQ(WithContents(m_archive), kImported);
    EXPECT_EQ(WithContents(m_card), cardBefore);
    EXPECT_EQ(report.placed, 4u);
    EXPECT_EQ(report.leftJunk, 3u);
    EXPECT_EQ(report.skipped + report.failed, 0u);
    EXPECT_EQ(report.folderToOpen, m_archive + "/");
}

TEST_F(ImportRunTest, AMoveEmptiesTheCardOfAllButJunkWithinAndAcrossFileSystems) {
    for (const bool acrossFileSystems : {false, true}) {
        SCOPED_TRACE(acrossFileSystems ? "across file systems" : "within one");
        const std::string card = m_dir / (acrossFileSystems ? "other" : "same");
        MakeFolders(card);
        if (acrossFileSystems &&
            (::geteuid() != 0 || ::mount("tmpfs", card.c_str(), "tmpfs", 0, "size=1m") != 0)) {
            GTEST_SKIP() << "mounting a file system needs root";
        }
        MakeCard(card);

        const RunReport report = Import(TransferMode::Move, {card});
        const Tree archive = WithContents(m_archive);
        const Tree left = ListTree(card);
        if (acrossFileSystems) {
            ::umount2(card.c_str(), MNT_DETACH);
        }
        std::filesystem::remove_all(m_archive);
        MakeFolders(m_archive);

        ASSERT_EQ(report.ending, RunEnding::Completed);
        EXPECT_EQ(archive, kImported);
        EXPECT_EQ(left, (Tree{".DS_Store", ".Trashes/", ".Trashes/501/", ".Trashes/501/old.jpg",
                              "2019/", "DCIM/", "DCIM/100CANON/", "DCIM/100CANON/._IMG_0001.JPG"}));
        EXPECT_EQ(report.placed, 4u);
    }
}

TEST_F(ImportRunTest, SeveralSourcesGoIntoOneArchiveAndLeaveTakesTheTopLevelOnly) {
    MakeCard(m_card);
    MakeFile(m_dir / "Downloads/d.pdf", LocalSeconds(2019, 2, 2));
    m_settings.subfolderMode = SubfolderMode::DontMove;

    const RunReport report = Import(TransferMode::Copy, {m_card, m_dir / "Downloads"});

    ASSERT_EQ(report.ending, RunEnding::Completed);
    EXPECT_EQ(WithContents(m_archive),
              (Tree{"2019/", "2019/d.pdf=d.pdf", "2021/", "2021/top.png=top.png"}));
    EXPECT_EQ(report.placed, 2u);
}

}  // namespace
}  // namespace norvane
