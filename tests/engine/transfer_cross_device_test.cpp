/*
 * Moves files and folders from one file system to another through ShellMove, where a move has to
 * become a copy, a publish under the final name and then the removal of the source. Each test
 * builds its trees, sets the asker's answers or a fault, runs the move and then checks both sides,
 * since a failed move must leave the source whole and no copy behind. The fault plan and the copy
 * piece size live outside the fixture, so they are undone after each test.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::Exists;
using testing::ListTree;
using testing::LStat;
using testing::MakeFolders;
using testing::ReadFile;
using testing::SameTime;
using testing::TempDir;
using testing::WriteFile;

// The nanosecond parts are not zero, so a copy that keeps only microseconds would show: 123456789
// would become 123456000 and 5 would become 0. The two times differ, so swapping them would show
// as well.
constexpr struct timespec kModified = {1300000000, 123456789};
constexpr struct timespec kAccessed = {1310000000, 5};

// The stream is a temporary that closes at the end of the statement, so the text has reached the
// file before the caller goes on copying.
void Append(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::app) << text;
}

// Moves from the temporary folder's file system to another one (/dev/shm),
// where rename cannot do it.
class TransferCrossDeviceTest : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, so the bodies may use m_target without a null
    // check. TearDown still runs and therefore must not touch it.
    void SetUp() override {
        const auto other = testing::OtherFileSystem(m_source.path());
        if (!other) {
            GTEST_SKIP() << "no second file system (/dev/shm) here";
        }
        m_target = std::make_unique<TempDir>(*other);
    }
    void TearDown() override {
        // Runs even when an ASSERT has left the test early; otherwise a leftover fault or piece
        // size would reach the next test.
        sys::SetCopyPieceSize(0);
        sys::SetFaultPlan(std::nullopt);
    }

    std::string Target(const std::string& relative) const { return *m_target / relative; }

    void ExpectNoTemporaryNames() const {
        EXPECT_TRUE(testing::TemporaryEntries(m_source.path()).empty());
        EXPECT_TRUE(testing::TemporaryEntries(m_target->path()).empty());
    }

    TempDir m_source;
    // Held by pointer because its place is known only once SetUp has found a second file system.
    std::unique_ptr<TempDir> m_target;
    testing::ScriptedAsker m_asker;
    // Declared after m_asker, which must be constructed before the session that is given it, and
    // is destroyed after it.
    TransferSession m_session{m_asker, RunPhase::Sort};
};

TEST_F(TransferCrossDeviceTest, MovesAFileWithItsModeAndTimes) {
    WriteFile(m_source / "a.jpg", std::string(70000, 'a'));
    // A mode that a newly created file would hardly get by itself: with a umask of 022 it would be
    // 0644.
    ASSERT_EQ(::chmod((m_source / "a.jpg").c_str(), 0604), 0);
    // Comes after the write, which would move the modification time.
    testing::SetNanoTimes(m_source / "a.jpg", kModified, kAccessed);

    EXPECT_TRUE(ShellMove(m_source / "a.jpg", Target("2011/3/a.jpg"), m_session));

    // Taken before the content is read below, because reading can move the access time being
    // checked.
    const struct stat moved = LStat(Target("2011/3/a.jpg"));
    EXPECT_TRUE(SameTime(moved.st_mtim, kModified));
    EXPECT_TRUE(SameTime(moved.st_atim, kAccessed));
    EXPECT_EQ(moved.st_mode & 07777, 0604u);
    EXPECT_EQ(ReadFile(Target("2011/3/a.jpg")), std::string(70000, 'a'));
    EXPECT_FALSE(Exists(m_source / "a.jpg"));
    ExpectNoTemporaryNames();
}

// Sets or clears the immutable flag; false where the file system or the
// process cannot.
bool SetImmutable(const std::string& path, bool immutable) {
    // A read-only descriptor is enough for these ioctls and also opens folders; O_NONBLOCK keeps
    // the open from waiting on a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Changes one bit of the flags just read, so the others that were set on the item are
        // written back as they were.
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return done;
}

TEST_F(TransferCrossDeviceTest, AnUnlinkRefusedAfterThePublishTakesTheCopyBack) {
    WriteFile(m_source / "a.jpg", "a");
    // Only the first unlink fails, the one meant for the source; later ones go through, so the
    // published copy can still be removed.
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Unlink, 1, EPERM});

    EXPECT_FALSE(ShellMove(m_source / "a.jpg", Target("a.jpg"), m_session));

    // An ASSERT, because the lines below index the first error and must not run on an empty list.
    ASSERT_EQ(m_asker.errorCount(), 1u);
    EXPECT_EQ(m_asker.errors()[0].cause, SourceNotRemovable(EPERM));
    EXPECT_EQ(m_asker.errors()[0].cause.message(),
              "The item could not be removed from its folder (Operation not permitted), so it "
              "was not moved.");
    EXPECT_EQ(ReadFile(m_source / "a.jpg"), "a");
    EXPECT_FALSE(Exists(Target("a.jpg")));
    ExpectNoTemporaryNames();
}

TEST_F(TransferCrossDeviceTest, AnImmutableSourceIsNotCopiedAtAll) {
    WriteFile(m_source / "a.jpg", "a");
    WriteFile(m_source / "Trip/b.jpg", "b");
    if (!SetImmutable(m_source / "a.jpg", true) || !SetImmutable(m_source / "Trip", true)) {
        GTEST_SKIP() << "cannot set the immutable flag here (needs root and a file system "
                        "that keeps it)";
    }
    // Stands between the preparation and the moves, as the Create and Mkdir counts checked below
    // concern the moves alone.
    sys::SetFaultPlan(std::nullopt);

    EXPECT_FALSE(ShellMove(m_source / "a.jpg", Target("a.jpg"), m_session));
    EXPECT_FALSE(ShellMove(m_source / "Trip", Target("Trip"), m_session));

    // Cleared before any ASSERT can end the test, since immutable items could not be deleted with
    // the temporary folder.
    SetImmutable(m_source / "a.jpg", false);
    SetImmutable(m_source / "Trip", false);
    ASSERT_EQ(m_asker.errorCount(), 2u);
    EXPECT_TRUE(IsSourceNotRemovable(m_asker.errors()[0].cause));
    EXPECT_TRUE(IsSourceNotRemovable(m_asker.errors()[1].cause));
    // An empty target alone would not prove this: a copy could have been made and removed again.
    EXPECT_EQ(sys::CallCount(sys::Op::Create) + sys::CallCount(sys::Op::Mkdir), 0u);
    EXPECT_TRUE(ListTree(m_target->path()).empty());
    EXPECT_EQ(ReadFile(m_source / "Trip/b.jpg"), "b");
}

TEST_F(TransferCrossDeviceTest, MovesAWholeFolderAndRemovesTheSourceAfterwards) {
    WriteFile(m_source / "Trip/a.jpg", "a");
    WriteFile(m_source / "Trip/day1/b.jpg", "b");
    MakeFolders(m_source / "Trip/empty");
    ASSERT_EQ(::symlink("day1/b.jpg", (m_source / "Trip/link").c_str()), 0);
    const auto tree = ListTree(m_source / "Trip");
    // Set after the folder is filled, because adding b.jpg moves its modification time. The move
    // meets the same effect at the destination, so the time has to be put back once the copied
    // folder has its entries.
    testing::SetNanoTimes(m_source / "Trip/day1", kModified, kAccessed);

    EXPECT_TRUE(ShellMove(m_source / "Trip", Target("2011/Trip"), m_session));

    EXPECT_TRUE(SameTime(LStat(Target("2011/Trip/day1")).st_mtim, kModified));
    EXPECT_EQ(ListTree(Target("2011/Trip")), tree);
    EXPECT_EQ(ReadFile(Target("2011/Trip/day1/b.jpg")), "b");
    EXPECT_TRUE(ListTree(m_source.path()).empty());
    ExpectNoTemporaryNames();
}

TEST_F(TransferCrossDeviceTest, ReplaceRenamesTheFinishedCopyOverTheOldFile) {
    WriteFile(m_source / "a.jpg", "incoming");
    WriteFile(Target("a.jpg"), "old");
    m_asker.QueueConflict(ConflictDecision::Replace);

    EXPECT_TRUE(ShellMove(m_source / "a.jpg", Target("a.jpg"), m_session));

    EXPECT_EQ(ReadFile(Target("a.jpg")), "incoming");
    EXPECT_FALSE(Exists(m_source / "a.jpg"));
    ExpectNoTemporaryNames();
}

TEST_F(TransferCrossDeviceTest, KeepBothAndMergeAcrossFileSystems) {
    WriteFile(m_source / "Trip/a.jpg", "new a");
    WriteFile(m_source / "Trip/new/b.jpg", "b");
    WriteFile(Target("Trip/a.jpg"), "old a");
    // One answer is enough: the two Trip folders merge, new/b.jpg meets nothing, and only a.jpg
    // clashes, so the incoming one becomes "a (2).jpg".
    m_asker.QueueConflict(ConflictDecision::KeepBoth);

    EXPECT_TRUE(ShellMove(m_source / "Trip", Target("Trip"), m_session));

    EXPECT_EQ(ListTree(Target("Trip")),
              (std::vector<std::string>{"a (2).jpg", "a.jpg", "new/", "new/b.jpg"}));
    EXPECT_EQ(ReadFile(Target("Trip/a (2).jpg")), "new a");
    EXPECT_TRUE(ListTree(m_source.path()).empty());
}

TEST_F(TransferCrossDeviceTest, PublishesWhereTheFileSystemRefusesNoReplaceRenames) {
    WriteFile(m_source / "a.jpg", "a");
    WriteFile(m_source / "Trip/b.jpg", "b");
    // The first rename is the attempt within one file system; the second
    // publishes the finished copy and meets EINVAL, as on NFS.
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Rename, 2, EINVAL});
    EXPECT_TRUE(ShellMove(m_source / "a.jpg", Target("a.jpg"), m_session));
    // A hard link fails when the name is taken, so it publishes without overwriting, as a
    // no-replace rename would.
    EXPECT_EQ(sys::CallCount(sys::Op::Link), 1u);  // the publish
    // Installed again so that the folder move meets EINVAL at its own second rename. A folder
    // cannot be hard-linked, so it needs another way than the file above.
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Rename, 2, EINVAL});
    EXPECT_TRUE(ShellMove(m_source / "Trip", Target("Trip"), m_session));
    sys::SetFaultPlan(std::nullopt);

    EXPECT_EQ(ReadFile(Target("a.jpg")), "a");
    EXPECT_EQ(ReadFile(Target("Trip/b.jpg")), "b");
    EXPECT_TRUE(ListTree(m_source.path()).empty());
    ExpectNoTemporaryNames();
}

TEST_F(TransferCrossDeviceTest, AFileThatChangesWhileCopiedStaysAndItsCopyGoes) {
    WriteFile(m_source / "a.log", std::string(10000, 'x'));
    // 10000 bytes make ten pieces, so the append from the progress callback can land while the
    // copy is under way.
    sys::SetCopyPieceSize(1000);
    bool appended = false;
    m_asker.OnProgress([&](const ProgressReport&) {
        // Appends once however many reports arrive; the content check below expects the text a
        // single time.
        if (!appended) {
            appended = true;
            Append(m_source / "a.log", "written meanwhile");
        }
    });

    EXPECT_FALSE(ShellMove(m_source / "a.log", Target("2011/a.log"), m_session));

    EXPECT_TRUE(appended);
    EXPECT_EQ(ReadFile(m_source / "a.log"), std::string(10000, 'x') + "written meanwhile");
    EXPECT_FALSE(Exists(Target("2011/a.log")));
    ASSERT_EQ(m_asker.errorCount(), 1u);
    EXPECT_EQ(m_asker.errors()[0].cause, TransferError::SourceChanged);
    ExpectNoTemporaryNames();
}

TEST_F(TransferCrossDeviceTest, AFolderWhoseFileChangesWhileCopiedStaysWholeAndIsNotPublished) {
    WriteFile(m_source / "Trip/a.log", std::string(10000, 'x'));
    WriteFile(m_source / "Trip/b.jpg", "b");
    sys::SetCopyPieceSize(1000);
    bool appended = false;
    m_asker.OnProgress([&](const ProgressReport&) {
        if (!appended) {
            appended = true;
            Append(m_source / "Trip/a.log", "+");
        }
    });

    EXPECT_FALSE(ShellMove(m_source / "Trip", Target("Trip"), m_session));

    // The copy of a.log would be neither its old nor its new content, so the
    // tree is not published and the source stays as it now is.
    EXPECT_TRUE(appended);
    // b.jpg is still there too: nothing leaves the source before the whole tree is published.
    EXPECT_EQ(ListTree(m_source.path()),
              (std::vector<std::string>{"Trip/", "Trip/a.log", "Trip/b.jpg"}));
    EXPECT_EQ(ReadFile(m_source / "Trip/a.log"), std::string(10000, 'x') + "+");
    EXPECT_FALSE(Exists(Target("Trip")));
    ASSERT_EQ(m_asker.errorCount(), 1u);
    EXPECT_EQ(m_asker.errors()[0].cause, TransferError::SourceChanged);
    // The error names the file that changed, not the folder that was asked to move.
    EXPECT_EQ(m_asker.errors()[0].item, m_source / "Trip/a.log");
    ExpectNoTemporaryNames();
}

TEST_F(TransferCrossDeviceTest, ACancelledFolderMoveLeavesTheSourceWholeAndNoCopy) {
    for (int i = 0; i < 10; ++i) {
        WriteFile(m_source / ("Trip/" + std::to_string(i)), std::string(4000, 'c'));
    }
    const auto tree = ListTree(m_source / "Trip");
    // Ten files of 4000 bytes make 80 pieces of 500, which gives the cancellation after 30 polls
    // room to fall inside the copying.
    sys::SetCopyPieceSize(500);
    m_asker.CancelAfterPolls(30);

    const TransferResult carried = ShellMove(m_source / "Trip", Target("2011/Trip"), m_session);
    EXPECT_FALSE(carried);

    EXPECT_EQ(carried.outcome, TransferOutcome::Cancelled);
    EXPECT_EQ(ListTree(m_source / "Trip"), tree);
    // The parent folder made for the destination stays after a cancel; the exact listing rules out
    // a partial Trip beside it.
    EXPECT_EQ(ListTree(m_target->path()), (std::vector<std::string>{"2011/"}));
}

}  // namespace
}  // namespace norvane
