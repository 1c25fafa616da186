// Taking back an import: copies go while they are the import's and their
// sources are there, moved files go back into their sources (or another
// folder named for them), sources removed as already in the archive come
// back from it as they were, and nothing is ever overwritten.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/import/import_run.h"
#include "engine/journal/journal_reader.h"
#include "engine/undo/choose_run.h"
#include "engine/undo/undo.h"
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

Tree WithContents(const std::string& root) {
    Tree tree = ListTree(root);
    for (std::string& entry : tree) {
        if (entry.back() != '/') {
            entry += "=" + ReadFile(root + "/" + entry);
        }
    }
    return tree;
}

class ImportUndoTest : public ::testing::Test {
protected:
    ImportUndoTest() {
        m_settings.inputPath = m_archive;
        m_settings.depth = FolderDepth::Year;
        m_settings.subfolderMode = SubfolderMode::Recursive;
        m_options.makeBackup = false;
        m_options.logPath = m_dir / "state/log.txt";
        m_options.journalFolder = m_dir / "state/runs";
        m_options.runStartTime = std::time(nullptr) + 1000;
        MakeFolders(m_archive);
    }

    void MakeCard(const std::string& card) {
        MakeFile(card + "/DCIM/100CANON/IMG_0001.JPG", LocalSeconds(2020, 5, 1));
        MakeFile(card + "/DCIM/100CANON/IMG_0002.JPG", LocalSeconds(2021, 6, 2));
        MakeFile(card + "/top.png", LocalSeconds(2021, 1, 1));
    }

    static void MakeFile(const std::string& path, std::int64_t stamp,
                         const std::string& contents = {}) {
        WriteFile(path, contents.empty() ? path.substr(path.rfind('/') + 1) : contents);
        SetTimes(path, stamp);
    }

    void Import(TransferMode mode, const std::string& source) {
        const RunReport report =
            RunImport(m_settings, {{source}, mode, true, ImportSources::Duplicates::GroupFolder},
                      m_asker, m_options);
        ASSERT_EQ(report.ending, RunEnding::Completed);
    }

    journal::RunSummary LatestRun() {
        RunChoice choice = ChooseRunToUndo(journal::ListRuns(m_options.journalFolder), m_archive);
        EXPECT_TRUE(choice.run.has_value());
        return choice.run.value_or(journal::RunSummary{});
    }

    UndoReport Undo(const std::string& undoTo = {}) {
        UndoOptions options{m_dir / "state/undo-log.txt", m_options.journalFolder, {}, undoTo};
        return UndoRun(LatestRun(), m_asker, options);
    }

    static std::vector<std::string> Stays(const UndoReport& report) {
        std::vector<std::string> stays;
        for (const UndoItem& item : report.plan.items) {
            stays.push_back(item.placedAt + ": " + UndoStateText(item.state));
        }
        return stays;
    }

    testing::TempDir m_dir;
    std::string m_archive = m_dir / "Archive";
    std::string m_card = m_dir / "card";
    SortSettings m_settings;
    RunOptions m_options;
    testing::ScriptedAsker m_asker;
};

// The copy someone changed in the archive, and the copy whose source is gone
// from the card (it may be the only one left), stay; the rest go, and so do
// the group folders they leave empty. The card is not touched.
TEST_F(ImportUndoTest, ACopysUndoRemovesOnlyUnchangedCopiesOfSourcesStillThere) {
    MakeCard(m_card);
    Import(TransferMode::Copy, m_card);
    WriteFile(m_archive + "/2021/top.png", "edited");
    std::filesystem::remove(m_card + "/DCIM/100CANON/IMG_0002.JPG");
    const Tree card = WithContents(m_card);

    const UndoReport report = Undo();

    EXPECT_EQ(report.ending, UndoEnding::Completed);
    EXPECT_EQ(report.copiesRemoved, 1u);
    EXPECT_EQ(report.stayed, 2u);
    EXPECT_EQ(WithContents(m_archive),
              (Tree{"2021/", "2021/IMG_0002.JPG=IMG_0002.JPG", "2021/top.png=edited"}));
    EXPECT_EQ(WithContents(m_card), card);
    EXPECT_EQ(Stays(report),
              (Tree{"2021/top.png: it was changed or replaced after the run",
                    "2021/IMG_0002.JPG: its source is gone or changed, so this copy is kept"}));
}

// A move whose card is not in: everything stays and the undo may be tried
// again; with the card back (a new mount: the same path, another folder),
// every file goes back, into the levels made again where they are missing,
// and a name taken on the card since is never overwritten.
TEST_F(ImportUndoTest, AMovesUndoWaitsForTheCardAndNeverOverwritesOnIt) {
    MakeCard(m_card);
    const Tree card = WithContents(m_card);
    Import(TransferMode::Move, m_card);
    const Tree archive = WithContents(m_archive);
    std::filesystem::rename(m_card, m_dir / "card-out");

    const UndoReport away = Undo();
    EXPECT_EQ(away.stayed, 3u);
    EXPECT_EQ(Stays(away).front(), "2021/top.png: the folder it came from is not there");
    EXPECT_EQ(WithContents(m_archive), archive);
    EXPECT_FALSE(std::filesystem::exists(m_card));

    MakeFolders(m_card);  // the card again, formatted: its levels are gone
    MakeFile(m_card + "/top.png", LocalSeconds(2022, 1, 1), "new on the card");
    const UndoReport back = Undo();

    EXPECT_EQ(back.ending, UndoEnding::Completed);
    EXPECT_EQ(back.movedBack, 2u);
    EXPECT_EQ(back.foldersMade, 2u);
    EXPECT_EQ(Stays(back), Tree{"2021/top.png: its old name is taken"});
    EXPECT_EQ(WithContents(m_archive), (Tree{"2021/", "2021/top.png=top.png"}));
    Tree expected = card;
    std::erase(expected, "top.png=top.png");
    expected.push_back("top.png=new on the card");
    EXPECT_EQ(WithContents(m_card), expected);
}

// A moved file the archive held already was removed from the card; its undo
// copies the archive's file back, with the source's own modification time
// and permissions, and the archive keeps its file.
TEST_F(ImportUndoTest, ARemovedDuplicateComesBackFromTheArchiveAsItWas) {
    MakeFile(m_archive + "/2020/kept.jpg", LocalSeconds(2019, 3, 3), "same bytes");
    const std::string source = m_card + "/DCIM/twin.jpg";
    MakeFile(source, LocalSeconds(2020, 7, 7), "same bytes");
    ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
    const struct stat before = testing::LStat(source);
    Import(TransferMode::Move, m_card);
    ASSERT_FALSE(std::filesystem::exists(source));

    const UndoReport report = Undo();

    EXPECT_EQ(report.ending, UndoEnding::Completed);
    EXPECT_EQ(report.sourcesRestored, 1u);
    ASSERT_TRUE(std::filesystem::exists(source));
    const struct stat after = testing::LStat(source);
    EXPECT_EQ(ReadFile(source), "same bytes");
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(WithContents(m_archive), (Tree{"2020/", "2020/kept.jpg=same bytes"}));
}

// A card that comes back under another mount point: the moved and removed
// files go into the folder named, at their paths inside the card.
TEST_F(ImportUndoTest, UndoToPutsTheFilesAtTheirPathsInsideTheFolderNamed) {
    MakeCard(m_card);
    const Tree card = WithContents(m_card);
    Import(TransferMode::Move, m_card);
    std::filesystem::remove_all(m_card);
    const std::string elsewhere = m_dir / "media/CARD";
    MakeFolders(elsewhere);

    const UndoReport report = Undo(elsewhere);

    EXPECT_EQ(report.ending, UndoEnding::Completed);
    EXPECT_EQ(WithContents(elsewhere), card);
    EXPECT_EQ(ListTree(m_archive), Tree{});
    EXPECT_FALSE(std::filesystem::exists(m_card));
}

// The folder named instead of the sources must be there and outside the
// archive; a sort in place has no sources to stand in for. Nothing changes.
TEST_F(ImportUndoTest, UndoToIsRefusedWhenItCannotHoldTheSources) {
    MakeCard(m_card);
    Import(TransferMode::Move, m_card);
    const Tree archive = WithContents(m_archive);
    const struct {
        const char* name;
        std::string undoTo;
        UndoRefusal refusal;
    } cases[] = {
        {"missing", m_dir / "not-there", UndoRefusal::UndoToMissing},
        {"the archive", m_archive, UndoRefusal::UndoToInsideArchive},
        {"inside the archive", m_archive + "/2021", UndoRefusal::UndoToInsideArchive},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.name);
        const UndoReport report = Undo(refused.undoTo);
        EXPECT_EQ(report.ending, UndoEnding::Refused);
        EXPECT_EQ(report.plan.refusal, refused.refusal);
        EXPECT_EQ(PlanUndo(LatestRun(), {}, refused.undoTo).refusal, refused.refusal);
        EXPECT_EQ(WithContents(m_archive), archive);
    }

    const std::string sorted = m_dir / "Sorted";
    MakeFile(sorted + "/a.jpg", LocalSeconds(2020, 1, 1));
    SortSettings sort = m_settings;
    sort.inputPath = sorted;
    ASSERT_EQ(RunSort(sort, m_asker, m_options).ending, RunEnding::Completed);
    const RunChoice sortRun = ChooseRunToUndo(journal::ListRuns(m_options.journalFolder), sorted);
    ASSERT_TRUE(sortRun.run);
    const UndoReport report = UndoRun(
        *sortRun.run, m_asker, {m_dir / "state/undo-log.txt", m_options.journalFolder, {}, m_card});
    EXPECT_EQ(report.plan.refusal, UndoRefusal::UndoToNotImport);
    EXPECT_EQ(ListTree(sorted), (Tree{"2020/", "2020/a.jpg"}));
}

// The archive's latest run is taken back first, an import or a sort.
TEST_F(ImportUndoTest, TheArchivesLatestRunIsTakenBackFirstImportOrSort) {
    MakeCard(m_card);
    Import(TransferMode::Copy, m_card);
    MakeFile(m_archive + "/loose.jpg", LocalSeconds(2018, 1, 1));
    ASSERT_EQ(RunSort(m_settings, m_asker, m_options).ending, RunEnding::Completed);

    const journal::RunSummary sort = LatestRun();
    EXPECT_TRUE(sort.start.sources.empty());
    EXPECT_EQ(Undo().movedBack, 1u);
    EXPECT_TRUE(std::filesystem::exists(m_archive + "/loose.jpg"));

    EXPECT_FALSE(LatestRun().start.sources.empty());
    EXPECT_EQ(Undo().copiesRemoved, 3u);
    EXPECT_EQ(ListTree(m_archive), Tree{"loose.jpg"});
}

// Across file systems a file goes back as a verified copy, then leaves the
// archive.
TEST_F(ImportUndoTest, AMoveAcrossFileSystemsGoesBackWhole) {
    MakeFolders(m_card);
    if (::geteuid() != 0 || ::mount("tmpfs", m_card.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "mounting a file system needs root";
    }
    MakeCard(m_card);
    const Tree card = WithContents(m_card);
    Import(TransferMode::Move, m_card);
    const UndoReport report = Undo();
    const Tree back = WithContents(m_card);
    ::umount2(m_card.c_str(), MNT_DETACH);

    EXPECT_EQ(report.ending, UndoEnding::Completed);
    EXPECT_EQ(report.movedBack, 3u);
    EXPECT_EQ(back, card);
    EXPECT_EQ(ListTree(m_archive), Tree{});
}

}  // namespace
}  // namespace norvane
