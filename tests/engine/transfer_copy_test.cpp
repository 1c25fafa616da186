/*
 * Copies files and trees with ShellCopy and checks both sides: what the copy has kept of its
 * source, and that the source is left as it was, access times included. The first fixture runs its
 * tests with the target on the same file system and again on another. Faults, small copy pieces,
 * swaps and progress callbacks are set before a copy to make it fail or stop partway; the tests
 * then look for half-made copies and temporary entries. A second fixture covers how source and
 * destination paths relate: nested, linked, or two names of one file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

// The nanoseconds are not zero, so a copy that keeps whole seconds only is caught.
constexpr struct timespec kOldModified = {1300000000, 123456789};
// This is older than the modification time. Under relatime Linux moves an access time that is not
// newer than the last modification, so even there a plain read of the source would show.
constexpr struct timespec kOlderAccess = {1200000000, 987654321};

// Reads the attribute of a link itself, not of its target. An empty result stands alike for a
// missing, unreadable or empty value and for one longer than 256 bytes, so a test that relies on a
// value first checks that it is not empty.
std::string Attribute(const std::string& path, const char* name) {
    char value[256];
    const ssize_t size = ::lgetxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? std::string() : std::string(value, static_cast<std::size_t>(size));
}

// Flags of 0 create the attribute or overwrite it. False also covers file systems that take no
// such attributes.
bool SetAttribute(const std::string& path, const char* name, const std::string& value) {
    return ::lsetxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// Copies within the temporary folder's file system ("same") and onto another
// one ("other", /dev/shm), where copy_file_range and rename cannot help.
class TransferCopyTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        m_target = testing::TargetFolder(GetParam(), m_source.path());
        // A skip in SetUp also keeps the test body from running, so Target is not called while
        // m_target is null.
        if (!m_target) {
            GTEST_SKIP() << "no second file system (/dev/shm) here";
        }
    }
    void TearDown() override {
        // The plan and the piece size are global to sys and would carry over into the next test.
        sys::SetFaultPlan(std::nullopt);
        sys::SetCopyPieceSize(0);
    }

    std::string Target(const std::string& relative) const { return *m_target / relative; }

    TempDir m_source;
    // A pointer, because the place depends on the parameter and is settled in SetUp.
    std::unique_ptr<TempDir> m_target;
    testing::ScriptedAsker m_asker;
    TransferSession m_session{m_asker, RunPhase::Backup};
};

TEST_P(TransferCopyTest, KeepsModeTimesAndAttributesAndLeavesTheSourceAsItWas) {
    const std::string source = m_source / "a.jpg";
    WriteFile(source, std::string(100000, 'x'));
    ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
    const bool attributes = SetAttribute(source, "user.origin", "camera");
    // The times come after the write, which would set the modification time anew. The stat below
    // follows all the preparation, so a later change time can only come from the copy.
    testing::SetNanoTimes(source, kOldModified, kOlderAccess);
    const struct stat before = LStat(source);
    sys::SetCopyPieceSize(4096);  // many pieces, each a read of the source

    EXPECT_TRUE(ShellCopy(source, Target("backup/a.jpg"), m_session));

    // Times first: reading the files below moves their access times.
    const struct stat copy = LStat(Target("backup/a.jpg"));
    const struct stat after = LStat(source);
    EXPECT_TRUE(SameTime(after.st_atim, kOlderAccess));  // a later sort by access time needs it
    // Putting the access time back after reading would move the change time. Together the two
    // checks show that the source was read without touching its times at all.
    EXPECT_TRUE(SameTime(after.st_ctim, before.st_ctim));
    EXPECT_EQ(copy.st_mode, before.st_mode);
    EXPECT_TRUE(SameTime(copy.st_mtim, kOldModified));
    EXPECT_TRUE(SameTime(copy.st_atim, kOlderAccess));
    EXPECT_EQ(ReadFile(Target("backup/a.jpg")), ReadFile(source));
    if (attributes && SetAttribute(Target("probe"), "user.probe", "1")) {
        EXPECT_EQ(Attribute(Target("backup/a.jpg"), "user.origin"), "camera");
    }
    EXPECT_TRUE(testing::TemporaryEntries(m_target->path()).empty());
}

TEST_P(TransferCopyTest, KeepsAFilesCapabilitiesWithItsOwner) {
    // The owner is set on the copy, and setting an owner clears capabilities:
    // they must be written after it.
    const std::string source = m_source / "ping";
    WriteFile(source, "#!/bin/true\n");
    ASSERT_EQ(::chmod(source.c_str(), 0755), 0);
    // The owner is changed before setcap runs, because a chown drops the capabilities. With an
    // owner other than root, the copy needs a chown of its own, which puts the order of its steps
    // to the test.
    if (::geteuid() != 0 || ::chown(source.c_str(), 4321, 4321) != 0 ||
        std::system(("setcap cap_net_raw+ep '" + source + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "setting capabilities needs root and setcap";
    }
    const std::string capability = Attribute(source, "security.capability");
    ASSERT_FALSE(capability.empty());

    EXPECT_TRUE(ShellCopy(source, Target("ping"), m_session));

    const struct stat copy = LStat(Target("ping"));
    EXPECT_EQ(copy.st_uid, 4321u);
    EXPECT_EQ(copy.st_mode & 07777, 0755u);
    EXPECT_EQ(Attribute(Target("ping"), "security.capability"), capability);
}

TEST_P(TransferCopyTest, KeepsTheHolesOfASparseFile) {
    // 64 MiB of which only 4 KiB in the middle hold data.
    constexpr off_t kSize = off_t{64} << 20;
    constexpr off_t kDataAt = off_t{32} << 20;
    const std::string source = m_source / "disk.img";
    {
        // Creates the file empty; truncate then gives it 64 MiB without writing data. Opening it
        // below with in and out keeps that size, where out alone would cut it back to zero.
        std::ofstream(source).flush();
        ASSERT_EQ(::truncate(source.c_str(), kSize), 0);
        std::fstream file(source, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(kDataAt);
        file << std::string(4096, 'D');
    }

    EXPECT_TRUE(ShellCopy(source, Target("disk.img"), m_session));

    const struct stat copy = LStat(Target("disk.img"));
    EXPECT_EQ(copy.st_size, kSize);
    // st_blocks counts units of 512 bytes. The limit of 1 MiB is far above the 4 KiB of data and
    // far below the 64 MiB that a plain copy would fill.
    EXPECT_LT(copy.st_blocks * 512, off_t{1} << 20) << "holes were written out";
    std::ifstream copied(Target("disk.img"), std::ios::binary);
    // Starts one byte before the data and reads 1 + 4096 + 1 bytes, so data shifted by a single
    // byte is noticed at either edge.
    copied.seekg(kDataAt - 1);
    std::string around(4098, '\0');
    copied.read(around.data(), 4098);
    EXPECT_EQ(around, std::string(1, '\0') + std::string(4096, 'D') + std::string(1, '\0'));
}

TEST_P(TransferCopyTest, CopiesATreeWholeWithLinksSpecialFilesAndFolderTimes) {
    const std::string root = m_source / "Photos";
    WriteFile(root + "/a.jpg", "a");
    WriteFile(root + "/2011/b.jpg", "b");
    WriteFile(root + "/locked/c.jpg", "c");
    MakeFolders(root + "/empty");
    ASSERT_EQ(::symlink("2011/b.jpg", (root + "/link").c_str()), 0);
    ASSERT_EQ(::symlink("/nowhere", (root + "/dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((root + "/pipe").c_str(), 0600), 0);
    // mkfifo lets the umask cut its mode, while chmod sets it exactly. Under a umask of 022, a
    // copy relying on mkfifo alone would turn 0620 into 0600.
    ASSERT_EQ(::chmod((root + "/pipe").c_str(), 0620), 0);
    // For an ordinary user nothing can be created in a folder of mode 0555, so the copy has to put
    // c.jpg into locked before it gives the folder its final mode.
    ASSERT_EQ(::chmod((root + "/locked").c_str(), 0555), 0);
    // Listed before the times are set, since reading a folder can move its access time.
    const auto tree = ListTree(root);
    for (const char* folder : {"/2011", "/empty", "/locked", ""}) {
        testing::SetNanoTimes(root + folder, kOldModified, kOlderAccess);
    }

    EXPECT_TRUE(ShellCopy(root, Target("Photosbackup"), m_session));

    // Times first: listing a folder moves its access time.
    for (const char* folder : {"/2011", "/empty", "/locked", ""}) {
        // The empty name stands for the root. Creating entries changes a folder's modification
        // time, so the copy has to set folder times after filling the folders.
        const struct stat copied = LStat(Target("Photosbackup") + folder);
        EXPECT_TRUE(SameTime(copied.st_mtim, kOldModified)) << folder;
        EXPECT_TRUE(SameTime(copied.st_atim, kOlderAccess)) << folder;
        EXPECT_TRUE(SameTime(LStat(root + folder).st_atim, kOlderAccess)) << folder;
    }
    EXPECT_EQ(ListTree(Target("Photosbackup")), tree);
    EXPECT_EQ(ListTree(root), tree);
    EXPECT_EQ(ReadFile(Target("Photosbackup/locked/c.jpg")), "c");
    EXPECT_TRUE(S_ISFIFO(LStat(Target("Photosbackup/pipe")).st_mode));
    EXPECT_EQ(LStat(Target("Photosbackup/pipe")).st_mode & 07777, 0620u);
    EXPECT_EQ(LStat(Target("Photosbackup/locked")).st_mode & 07777, 0555u);
    EXPECT_TRUE(testing::TemporaryEntries(m_target->path()).empty());
    // a.jpg, b.jpg, c.jpg, the two links and the pipe are six items; 2011, locked, empty and the
    // root bring it to ten.
    EXPECT_EQ(m_session.itemsDone(), 10u);  // 7 non-folders and 4 folders, the root among them
}

TEST_P(TransferCopyTest, RecreatesADeviceNodeOrReportsItAsAnErrorOfThatItem) {
    WriteFile(m_source / "Photos/a.jpg", "a");
    if (::mknod((m_source / "Photos/null").c_str(), S_IFCHR | 0640, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "this process may not make device nodes";
    }
    EXPECT_TRUE(ShellCopy(m_source / "Photos", Target("Photosbackup"), m_session));
    const struct stat copy = LStat(Target("Photosbackup/null"));
    EXPECT_TRUE(S_ISCHR(copy.st_mode));
    EXPECT_EQ(copy.st_rdev, makedev(1, 3));

    // Where the system refuses, that item is the error and nothing half made stays.
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Mknod, 1, EPERM});
    // Counting starts anew with the plan, so its 1 means this copy's first mknod, not the one made
    // by the copy above.
    EXPECT_FALSE(ShellCopy(m_source / "Photos", Target("Second"), m_session));
    ASSERT_EQ(m_asker.errorCount(), 1u);
    EXPECT_EQ(m_asker.errors()[0].item, m_source / "Photos/null");
    EXPECT_EQ(m_asker.errors()[0].cause, std::errc::operation_not_permitted);
    // a.jpg met no error, yet a new folder that lacks an item is given up as a whole.
    EXPECT_FALSE(Exists(Target("Second")));
}

TEST_P(TransferCopyTest, ReportsProgressAFewTimesASecondWithFilesAndBytes) {
    for (int i = 0; i < 200; ++i) {
        WriteFile(m_source / ("Photos/" + std::to_string(i)), std::string(1000, 'p'));
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ShellCopy(m_source / "Photos", Target("backup"), m_session));
    // Measured around the call, so elapsed is at least as long as the copy and the limit below
    // cannot come out too tight.
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(m_session.bytesDone(), 200000u);
    // The 200 files and the Photos folder itself.
    EXPECT_EQ(m_session.itemsDone(), 201u);
    ASSERT_FALSE(m_asker.progress().empty());
    // At most one report per 200 ms and one at the start: for a copy of 450 ms, 450 / 200 gives 2,
    // plus 1 makes three.
    EXPECT_LE(m_asker.progress().size(),
              static_cast<std::size_t>(elapsed / std::chrono::milliseconds(200)) + 1);
    EXPECT_EQ(m_asker.progress().front().phase, RunPhase::Backup);
    EXPECT_GT(m_asker.cancelPolls(), 200u);  // the cancel switch is looked at throughout
}

TEST_P(TransferCopyTest, ACancelledCopyLeavesNothingBehind) {
    for (int i = 0; i < 20; ++i) {
        WriteFile(m_source / ("Photos/day" + std::to_string(i % 3) + "/" + std::to_string(i)),
                  std::string(5000, 'c'));
    }
    const auto tree = ListTree(m_source / "Photos");
    sys::SetCopyPieceSize(1000);
    // Each file of 5000 bytes takes five pieces, 100 for the tree, so the cancel comes while
    // copying is under way. Had the copy finished before the 40th poll, it would return true and
    // the test would fail.
    m_asker.CancelAfterPolls(40);

    const TransferResult carried =
        ShellCopy(m_source / "Photos", Target("Photosbackup"), m_session);
    EXPECT_FALSE(carried);

    EXPECT_EQ(carried.outcome, TransferOutcome::Cancelled);
    EXPECT_EQ(m_session.stopCause(), TransferStop::Cancelled);
    // Neither folders finished before the cancel nor temporary entries may remain, so the whole
    // target folder is listed.
    EXPECT_TRUE(ListTree(m_target->path()).empty());
    EXPECT_EQ(ListTree(m_source / "Photos"), tree);
    EXPECT_EQ(m_asker.errorCount(), 0u);
}

TEST_P(TransferCopyTest, AFailedItemInsideANewFolderAnsweredStopLeavesNoHalfCopy) {
    WriteFile(m_source / "Photos/a.jpg", "a");
    WriteFile(m_source / "Photos/b.jpg", "b");
    // The second creation is that of b.jpg, as names are taken in order. By then a.jpg has been
    // created, which gives the clean-up something to undo.
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Create, 2, EACCES});
    m_asker.QueueError(ErrorDecision::Stop);

    EXPECT_FALSE(ShellCopy(m_source / "Photos", Target("Photosbackup"), m_session));

    ASSERT_EQ(m_asker.errorCount(), 1u);
    EXPECT_EQ(m_asker.errors()[0].item, m_source / "Photos/b.jpg");
    // The question names the path the item was meant for, even though Photosbackup is not there
    // once the copy has been given up.
    EXPECT_EQ(m_asker.errors()[0].destination, Target("Photosbackup/b.jpg"));
    EXPECT_EQ(m_asker.errors()[0].cause, std::errc::permission_denied);
    EXPECT_EQ(m_asker.errors()[0].phase, RunPhase::Backup);
    EXPECT_TRUE(ListTree(m_target->path()).empty());
}

TEST_P(TransferCopyTest, AFailedItemAnsweredSkipIsAskedAtOnceAndTheCopyGoesOn) {
    // The failing item is asked about as it comes (not one error for the
    // whole copy); the copy goes on, but one that lacks items is not kept.
    WriteFile(m_source / "Photos/a.jpg", "a");
    WriteFile(m_source / "Photos/b.jpg", "b");
    WriteFile(m_source / "Photos/c.jpg", "c");
    WriteFile(m_source / "Photos/d/e.jpg", "e");
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Create, 2, EACCES});
    m_asker.QueueError(ErrorDecision::Skip);

    EXPECT_FALSE(ShellCopy(m_source / "Photos", Target("Photosbackup"), m_session));

    ASSERT_EQ(m_asker.errorCount(), 1u);
    EXPECT_EQ(m_asker.errors()[0].item, m_source / "Photos/b.jpg");
    EXPECT_EQ(sys::CallCount(sys::Op::Create), 4u) << "a.jpg, b.jpg, then c.jpg and d/e.jpg";
    EXPECT_TRUE(ListTree(m_target->path()).empty());
}

TEST_P(TransferCopyTest, AFileWrittenWhileCopiedIsNeverPublishedAsWhole) {
    WriteFile(m_source / "Photos/a.jpg", std::string(8000, 'A'));
    WriteFile(m_source / "b.jpg", std::string(8000, 'A'));
    sys::SetCopyPieceSize(1000);
    std::string changing = m_source / "Photos/a.jpg";
    // Runs in the middle of a copy and writes once per name: clearing changing makes later reports
    // do nothing until it is set again below. The capture is by reference, so that assignment
    // reaches the callback.
    m_asker.OnProgress([&](const ProgressReport&) {
        if (!changing.empty()) {
            // Opening with in and out overwrites four bytes and keeps the size at 8000, so a check
            // of the size alone would miss the change.
            std::ofstream(changing, std::ios::in | std::ios::out) << "BBBB";  // in place
            changing.clear();
        }
    });

    EXPECT_FALSE(ShellCopy(m_source / "Photos", Target("Photosbackup"), m_session));
    changing = m_source / "b.jpg";
    TransferSession fresh(m_asker, RunPhase::Backup);  // reports progress at once
    EXPECT_FALSE(ShellCopy(m_source / "b.jpg", Target("b.jpg"), fresh));

    EXPECT_TRUE(ListTree(m_target->path()).empty());
    ASSERT_EQ(m_asker.errorCount(), 2u);
    EXPECT_EQ(m_asker.errors()[0].cause, TransferError::SourceChanged);
    EXPECT_EQ(m_asker.errors()[0].item, m_source / "Photos/a.jpg");
    EXPECT_EQ(m_asker.errors()[1].item, m_source / "b.jpg");
}

TEST_P(TransferCopyTest, AFileSwappedForAFifoBeforeItsOpenIsRefusedWithoutWaiting) {
    WriteFile(m_source / "b.jpg", "bytes");
    // A dry run finds which open reads the file: the last one of the copy.
    sys::SetFaultPlan(std::nullopt);
    TransferSession dry(m_asker, RunPhase::Backup);
    ASSERT_TRUE(ShellCopy(m_source / "b.jpg", Target("dry.jpg"), dry));
    // Counted since the plan was set, thus for the dry copy alone. Copying the same file again
    // makes the same opens, so this number picks the open that reads the bytes in the real copy.
    const std::uint64_t fileOpen = sys::CallCount(sys::Op::OpenRead);
    // Unlinking and making the FIFO at that moment gives the same name another inode and another
    // type just before it is opened.
    sys::SetSwapHook(sys::Op::OpenRead, fileOpen, [&] {
        ASSERT_EQ(::unlink((m_source / "b.jpg").c_str()), 0);
        ASSERT_EQ(::mkfifo((m_source / "b.jpg").c_str(), 0644), 0);
    });

    // Opening a FIFO for reading waits for a writer unless the open is non-blocking. Nobody writes
    // to this one, so a blocking open would hang the test here.
    EXPECT_FALSE(ShellCopy(m_source / "b.jpg", Target("b.jpg"), m_session));

    // The hook uses the fixture's folder, and TearDown does not clear it. It is removed before the
    // assertions, since a failed ASSERT leaves the test at once.
    sys::SetSwapHook(sys::Op::OpenRead, 0, {});
    ASSERT_EQ(m_asker.errorCount(), 1u);
    EXPECT_EQ(m_asker.errors()[0].cause, TransferError::SourceChanged);
    EXPECT_FALSE(Exists(Target("b.jpg")));
    EXPECT_TRUE(testing::TemporaryEntries(m_target->path()).empty());
    EXPECT_TRUE(S_ISFIFO(LStat(m_source / "b.jpg").st_mode));
}

TEST_P(TransferCopyTest, ACopyIntoAnExistingFolderMergesAndASkipMakesItFalse) {
    WriteFile(m_source / "Photos/a.jpg", "new a");
    WriteFile(m_source / "Photos/b.jpg", "b");
    WriteFile(Target("Photosbackup/a.jpg"), "old a");
    m_asker.QueueConflict(ConflictDecision::Skip);
    // False because of the skipped a.jpg, yet b.jpg stays: a folder that was there before the copy
    // is not taken away, unlike the new folders in the tests above.
    EXPECT_FALSE(ShellCopy(m_source / "Photos", Target("Photosbackup"), m_session));
    EXPECT_EQ(ReadFile(Target("Photosbackup/a.jpg")), "old a");
    EXPECT_EQ(ReadFile(Target("Photosbackup/b.jpg")), "b");

    m_asker.QueueConflict(ConflictDecision::Replace, true);
    // b.jpg is there from the first copy, so this time both names are taken.
    EXPECT_TRUE(ShellCopy(m_source / "Photos", Target("Photosbackup"), m_session));
    EXPECT_EQ(ReadFile(Target("Photosbackup/a.jpg")), "new a");
    EXPECT_EQ(m_asker.conflictCount(), 2u);  // a, then a again, whose Replace for all covers b
    EXPECT_EQ(ListTree(m_source / "Photos"), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

// The parameter has the same meaning as in SetUp: true puts the target on another file system.
std::string FileSystemName(const ::testing::TestParamInfo<bool>& param) {
    return param.param ? "Other" : "Same";
}

TEST_P(TransferCopyTest, AMergingCopyLeavesTheSourceFoldersAccessTimes) {
    WriteFile(m_source / "Photos/day1/a.jpg", "a");
    WriteFile(Target("Photosbackup/day1/old.jpg"), "old");
    // Set after the files are written, as that changes the folders. day1 exists on both sides with
    // different files in it, so the merge has to read both source folders and has nothing to ask.
    for (const char* folder : {"Photos", "Photos/day1"}) {
        testing::SetNanoTimes(m_source / folder, kOldModified, kOlderAccess);
    }

    EXPECT_TRUE(ShellCopy(m_source / "Photos", Target("Photosbackup"), m_session));

    for (const char* folder : {"Photos", "Photos/day1"}) {
        EXPECT_TRUE(SameTime(LStat(m_source / folder).st_atim, kOlderAccess)) << folder;
    }
    EXPECT_EQ(ListTree(Target("Photosbackup")),
              (std::vector<std::string>{"day1/", "day1/a.jpg", "day1/old.jpg"}));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, TransferCopyTest, ::testing::Values(false, true),
                         FileSystemName);

// Source and destination share one temporary folder here, since these tests turn on how the two
// paths relate.
class TransferBackupTest : public ::testing::Test {
protected:
    TempDir m_dir;
    testing::ScriptedAsker m_asker;
    TransferSession m_session{m_asker, RunPhase::Backup};
};

TEST_F(TransferBackupTest, ABackupIntoTheFolderItselfIsRefused) {
    WriteFile(m_dir / "Photos/a.jpg", "a");
    EXPECT_FALSE(ShellCopy(m_dir / "Photos/", m_dir / "Photos/backup", m_session));
    // The folder x does not exist. The refusal has to come before any folder is made, as the
    // listing below finds a.jpg alone.
    EXPECT_FALSE(ShellCopy(m_dir / "Photos", m_dir / "Photos/x/backup", m_session));
    ASSERT_EQ(m_asker.errorCount(), 2u);
    EXPECT_EQ(m_asker.errors()[0].cause.message(),
              "The destination folder is a subfolder of the source folder.");
    EXPECT_EQ(ListTree(m_dir / "Photos"), (std::vector<std::string>{"a.jpg"}));

    // Photosbackup begins with the text Photos but is its neighbour, so the test for a subfolder
    // has to compare whole path components, not leading characters.
    EXPECT_TRUE(ShellCopy(m_dir / "Photos", m_dir / "Photosbackup", m_session));
    EXPECT_EQ(ReadFile(m_dir / "Photosbackup/a.jpg"), "a");
}

TEST_F(TransferBackupTest, TheBackupOfALinkedFolderBelowALinkedFolderGoesBesideIt) {
    // /home -> /var/home, as on several distributions, and the input itself
    // a link: the backup is the input's path as given plus "backup".
    WriteFile(m_dir / "var/home/u/Pictures/a.jpg", "a");
    ASSERT_EQ(::symlink("var/home", (m_dir / "home").c_str()), 0);
    // The link text is relative to the folder the link stands in, so Photos leads to
    // var/home/u/Pictures.
    ASSERT_EQ(::symlink("Pictures", (m_dir / "var/home/u/Photos").c_str()), 0);

    // The trailing slash copies the folder behind the link. The destination resolves through home
    // to var/home/u/Photosbackup, beside Pictures and not inside it, so it must not be refused as
    // a subfolder of the source.
    EXPECT_TRUE(ShellCopy(m_dir / "home/u/Photos/", m_dir / "home/u/Photosbackup", m_session))
        << (m_asker.errorCount() > 0 ? m_asker.errors()[0].cause.message() : "");

    EXPECT_EQ(ReadFile(m_dir / "var/home/u/Photosbackup/a.jpg"), "a");
}

TEST_F(TransferBackupTest, ATrailingSlashCopiesTheFolderALinkLeadsTo) {
    WriteFile(m_dir / "real/a.jpg", "a");
    ASSERT_EQ(::symlink((m_dir / "real").c_str(), (m_dir / "Photos").c_str()), 0);

    // Without the slash the link itself is copied, so LinkCopy is a link and no folder is made for
    // it.
    EXPECT_TRUE(ShellCopy(m_dir / "Photos", m_dir / "LinkCopy", m_session));
    EXPECT_TRUE(ShellCopy(m_dir / "Photos/", m_dir / "FolderCopy", m_session));

    EXPECT_TRUE(S_ISLNK(LStat(m_dir / "LinkCopy").st_mode));
    EXPECT_TRUE(S_ISDIR(LStat(m_dir / "FolderCopy").st_mode));
    EXPECT_EQ(ReadFile(m_dir / "FolderCopy/a.jpg"), "a");
}

TEST_F(TransferBackupTest, AFileCopiedOntoAnotherNameOfItselfChangesNothing) {
    WriteFile(m_dir / "a.jpg", "a");
    // A hard link: both names lead to one inode. Replacing b.jpg with a copy of a.jpg would split
    // them and bring the link count down to 1, so the item counts as skipped and no question is
    // asked.
    ASSERT_EQ(::link((m_dir / "a.jpg").c_str(), (m_dir / "b.jpg").c_str()), 0);
    const TransferResult carried = ShellCopy(m_dir / "a.jpg", m_dir / "b.jpg", m_session);
    EXPECT_FALSE(carried);
    EXPECT_EQ(carried.outcome, TransferOutcome::Skipped);
    EXPECT_EQ(LStat(m_dir / "a.jpg").st_nlink, 2u);
    EXPECT_EQ(m_asker.conflictCount(), 0u);
}

}  // namespace
}  // namespace norvane
