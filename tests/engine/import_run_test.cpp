// An import: the files of every level of each source go into the group
// folders of the archive, copied or moved; junk and the sources' own
// folders stay where they are, and no group folder is made in a source.

#include "engine/import/import_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "engine/core/content_hash.h"
#include "engine/journal/journal_reader.h"
#include "engine/preview/plan_sort.h"
#include "engine/sort/folder_template.h"
#include "engine/sys/sys_ops.h"
#include "engine/undo/undo.h"
#include "tests/support/journal_text.h"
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
        m_options.makeBackup = false;  // as norvane-sort --into asks, unless told otherwise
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
        return RunImport(m_settings, {sources, mode, m_verify, m_duplicates}, m_asker, m_options);
    }

    testing::TempDir m_dir;
    std::string m_archive = m_dir / "Archive";
    std::string m_card = m_dir / "card";
    SortSettings m_settings;
    RunOptions m_options;
    testing::ScriptedAsker m_asker;
    bool m_verify = true;
    ImportSources::Duplicates m_duplicates = ImportSources::Duplicates::GroupFolder;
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
    // Read back to be verified, the copy still has its source's access time.
    // Looked at first: reading the trees below moves the copy's access time.
    const struct stat copy = testing::LStat(m_archive + "/2020/IMG_0001.JPG");
    const struct stat source = testing::LStat(m_card + "/DCIM/100CANON/IMG_0001.JPG");
    EXPECT_EQ(copy.st_atim.tv_sec, source.st_atim.tv_sec);
    EXPECT_EQ(copy.st_atim.tv_nsec, source.st_atim.tv_nsec);
    EXPECT_EQ(WithContents(m_archive), kImported);
    EXPECT_EQ(WithContents(m_card), cardBefore);
    EXPECT_EQ(report.placed, 4u);
    EXPECT_EQ(report.leftJunk, 3u);
    EXPECT_EQ(report.skipped + report.failed, 0u);
    EXPECT_EQ(report.folderToOpen, m_archive + "/");
}

// The unfinished copy in the archive's group folder `group`, changed on its
// way to the disk: its first byte is no longer what was read.
// The unfinished copy is a file under a temporary name, or in a temporary
// folder, anywhere below `folder`.
void SpoilTheCopyIn(const std::string& folder) {
    for (const std::string& name : ListTree(folder)) {
        if (name.find(".norvane-part-") != std::string::npos &&
            std::filesystem::is_regular_file(folder + "/" + name)) {
            const int copy = ::open((folder + "/" + name).c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(copy, 0);
            ASSERT_EQ(::pwrite(copy, "#", 1, 0), 1);
            ::close(copy);
            return;
        }
    }
    ADD_FAILURE() << "no unfinished copy in " << folder;
}

// A copy whose bytes changed between the source and the disk is removed and
// the item fails with the cause; the source stays, even when moving. Without
// the read-back the spoilt copy would have been kept.
TEST_F(ImportRunTest, ACopyThatReadsBackOtherBytesIsRemovedAndItsSourceKept) {
    if (!sys::FaultSeamCompiledIn()) {
        GTEST_SKIP() << "needs the build with the fault seam";
    }
    const std::string source = m_dir / "one";
    const std::string other = m_dir / "other";
    MakeFolders(other);
    const bool acrossFileSystems =
        ::geteuid() == 0 && ::mount("tmpfs", other.c_str(), "tmpfs", 0, "size=1m") == 0;
    for (const auto& [mode, folder, verify] :
         {std::tuple{TransferMode::Copy, source, true}, std::tuple{TransferMode::Move, other, true},
          std::tuple{TransferMode::Copy, source, false}}) {
        if (mode == TransferMode::Move && !acrossFileSystems) {
            continue;  // within one file system a move copies nothing
        }
        SCOPED_TRACE(std::string(mode == TransferMode::Move ? "move" : "copy") +
                     (verify ? "" : ", not verified"));
        MakeFile(folder + "/IMG_0001.JPG", LocalSeconds(2020, 5, 1));
        m_verify = verify;
        m_asker = testing::ScriptedAsker();
        // The copy's times are set after its bytes are written, before its flush.
        sys::SetFaultPlan(std::nullopt);
        sys::SetSwapHook(sys::Op::SetTimes, 1, [this] { SpoilTheCopyIn(m_archive); });

        const RunReport report = Import(mode, {folder});
        const bool spoilt = sys::SwapRan();
        sys::SetSwapHook(sys::Op::SetTimes, 0, {});

        EXPECT_TRUE(spoilt);
        EXPECT_EQ(ReadFile(folder + "/IMG_0001.JPG"), "IMG_0001.JPG") << "the source stays";
        if (verify) {
            EXPECT_EQ(report.failed, 1u);
            EXPECT_EQ(report.placed, 0u);
            EXPECT_EQ(ListTree(m_archive), Tree{}) << "no copy, and no group folder left";
            ASSERT_EQ(m_asker.errors().size(), 1u);
            EXPECT_EQ(m_asker.errors()[0].cause, make_error_code(TransferError::CopyDiffers));
        } else {
            EXPECT_EQ(report.placed, 1u);
            EXPECT_EQ(ReadFile(m_archive + "/2020/IMG_0001.JPG"), "#MG_0001.JPG");
        }
        std::filesystem::remove_all(m_archive);
        MakeFolders(m_archive);
    }
    if (acrossFileSystems) {
        ::umount2(other.c_str(), MNT_DETACH);
    }
}

// The copies of a folder's files are all made, flushed and verified before
// the first takes its name, rather than one flush waiting for the next; a
// file written to after its copy was made ahead is copied again in its
// turn, so what is published is what the file holds then.
TEST_F(ImportRunTest, CopiesAreMadeTogetherAndAFileChangedSinceIsCopiedAgain) {
    if (!sys::FaultSeamCompiledIn()) {
        GTEST_SKIP() << "needs the build with the fault seam";
    }
    for (int year = 2015; year < 2020; ++year) {
        MakeFile(m_card + "/DCIM/IMG_" + std::to_string(year) + ".JPG", LocalSeconds(year, 3, 1));
    }
    std::vector<std::string> waitingAtFirstName;
    std::vector<std::string> namedAtFirstName;
    sys::SetFaultPlan(std::nullopt);
    sys::SetSwapHook(sys::Op::Rename, 1, [&] {
        for (const std::string& path : ListTree(m_archive)) {
            if (path.back() == '/') {
                continue;
            }
            (path.find(".norvane-part-") != std::string::npos ? waitingAtFirstName
                                                              : namedAtFirstName)
                .push_back(path);
        }
        // Of the same size and stamp: only its change time tells.
        WriteFile(m_card + "/DCIM/IMG_2018.JPG", "img_2018.jpg");
        SetTimes(m_card + "/DCIM/IMG_2018.JPG", LocalSeconds(2018, 3, 1));
    });

    const RunReport report = Import(TransferMode::Copy, {m_card});
    sys::SetSwapHook(sys::Op::Rename, 0, {});

    EXPECT_EQ(waitingAtFirstName.size(), 5u);
    EXPECT_EQ(namedAtFirstName, std::vector<std::string>{});
    EXPECT_EQ(report.placed, 5u);
    EXPECT_EQ(report.failed, 0u);
    EXPECT_EQ(ReadFile(m_archive + "/2018/IMG_2018.JPG"), "img_2018.jpg");
    EXPECT_EQ(ReadFile(m_archive + "/2017/IMG_2017.JPG"), "IMG_2017.JPG");
    for (const std::string& path : ListTree(m_archive)) {
        EXPECT_EQ(path.find(".norvane-part-"), std::string::npos) << path;
    }
}

// The same card imported twice: the second import copies nothing, whatever
// the names in the archive are now; a name taken by other bytes is a
// conflict as before. A file twice on the card is imported once.
TEST_F(ImportRunTest, TheSameFilesImportedAgainAreAlreadyThereUnderAnyName) {
    MakeCard(m_card);
    MakeFile(m_card + "/backup/IMG_0001.JPG", LocalSeconds(2020, 5, 1));
    ASSERT_EQ(ReadFile(m_card + "/backup/IMG_0001.JPG"),
              ReadFile(m_card + "/DCIM/100CANON/IMG_0001.JPG"));
    const RunReport first = Import(TransferMode::Copy, {m_card});
    ASSERT_EQ(first.placed, 4u);
    EXPECT_EQ(first.alreadyThere, 1u) << "the second IMG_0001.JPG of the card";
    EXPECT_EQ(WithContents(m_archive), kImported);
    // Renamed in the archive since; another file took a name of the card's.
    ASSERT_EQ(::rename((m_archive + "/2020/IMG_0001.JPG").c_str(),
                       (m_archive + "/2020/Beach.jpg").c_str()),
              0);
    WriteFile(m_archive + "/2021/top.png", "another picture");

    const RunReport second = Import(TransferMode::Copy, {m_card});

    EXPECT_EQ(second.alreadyThere, 4u);
    EXPECT_EQ(second.placed, 0u);
    EXPECT_EQ(second.skipped, 1u) << "top.png's name is taken by other bytes";
    ASSERT_EQ(m_asker.conflicts().size(), 1u);
    EXPECT_EQ(ListTree(m_archive), (Tree{"2019/", "2019/x.jpg", "2020/", "2020/Beach.jpg", "2021/",
                                         "2021/IMG_0002.JPG", "2021/top.png"}));
}

// A move of a file the archive holds already takes only the source away,
// journaled before as any move; a file of the same size and other bytes
// is carried as usual.
TEST_F(ImportRunTest, AMoveOfAFileTheArchiveHoldsRemovesOnlyTheSource) {
    MakeFile(m_card + "/a.jpg", LocalSeconds(2020, 5, 1));
    MakeFile(m_card + "/b.jpg", LocalSeconds(2020, 5, 1));
    WriteFile(m_archive + "/2020/Holiday.jpg", "a.jpg");
    WriteFile(m_archive + "/2020/other.jpg", "x.jpg");

    const RunReport report = Import(TransferMode::Move, {m_card});

    EXPECT_EQ(report.alreadyThere, 1u);
    EXPECT_EQ(report.placed, 1u);
    EXPECT_EQ(ListTree(m_card), Tree{});
    EXPECT_EQ(WithContents(m_archive), (Tree{"2020/", "2020/Holiday.jpg=a.jpg", "2020/b.jpg=b.jpg",
                                             "2020/other.jpg=x.jpg"}));
    const std::string journal = testing::ReadJournalText(report.journalPath);
    EXPECT_NE(journal.find("\"remove-duplicate\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("\"to\":\"2020/Holiday.jpg\""), std::string::npos) << journal;
}

// A source the archive holds already that cannot be removed stays where it
// is, whether the error skips it or stops the run: it is never carried
// into the archive beside its twin instead.
TEST_F(ImportRunTest, ADuplicateWhoseSourceCannotBeRemovedStaysOnTheCard) {
    if (!sys::FaultSeamCompiledIn()) {
        GTEST_SKIP() << "needs the build with the fault seam";
    }
    for (const ErrorDecision answer : {ErrorDecision::Skip, ErrorDecision::Stop}) {
        SCOPED_TRACE(answer == ErrorDecision::Skip ? "skipped" : "stopped");
        std::filesystem::remove_all(m_archive);
        std::filesystem::remove_all(m_card);
        MakeFile(m_card + "/a.jpg", LocalSeconds(2020, 5, 1));
        WriteFile(m_archive + "/2020/Holiday.jpg", "a.jpg");
        m_asker = testing::ScriptedAsker();
        m_asker.SetDefaultError(answer);
        sys::SetFaultPlan(sys::FaultPlan{sys::Op::Unlink, 1, ENOSPC});

        const RunReport report = Import(TransferMode::Move, {m_card});
        sys::SetFaultPlan(std::nullopt);

        EXPECT_EQ(ListTree(m_card), Tree{"a.jpg"});
        EXPECT_EQ(WithContents(m_archive), (Tree{"2020/", "2020/Holiday.jpg=a.jpg"}));
        EXPECT_EQ(report.placed + report.alreadyThere, 0u);
    }
}

// Among several files of its size in the group folder, a file is found by
// its bytes; one whose bytes none of them has is copied.
TEST_F(ImportRunTest, AmongSeveralFilesOfItsSizeAFileIsKnownByItsBytes) {
    for (const char* bytes : {"AAAAA", "BBBBB", "CCCCC"}) {
        WriteFile(m_archive + "/2020/" + std::string(bytes) + ".jpg", bytes);
    }
    WriteFile(m_card + "/b.jpg", "BBBBB");
    WriteFile(m_card + "/d.jpg", "DDDDD");
    for (const char* name : {"/b.jpg", "/d.jpg"}) {
        SetTimes(m_card + name, LocalSeconds(2020, 5, 1));
    }

    const RunReport report = Import(TransferMode::Copy, {m_card});

    EXPECT_EQ(report.alreadyThere, 1u);
    EXPECT_EQ(report.placed, 1u);
    EXPECT_EQ(WithContents(m_archive),
              (Tree{"2020/", "2020/AAAAA.jpg=AAAAA", "2020/BBBBB.jpg=BBBBB", "2020/CCCCC.jpg=CCCCC",
                    "2020/d.jpg=DDDDD"}));
}

struct DuplicatesCase {
    const char* name;
    ImportSources::Duplicates duplicates;
    Tree archive;
    std::uint64_t alreadyThere;
    std::uint64_t placed;
    std::uint64_t skipped;
};

// How far the archive is looked through: the group folder, the whole
// archive, or names only (an identical file under the same name is then a
// taken name like any other).
TEST_F(ImportRunTest, TheDuplicatesSettingSaysWhereTheSameBytesAreLookedFor) {
    const std::vector<DuplicatesCase> cases{
        {"group folder",
         ImportSources::Duplicates::GroupFolder,
         {"2020/", "2020/a.jpg", "2020/b.jpg", "Old/", "Old/copy of b.jpg"},
         1,
         1,
         0},
        {"whole archive",
         ImportSources::Duplicates::WholeArchive,
         {"2020/", "2020/a.jpg", "Old/", "Old/copy of b.jpg"},
         2,
         0,
         0},
        {"off",
         ImportSources::Duplicates::Off,
         {"2020/", "2020/a.jpg", "2020/b.jpg", "Old/", "Old/copy of b.jpg"},
         0,
         1,
         1},
    };
    for (const DuplicatesCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_archive);
        std::filesystem::remove_all(m_card);
        m_asker = testing::ScriptedAsker();
        MakeFile(m_card + "/a.jpg", LocalSeconds(2020, 5, 1));
        MakeFile(m_card + "/b.jpg", LocalSeconds(2020, 5, 1));
        MakeFile(m_archive + "/2020/a.jpg", LocalSeconds(2020, 5, 1));
        WriteFile(m_archive + "/Old/copy of b.jpg", "b.jpg");
        m_duplicates = c.duplicates;

        const RunReport report = Import(TransferMode::Copy, {m_card});

        EXPECT_EQ(ListTree(m_archive), c.archive);
        EXPECT_EQ(report.alreadyThere, c.alreadyThere);
        EXPECT_EQ(report.placed, c.placed);
        EXPECT_EQ(report.skipped, c.skipped);
    }
}

// The dry run of an import walks and decides as the import does: where each
// file would go, which are in the archive already, which junk stays, and
// the group folders it would make, in a missing archive too.
TEST_F(ImportRunTest, ThePlanOfAnImportIsWhatTheImportThenDoes) {
    MakeCard(m_card);
    std::filesystem::remove_all(m_archive);
    for (const char* round : {"into a missing archive", "the same card again"}) {
        SCOPED_TRACE(round);
        PlanOptions planning;
        planning.runStartTime = m_options.runStartTime;
        planning.logPath = m_options.logPath;
        planning.journalFolder = m_options.journalFolder;
        planning.importSources = {m_card};
        planning.importDuplicates = ArchiveDuplicates::Scope::GroupFolder;
        const Tree before = std::filesystem::exists(m_archive) ? ListTree(m_archive) : Tree{};
        const SortPlan plan = PlanSort(m_settings, planning);
        EXPECT_EQ(std::filesystem::exists(m_archive) ? ListTree(m_archive) : Tree{}, before)
            << "planning changes nothing";
        Tree planned;
        for (std::size_t i = 0; i < plan.moveCount(); ++i) {
            const PlannedMove move = plan.move(i);
            planned.push_back(std::string(move.from) + " -> " + std::string(move.to) +
                              (move.arrival == Arrival::AlreadyThere ? " (there)" : ""));
        }
        MakeFolders(m_archive);  // as norvane-sort makes it after its check

        const RunReport report = Import(TransferMode::Copy, {m_card});

        const std::string card = m_card + "/";
        const std::string archive = m_archive + "/";
        const char* there = report.alreadyThere > 0 ? " (there)" : "";
        EXPECT_EQ(
            planned,
            (Tree{card + "2019/x.jpg -> " + archive + "2019/x.jpg" + there,
                  card + "DCIM/100CANON/IMG_0001.JPG -> " + archive + "2020/IMG_0001.JPG" + there,
                  card + "DCIM/100CANON/IMG_0002.JPG -> " + archive + "2021/IMG_0002.JPG" + there,
                  card + "top.png -> " + archive + "2021/top.png" + there}));
        EXPECT_EQ(plan.counts().toPlace, report.placed);
        EXPECT_EQ(plan.counts().alreadyThere, report.alreadyThere);
        EXPECT_EQ(plan.counts().leftJunk, report.leftJunk);
        EXPECT_EQ(plan.counts().groupFoldersToMake, report.alreadyThere > 0 ? 0u : 3u);
        EXPECT_EQ(WithContents(m_archive), kImported);
    }
}

// Renamed with a count, a new photo counts past the names the archive's
// group folder holds, as the plan says, and nobody is asked.
TEST_F(ImportRunTest, TheCounterCountsPastTheNamesTheArchiveHolds) {
    auto parsed = FolderTemplate::ParseFileName("%Y%m%d-{n}", EnglishNames());
    ASSERT_TRUE(std::holds_alternative<FolderTemplate>(parsed));
    m_settings.renameTemplate =
        std::make_shared<const FolderTemplate>(std::get<FolderTemplate>(std::move(parsed)));
    MakeFile(m_archive + "/2020/20200501-1.jpg", LocalSeconds(2020, 5, 1));
    MakeFile(m_card + "/DCIM/IMG_0001.jpg", LocalSeconds(2020, 5, 1, 10));
    PlanOptions planning;
    planning.runStartTime = m_options.runStartTime;
    planning.importSources = {m_card};
    const SortPlan plan = PlanSort(m_settings, planning);
    ASSERT_EQ(plan.moveCount(), 1u);
    EXPECT_EQ(plan.move(0).to, m_archive + "/2020/20200501-2.jpg");

    const RunReport report = Import(TransferMode::Copy, {m_card});

    EXPECT_EQ(report.placed, 1u);
    EXPECT_EQ(m_asker.conflictCount(), 0u);
    EXPECT_EQ(WithContents(m_archive), (Tree{"2020/", "2020/20200501-1.jpg=20200501-1.jpg",
                                             "2020/20200501-2.jpg=IMG_0001.jpg"}));
}

// An import's journal names its sources and how they were carried, and is
// one of the archive's runs; an undo of it puts the card back as it was.
// A sort's journal names no sources, as before.
TEST_F(ImportRunTest, AnImportsJournalNamesItsSourcesAndItsUndoPutsTheCardBack) {
    MakeCard(m_card);
    const Tree card = WithContents(m_card);
    const RunReport report = Import(TransferMode::Move, {m_card});
    ASSERT_EQ(report.ending, RunEnding::Completed);

    const std::vector<journal::RunSummary> runs =
        journal::RunsOfFolder(journal::ListRuns(m_options.journalFolder), m_archive);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].id, report.runId);
    EXPECT_EQ(runs[0].start.sources, Tree{m_card});
    EXPECT_EQ(runs[0].start.importMode, "move");
    EXPECT_NE(testing::ReadJournalText(report.journalPath).find("\"format\":2"), std::string::npos);

    const UndoReport undo =
        UndoRun(runs[0], m_asker, {m_dir / "state/undo-log.txt", m_options.journalFolder, {}});
    EXPECT_EQ(undo.ending, UndoEnding::Completed);
    EXPECT_EQ(undo.movedBack, 4u);
    EXPECT_EQ(undo.foldersRemoved, 3u);
    EXPECT_EQ(ListTree(m_archive), Tree{});
    EXPECT_EQ(WithContents(m_card), card);

    MakeFile(m_dir / "Sorted/a.jpg", LocalSeconds(2020, 1, 1));
    SortSettings sort = m_settings;
    sort.inputPath = m_dir / "Sorted";
    m_options.makeBackup = false;
    const RunReport sorted = RunSort(sort, m_asker, m_options);
    const std::vector<journal::RunSummary> sortRuns =
        journal::RunsOfFolder(journal::ListRuns(m_options.journalFolder), sort.inputPath);
    ASSERT_EQ(sortRuns.size(), 1u);
    EXPECT_TRUE(sortRuns[0].start.sources.empty());
    EXPECT_NE(testing::ReadJournalText(sorted.journalPath).find("\"format\":1"), std::string::npos);
}

TEST(ContentHash, TheSameBytesInAnyPiecesGiveTheSameChecksumAndOtherBytesAnother) {
    std::string bytes(100000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 7919) % 251);
    }
    ContentHash whole;
    whole.Add(bytes.data(), bytes.size());
    for (const std::size_t piece : {std::size_t{1}, std::size_t{31}, std::size_t{4096}}) {
        ContentHash inPieces;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            inPieces.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
        }
        EXPECT_EQ(inPieces.Value(), whole.Value()) << piece;
    }
    for (const std::size_t at : {std::size_t{0}, std::size_t{50001}, bytes.size() - 1}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 1);
        ContentHash other;
        other.Add(changed.data(), changed.size());
        EXPECT_NE(other.Value(), whole.Value()) << at;
    }
    ContentHash shorter;
    shorter.Add(bytes.data(), bytes.size() - 1);
    EXPECT_NE(shorter.Value(), whole.Value());

    const std::string zeros(10000, '\0');
    ContentHash written;
    written.Add(zeros.data(), zeros.size());
    ContentHash hole;
    hole.AddZeros(zeros.size());
    EXPECT_EQ(hole.Value(), written.Value());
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

// A move with a backup copies each source beside itself first, as a sort
// backs up its folder; a copy import never makes one.
TEST_F(ImportRunTest, AMoveWithABackupCopiesEachSourceBesideItselfFirst) {
    MakeCard(m_card);
    const Tree cardBefore = WithContents(m_card);
    m_options.makeBackup = true;

    const RunReport copied = Import(TransferMode::Copy, {m_card});
    std::filesystem::remove_all(m_archive);
    MakeFolders(m_archive);
    const RunReport moved = Import(TransferMode::Move, {m_card});

    EXPECT_TRUE(copied.sourceBackups.empty());
    ASSERT_EQ(moved.sourceBackups.size(), 1u);
    EXPECT_EQ(moved.sourceBackups[0].path, m_card + "backup");
    EXPECT_TRUE(moved.sourceBackups[0].complete);
    EXPECT_EQ(WithContents(m_card + "backup"), cardBefore);
    EXPECT_EQ(WithContents(m_archive), kImported);
    EXPECT_EQ(moved.placed, 4u);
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
