// Hostile cases for the transfer layer and the sort: sources that change while
// they are copied, and group folders that move while the run still uses them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "engine/sort/sort_run.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"
#include "tests/engine/sort_test_support.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::Exists;
using testing::ListTree;
using testing::LocalSeconds;
using testing::LogLines;
using testing::MakeFolders;
using testing::OtherFileSystem;
using testing::ReadFile;
using testing::ScriptedAsker;
using testing::SetTimes;
using testing::TempDir;
using testing::TemporaryEntries;
using testing::WriteFile;

constexpr std::size_t kPiece = 4096;
constexpr std::size_t kFileSize = 16 * kPiece;

// Overwrites the file in place (same size), as an editor saving over it or a
// camera tool rewriting metadata would.
void RewriteInPlace(const std::string& path, char fill) {
    const std::string contents(kFileSize, fill);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, contents.data(), contents.size(), 0),
              static_cast<ssize_t>(contents.size()));
    ::close(fd);
}

// A copy is whole when it holds one version of the file, old or new; a mix of
// both is a torn file that looks complete under its own name.
bool Torn(const std::string& path) {
    if (!Exists(path)) {
        return false;
    }
    const std::string copy = ReadFile(path);
    return copy != std::string(kFileSize, 'A') && copy != std::string(kFileSize, 'B');
}

// Copies in small pieces and rewrites `changing` once, after the first piece.
class ChangingSourceTest : public ::testing::Test {
protected:
    ChangingSourceTest() { sys::SetCopyPieceSize(kPiece); }
    ~ChangingSourceTest() override { sys::SetCopyPieceSize(0); }

    void RewriteDuringCopy(const std::string& changing) {
        m_asker.OnProgress([this, changing](const ProgressReport& progress) {
            if (!m_rewritten && progress.bytesDone > 0) {
                m_rewritten = true;
                RewriteInPlace(changing, 'B');
            }
        });
    }

    TempDir m_dir;
    ScriptedAsker m_asker;
    bool m_rewritten = false;
};

// The backup: a file edited while it is copied never arrives torn; it is
// copied once more as it is now, or the copy does not count as complete.
TEST_F(ChangingSourceTest, FolderCopyOfAFileChangedMidCopyIsNotComplete) {
    const std::string source = m_dir / "Photos";
    WriteFile(source + "/a.bin", std::string(kFileSize, 'A'));
    RewriteDuringCopy(source + "/a.bin");
    TransferSession session(m_asker, RunPhase::Backup);

    const bool complete = ShellCopy(source, m_dir / "Photosbackup", session).ok();

    ASSERT_TRUE(m_rewritten);
    EXPECT_FALSE(complete && Torn(m_dir / "Photosbackup/a.bin"));
    EXPECT_FALSE(Torn(m_dir / "Photosbackup/a.bin"));
    EXPECT_EQ(ReadFile(source + "/a.bin"), std::string(kFileSize, 'B'));
}

// The same for one file: what is published under its name is one whole
// version of it.
TEST_F(ChangingSourceTest, FileCopyOfAFileChangedMidCopyIsNotPublished) {
    const std::string source = m_dir / "a.bin";
    WriteFile(source, std::string(kFileSize, 'A'));
    RewriteDuringCopy(source);
    TransferSession session(m_asker, RunPhase::Backup);

    const bool complete = ShellCopy(source, m_dir / "copy/a.bin", session).ok();

    ASSERT_TRUE(m_rewritten);
    EXPECT_FALSE(Torn(m_dir / "copy/a.bin"));
    EXPECT_FALSE(complete && ReadFile(m_dir / "copy/a.bin") != ReadFile(source));
}

// Across file systems a folder move copies the tree; a file edited meanwhile
// stays at the source, and the published tree must not hold a torn copy of it.
TEST_F(ChangingSourceTest, FolderMoveAcrossDevicesPublishesNoTornFile) {
    const auto other = OtherFileSystem(m_dir.path());
    if (!other) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    TempDir far(*other);
    const std::string source = m_dir / "Trip";
    WriteFile(source + "/a.bin", std::string(kFileSize, 'A'));
    WriteFile(source + "/b.txt", "b");
    RewriteDuringCopy(source + "/a.bin");
    TransferSession session(m_asker, RunPhase::Sort);

    const bool moved = ShellMove(source, far / "Trip", session).ok();

    ASSERT_TRUE(m_rewritten);
    EXPECT_FALSE(moved);
    EXPECT_EQ(ReadFile(source + "/a.bin"), std::string(kFileSize, 'B'));
    EXPECT_FALSE(Torn(far / "Trip/a.bin"));
    EXPECT_TRUE(TemporaryEntries(far.path()).empty());
}

// A file that appears in the source folder during a cross-device move stays
// there, with its folder; everything copied arrived.
TEST_F(ChangingSourceTest, FolderMoveAcrossDevicesKeepsAFileThatAppearedMeanwhile) {
    const auto other = OtherFileSystem(m_dir.path());
    if (!other) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    TempDir far(*other);
    const std::string source = m_dir / "Trip";
    WriteFile(source + "/a.bin", std::string(kFileSize, 'A'));
    WriteFile(source + "/0sub/c.txt", "c");
    m_asker.OnProgress([this, source](const ProgressReport& progress) {
        if (!m_rewritten && progress.bytesDone > 0) {
            m_rewritten = true;
            // 0sub is copied already; the top level was listed already.
            WriteFile(source + "/0sub/late.txt", "late");
            WriteFile(source + "/0-late.txt", "late");
        }
    });
    TransferSession session(m_asker, RunPhase::Sort);

    const bool moved = ShellMove(source, far / "Trip", session).ok();

    ASSERT_TRUE(m_rewritten);
    EXPECT_FALSE(moved);
    EXPECT_EQ(ReadFile(source + "/0sub/late.txt"), "late");
    EXPECT_EQ(ReadFile(source + "/0-late.txt"), "late");
    EXPECT_EQ(ReadFile(far / "Trip/a.bin"), std::string(kFileSize, 'A'));
    EXPECT_EQ(ReadFile(far / "Trip/0sub/c.txt"), "c");
    EXPECT_FALSE(Exists(far / "Trip/0sub/late.txt"));
    EXPECT_FALSE(Exists(source + "/0sub/c.txt"));
    EXPECT_FALSE(Exists(source + "/a.bin"));
    EXPECT_TRUE(TemporaryEntries(far.path()).empty());
}

// A single file edited while it is moved across file systems stays, and no
// copy of it is left at the destination.
TEST_F(ChangingSourceTest, FileMoveAcrossDevicesKeepsAFileChangedMidCopy) {
    const auto other = OtherFileSystem(m_dir.path());
    if (!other) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    TempDir far(*other);
    const std::string source = m_dir / "a.bin";
    WriteFile(source, std::string(kFileSize, 'A'));
    RewriteDuringCopy(source);
    TransferSession session(m_asker, RunPhase::Sort);

    EXPECT_FALSE(ShellMove(source, far / "a.bin", session));

    ASSERT_TRUE(m_rewritten);
    EXPECT_EQ(ReadFile(source), std::string(kFileSize, 'B'));
    EXPECT_FALSE(Exists(far / "a.bin"));
    EXPECT_TRUE(TemporaryEntries(far.path()).empty());
}

// A source that changes after its copy has replaced a file, between the
// publish and the removal of the source, keeps that copy under the name (the
// replaced file is gone). Not tested here: no progress report, question or
// fault point falls between those two steps to change the source in.

// An earlier run's group folder "2011" is itself an item of the input folder,
// and the Move mode may move it after it took a file (its stamp is now then);
// a later 2011 file must still go to "Photos/2011/", where its log line says
// it went.
TEST(SortLossTest, FileGoesWhereItsLogLineSaysAfterItsGroupFolderMoved) {
    TempDir dir;
    const std::string root = dir / "Photos";
    const std::string logPath = dir / "log.txt";
    const std::int64_t in2011 = LocalSeconds(2011, 3, 14);
    WriteFile(root + "/2011/old.jpg", "old");
    SetTimes(root + "/2011/old.jpg", in2011);
    WriteFile(root + "/0.jpg", "0");
    SetTimes(root + "/0.jpg", in2011);
    WriteFile(root + "/a.jpg", "a");
    SetTimes(root + "/a.jpg", in2011);
    SetTimes(root + "/2011", in2011);

    SortSettings settings;
    settings.inputPath = root;
    settings.depth = FolderDepth::Year;
    settings.subfolderMode = SubfolderMode::Move;
    RunOptions options;
    options.makeBackup = false;
    options.logPath = logPath;
    options.journalFolder = dir / "runs";
    options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    ScriptedAsker asker;

    const RunReport report = RunSort(settings, asker, options);

    EXPECT_EQ(report.failed, 0u);
    const std::vector<std::string> lines = LogLines(logPath);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], root + "/a.jpg to  " + root + "/2011/a.jpg");
    EXPECT_TRUE(Exists(root + "/2011/a.jpg"));
    EXPECT_EQ(asker.errorCount(), 0u);
}

// In the nested layout, an earlier run's group folder that a file of this run
// went into is this run's group folder: the walk does not move it, and the
// file stays where its log line says.
TEST(SortLossTest, GroupFolderThatTookAFileIsNotMovedAgain) {
    TempDir dir;
    const std::string root = dir / "Photos";
    const std::int64_t in2011 = LocalSeconds(2011, 3, 14);
    WriteFile(root + "/2011/old.jpg", "old");
    SetTimes(root + "/2011/old.jpg", in2011);
    SetTimes(root + "/2011", in2011);
    WriteFile(root + "/0.jpg", "0");
    SetTimes(root + "/0.jpg", in2011);

    SortSettings settings;
    settings.inputPath = root;
    settings.depth = FolderDepth::Year;
    settings.subfolderMode = SubfolderMode::Move;
    RunOptions options;
    options.makeBackup = false;
    options.logPath = dir / "log.txt";
    options.journalFolder = dir / "runs";
    options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    ScriptedAsker asker;

    const RunReport report = RunSort(settings, asker, options);

    EXPECT_EQ(report.placed, 1u);
    EXPECT_EQ(ListTree(root), (std::vector<std::string>{"2011/", "2011/0.jpg", "2011/old.jpg"}));
    EXPECT_EQ(LogLines(dir / "log.txt").front(), root + "/0.jpg to  " + root + "/2011/0.jpg");
}

// The folder a person picks may be a link to the real one ("Pictures" ->
// "/data/Photos"); the walk sorts the folder it leads to, so the backup must
// be a copy of that folder, not a second link to the files being sorted.
TEST(SortLossTest, BackupOfALinkedInputFolderCopiesTheFolder) {
    TempDir dir;
    const std::string real = dir / "data/Photos";
    WriteFile(real + "/a.jpg", "a");
    SetTimes(real + "/a.jpg", LocalSeconds(2011, 3, 14));
    ASSERT_EQ(::symlink(real.c_str(), (dir / "Pictures").c_str()), 0);

    SortSettings settings;
    settings.inputPath = dir / "Pictures";
    RunOptions options;
    options.logPath = dir / "log.txt";
    options.journalFolder = dir / "runs";
    options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    ScriptedAsker asker;

    const RunReport report = RunSort(settings, asker, options);

    EXPECT_EQ(report.placed, 1u);
    EXPECT_TRUE(S_ISDIR(testing::LStat(dir / "Picturesbackup").st_mode));
    EXPECT_FALSE(report.backupComplete && !S_ISDIR(testing::LStat(dir / "Picturesbackup").st_mode));
    EXPECT_EQ(ReadFile(real + "/2011/a.jpg"), "a");
}

// A source written with a trailing '/' copies the folder its link leads to.
TEST(TransferLossTest, CopyOfALinkWithTrailingSlashCopiesTheFolder) {
    TempDir dir;
    WriteFile(dir / "data/Photos/a.jpg", "a");
    ASSERT_EQ(::symlink((dir / "data/Photos").c_str(), (dir / "Pictures").c_str()), 0);
    ScriptedAsker asker;
    TransferSession session(asker, RunPhase::Backup);

    EXPECT_TRUE(ShellCopy(dir / "Pictures/", dir / "Picturesbackup", session));

    EXPECT_TRUE(S_ISDIR(testing::LStat(dir / "Picturesbackup").st_mode));
    EXPECT_EQ(ReadFile(dir / "Picturesbackup/a.jpg"), "a");
    EXPECT_EQ(ReadFile(dir / "data/Photos/a.jpg"), "a");
}

// A merge across file systems into a folder that already holds some of the
// names, answered Replace (or Keep both) every time, with each change call
// failing in turn: every source file is whole at the source or at the
// destination, an old file is gone only where a whole new one took its name,
// an untouched file stays, and no temporary name is left.
class MergeFaultTest : public ::testing::TestWithParam<ConflictDecision> {
protected:
    void Build(const std::string& here, const std::string& there) {
        WriteFile(here + "/Trip/a.txt", "A-new");
        WriteFile(here + "/Trip/b.txt", "B");
        WriteFile(here + "/Trip/sub/c.txt", "C");
        WriteFile(here + "/Trip/sub/x.txt", "X-new");
        WriteFile(there + "/Trip/a.txt", "A-old");
        WriteFile(there + "/Trip/e.txt", "E-old");
        WriteFile(there + "/Trip/sub/x.txt", "X-old");
    }

    // `name` is whole at the source or at its place (or its Keep both name).
    static void ExpectArrivedOrKept(const std::string& here, const std::string& there,
                                    const std::string& name, const std::string& keptName,
                                    const std::string& contents, const std::string& old) {
        const std::string at = there + "/Trip/" + name;
        const std::string kept = there + "/Trip/" + keptName;
        const bool atSource = Exists(here + "/Trip/" + name);
        if (atSource) {
            EXPECT_EQ(ReadFile(here + "/Trip/" + name), contents) << name;
        }
        const bool arrived = (Exists(at) && ReadFile(at) == contents) ||
                             (!keptName.empty() && Exists(kept) && ReadFile(kept) == contents);
        EXPECT_TRUE(atSource || arrived) << name << " is lost";
        if (!old.empty()) {
            ASSERT_TRUE(Exists(at)) << name << ": the old file went and no new one came";
            EXPECT_TRUE(ReadFile(at) == old || ReadFile(at) == contents) << name << " is torn";
        } else if (Exists(at)) {
            EXPECT_EQ(ReadFile(at), contents) << name << " is torn";
        }
    }
};

TEST_P(MergeFaultTest, EveryFailedCallKeepsEveryFile) {
    const TempDir probe;
    const auto other = OtherFileSystem(probe.path());
    if (!other) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    const bool keepBoth = GetParam() == ConflictDecision::KeepBoth;
    int points = 0;
    for (const int error : {ENOSPC, EIO, EACCES}) {
        for (std::uint64_t call = 1;; ++call) {
            TempDir near;
            TempDir far(*other);
            Build(near.path(), far.path());
            ScriptedAsker asker;
            asker.SetDefaultConflict(GetParam());
            TransferSession session(asker, RunPhase::Sort);
            sys::SetFaultPlan(sys::FaultPlan{std::nullopt, call, error});
            const bool moved = ShellMove(near / "Trip", far / "Trip", session).ok();
            const bool injected = sys::FaultInjected();
            sys::SetFaultPlan(std::nullopt);
            SCOPED_TRACE("call " + std::to_string(call) + " errno " + std::to_string(error));

            ExpectArrivedOrKept(near.path(), far.path(), "a.txt", keepBoth ? "a (2).txt" : "",
                                "A-new", "A-old");
            ExpectArrivedOrKept(near.path(), far.path(), "b.txt", "", "B", "");
            ExpectArrivedOrKept(near.path(), far.path(), "sub/c.txt", "", "C", "");
            ExpectArrivedOrKept(near.path(), far.path(), "sub/x.txt",
                                keepBoth ? "sub/x (2).txt" : "", "X-new", "X-old");
            EXPECT_EQ(ReadFile(far / "Trip/e.txt"), "E-old");
            EXPECT_TRUE(TemporaryEntries(near.path()).empty());
            EXPECT_TRUE(TemporaryEntries(far.path()).empty());
            if (moved) {
                EXPECT_FALSE(Exists(near / "Trip"));
            }
            if (!injected) {
                EXPECT_TRUE(moved);
                break;
            }
            ++points;
            if (HasFailure()) {
                return;
            }
        }
    }
    std::printf("fault points tried: %d\n", points);
}

INSTANTIATE_TEST_SUITE_P(MergeAnswers, MergeFaultTest,
                         ::testing::Values(ConflictDecision::Replace, ConflictDecision::KeepBoth));

// Two names of one file (a hard link, as backup tools and photo managers
// make) are two items of the folder: in the Recursive mode both are placed.
TEST(SortLossTest, RecursiveRunPlacesBothNamesOfAHardLinkedFile) {
    TempDir dir;
    const std::string root = dir / "Photos";
    WriteFile(root + "/a.jpg", "a");
    SetTimes(root + "/a.jpg", LocalSeconds(2011, 3, 14));
    ASSERT_EQ(::link((root + "/a.jpg").c_str(), (root + "/b.jpg").c_str()), 0);

    SortSettings settings;
    settings.inputPath = root;
    settings.subfolderMode = SubfolderMode::Recursive;
    RunOptions options;
    options.makeBackup = false;
    options.logPath = dir / "log.txt";
    options.journalFolder = dir / "runs";
    options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    ScriptedAsker asker;

    const RunReport report = RunSort(settings, asker, options);

    EXPECT_EQ(report.placed, 2u);
    EXPECT_TRUE(Exists(root + "/2011/a.jpg"));
    EXPECT_TRUE(Exists(root + "/2011/b.jpg"));
    EXPECT_FALSE(Exists(root + "/b.jpg"));
}

// In the joined layout a moved subfolder lands beside it in the same folder
// ("1999 trip" of 14 March 2011 becomes "20113141999 trip"). Where an earlier
// run left a folder of that name, the subfolder is merged into it; the walk,
// which listed that folder too, must not then move it (and what was just
// merged into it) a second time.
TEST(SortLossTest, JoinedLayoutMergeTargetIsNotMovedAgain) {
    TempDir dir;
    const std::string root = dir / "Photos";
    const std::int64_t in2011 = LocalSeconds(2011, 3, 14);
    WriteFile(root + "/1999 trip/new.jpg", "new");
    SetTimes(root + "/1999 trip/new.jpg", in2011);
    SetTimes(root + "/1999 trip", in2011);
    WriteFile(root + "/20113141999 trip/old.jpg", "old");
    SetTimes(root + "/20113141999 trip/old.jpg", in2011);
    SetTimes(root + "/20113141999 trip", in2011);

    SortSettings settings;
    settings.inputPath = root;
    settings.depth = FolderDepth::Day;
    settings.layout = FolderLayout::SingleLevel;
    settings.subfolderMode = SubfolderMode::Move;
    RunOptions options;
    options.makeBackup = false;
    options.logPath = dir / "log.txt";
    options.journalFolder = dir / "runs";
    options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    ScriptedAsker asker;

    RunSort(settings, asker, options);

    EXPECT_EQ(ListTree(root),
              (std::vector<std::string>{"20113141999 trip/", "20113141999 trip/new.jpg",
                                        "20113141999 trip/old.jpg"}));
}

}  // namespace
}  // namespace norvane
