// Which entries a run takes for older than itself: compared at the clock's
// full precision, by the birth time, or where the file system records none
// by the later of the last write and the last change.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/sort/sort_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::LocalSeconds;
using testing::MakeFolders;
using testing::ScopedEnvironmentValue;
using testing::ScriptedAsker;
using testing::SetTimes;
using testing::TempDir;
using testing::WriteFile;

using Tree = std::vector<std::string>;

// A point in time in the two parts that statx reports its stamps in, so that a test can move the
// run start by a single nanosecond.
struct Instant {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;
};

// Gives nothing when the call fails, so callers assert on the result before they read a stamp.
// AT_SYMLINK_NOFOLLOW makes a link answer for itself. Asking for STATX_BTIME promises nothing: the
// kernel sets that bit in stx_mask only when the file system supplied a birth time, so the mask is
// checked before stx_btime is used.
std::optional<struct statx> StatxOf(const std::string& path) {
    struct statx status {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
                &status) != 0) {
        return std::nullopt;
    }
    return status;
}

// An ext4 image with 128-byte inodes, which have no room for a birth time,
// mounted for the life of the object (root only).
class FileSystemWithoutBirthTimes {
public:
    // A step that fails leaves its reason in m_whyNot and returns with m_mounted still false.
    // Callers therefore ask mounted() before they use path(), and can skip with whyNot().
    explicit FileSystemWithoutBirthTimes(const std::string& dir) : m_at(dir + "/mounted") {
        const auto mkfs = testing::FindProgram("mkfs.ext4");
        const auto mount = testing::FindProgram("mount");
        if (::geteuid() != 0 || !mkfs || !mount) {
            m_whyNot = "mounting an ext4 image needs root, mkfs.ext4 and mount";
            return;
        }
        const std::string image = dir + "/ext4.img";
        WriteFile(image);
        // Sets the image's size to 16 << 20 = 16,777,216 bytes, which is the room mkfs lays the
        // file system out in. The -F is needed because the image is a plain file and not a block
        // device.
        if (::truncate(image.c_str(), 16 << 20) != 0 ||
            !testing::RunForOutput(*mkfs, {"-q", "-F", "-I", "128", image})) {
            m_whyNot = "mkfs.ext4 -I 128 failed";
            return;
        }
        MakeFolders(m_at);
        if (!testing::RunForOutput(*mount, {"-o", "loop", image, m_at})) {
            m_whyNot = "the ext4 image could not be mounted";
            return;
        }
        // Set last, so that the destructor unmounts only what really was mounted.
        m_mounted = true;
    }
    // MNT_DETACH takes the mount out of the tree at once, even while something still holds it
    // open. The test's object is a local, so this happens before the fixture's m_dir, which
    // contains the mount point, is destroyed.
    ~FileSystemWithoutBirthTimes() {
        if (m_mounted) {
            ::umount2(m_at.c_str(), MNT_DETACH);
        }
    }
    // A copy would unmount the same path a second time.
    FileSystemWithoutBirthTimes(const FileSystemWithoutBirthTimes&) = delete;
    FileSystemWithoutBirthTimes& operator=(const FileSystemWithoutBirthTimes&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& whyNot() const { return m_whyNot; }
    const std::string& path() const { return m_at; }

private:
    std::string m_at;
    bool m_mounted = false;
    std::string m_whyNot;
};

// Runs over a folder holding one file "a.jpg" last written on 2011-03-14,
// with the run start the test gives, and says whether the file was sorted.
class RunStartTest : public ::testing::Test {
protected:
    // Log and journals go below "state", apart from the folders being sorted, so ListTree of such
    // a folder shows only what the run did to it.
    RunStartTest() {
        m_settings.depth = FolderDepth::Day;
        m_options.makeBackup = false;
        m_options.logPath = m_dir / "state/log.txt";
        m_options.journalFolder = m_dir / "state/runs";
    }

    // SetTimes moves the last write to 2011, while the birth stays at the present and the kernel
    // stamps the last change with the present too. That gap shows which stamp the run goes by.
    std::string MakeFolderWithFile(const std::string& folder) {
        WriteFile(folder + "/a.jpg", "a");
        SetTimes(folder + "/a.jpg", LocalSeconds(2011, 3, 14));
        return folder + "/a.jpg";
    }

    // True when the run moved a.jpg into its group, false when it stayed.
    bool SortedWithRunStart(const std::string& folder, const Instant& start) {
        // Works on copies, so that one case's folder and run start do not carry over into the
        // next.
        SortSettings settings = m_settings;
        settings.inputPath = folder;
        RunOptions options = m_options;
        options.runStartTime = start.seconds;
        options.runStartNanoseconds = start.nanoseconds;
        const RunReport report = RunSort(settings, m_asker, options);
        const Tree tree = ListTree(folder);
        // Both outcomes are checked in full: either the lone file is still there and counted as
        // newer, or the whole tree of its day group is there and one item is placed.
        if (tree == Tree{"a.jpg"}) {
            EXPECT_EQ(report.leftNewer, 1u);
            return false;
        }
        EXPECT_EQ(tree, (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg"}));
        EXPECT_EQ(report.placed, 1u);
        return true;
    }

    TempDir m_dir;
    // Its initializer uses m_dir, so it has to stay declared after it.
    ScopedEnvironmentValue m_state{"XDG_STATE_HOME", m_dir / "state"};
    SortSettings m_settings;
    RunOptions m_options;
    ScriptedAsker m_asker;
};

struct StartCase {
    const char* what;
    // The run start, as seconds and nanoseconds after the stamp that decides.
    std::int64_t seconds;
    std::int32_t nanoseconds;
    bool sorted;
};

// Shifts a stamp by a case's offsets: a stamp of 100 s and 500 ns gives 100 s and 499 ns for {0,
// -1}, and 99 s and 500 ns for {-1, 0}.
Instant After(const struct statx_timestamp& stamp, const StartCase& c) {
    return {stamp.tv_sec + c.seconds, static_cast<std::int32_t>(stamp.tv_nsec) + c.nanoseconds};
}

// The birth must lie strictly before the run start: with equal stamps the file stays.
TEST_F(RunStartTest, AFileBornBeforeTheRunStartIsSortedEvenInTheSameSecond) {
    const std::vector<StartCase> cases = {
        {"a nanosecond after its birth, in the same second as a rule", 0, 1, true},
        {"a second after its birth", 1, 0, true},
        {"at its very birth", 0, 0, false},
        {"a nanosecond before its birth", 0, -1, false},
        {"a second before its birth (a clock ahead)", -1, 0, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const StartCase& c = cases[i];
        // Each case needs a fresh folder, because a case that sorts moves its file away.
        const std::string folder = m_dir / ("Photos" + std::to_string(i));
        const auto status = StatxOf(MakeFolderWithFile(folder));
        ASSERT_TRUE(status);
        if ((status->stx_mask & STATX_BTIME) == 0) {
            GTEST_SKIP() << "the temporary folder's file system records no birth time";
        }
        EXPECT_EQ(SortedWithRunStart(folder, After(status->stx_btime, c)), c.sorted) << c.what;
    }
}

TEST_F(RunStartTest, WithoutABirthTimeTheLaterOfLastWriteAndLastChangeDecides) {
    const FileSystemWithoutBirthTimes fileSystem(m_dir.path());
    if (!fileSystem.mounted()) {
        GTEST_SKIP() << fileSystem.whyNot();
    }
    struct Case {
        StartCase start;
        bool writtenInTheFuture;  // the last write is a day ahead of the last change
    };
    const std::vector<Case> cases = {
        {{"a nanosecond after its last change", 0, 1, true}, false},
        {{"at its last change (written into while the run began)", 0, 0, false}, false},
        {{"a second before its last change (still being written)", -1, 0, false}, false},
        {{"after its last change but before a last write of a clock ahead", 1, 0, false}, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string folder = fileSystem.path() + "/Photos" + std::to_string(i);
        const std::string file = MakeFolderWithFile(folder);
        if (c.writtenInTheFuture) {
            // 86400 seconds are one day. The run start is one second after the last change, so it
            // falls between the two stamps, and the file stays only if the later one decides.
            SetTimes(file, static_cast<std::int64_t>(std::time(nullptr)) + 86400);
        }
        // Read after the last SetTimes, because setting a file's times also moves its last change.
        const auto status = StatxOf(file);
        ASSERT_TRUE(status);
        ASSERT_EQ(status->stx_mask & STATX_BTIME, 0u) << "this ext4 records birth times";
        const Instant start = After(status->stx_ctime, c.start);
        if (c.writtenInTheFuture) {
            EXPECT_GT(status->stx_mtime.tv_sec, start.seconds);
        }
        EXPECT_EQ(SortedWithRunStart(folder, start), c.start.sorted) << c.start.what;
    }
}

}  // namespace
}  // namespace norvane
