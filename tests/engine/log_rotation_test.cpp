// A large run log is rotated by renames only: what a writer still holding it
// open writes afterwards lands in the rotated file, never nowhere.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/log/log_rotation.h"
#include "engine/log/run_log.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Covers moving a log up through its numbered names, leaving it alone, and rotating it under a
// writer that has it open. RotateLogIfLarge is expected to give a false result in every case,
// whether or not it moved anything, so the tests judge rotation by the files on disk. Exists
// follows links, so it is true for a link only if its target is there.
bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

TEST(LogRotationTest, ALogOverTheLimitMovesUpAndTheOldestGoes) {
    TempDir dir;
    const std::string log = dir / "log.txt";
    WriteFile(log, "newest run\r\n");
    WriteFile(log + ".1", "older\r\n");
    WriteFile(log + ".2", "older still\r\n");
    WriteFile(log + ".3", "oldest\r\n");

    // The limit is in bytes and the log holds twelve, so it becomes .1, .1 becomes .2 and .2
    // becomes .3, replacing the oldest text.
    EXPECT_FALSE(RotateLogIfLarge(log, 4));

    EXPECT_FALSE(Exists(log));
    EXPECT_EQ(ReadFile(log + ".1"), "newest run\r\n");
    EXPECT_EQ(ReadFile(log + ".2"), "older\r\n");
    EXPECT_EQ(ReadFile(log + ".3"), "older still\r\n");
    EXPECT_FALSE(Exists(log + ".4"));
}

TEST(LogRotationTest, ALogWithinTheLimitOrMissingStaysAsItIs) {
    TempDir dir;
    const std::string log = dir / "log.txt";
    EXPECT_FALSE(RotateLogIfLarge(log, 4));
    EXPECT_FALSE(RotateLogIfLarge(dir / "no-folder/log.txt", 4));
    WriteFile(log, "four");
    // "four" is exactly four bytes: a log at the limit stays, and only one above it is moved.
    EXPECT_FALSE(RotateLogIfLarge(log, 4));
    EXPECT_EQ(ReadFile(log), "four");
    EXPECT_FALSE(Exists(log + ".1"));
    // A link in the log's place is not followed, nor moved.
    WriteFile(dir / "elsewhere", "not the log, and long");
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "linked.txt").c_str()), 0);
    // The target is well over the limit, so a size check that followed the link would set off a
    // rotation.
    EXPECT_FALSE(RotateLogIfLarge(dir / "linked.txt", 4));
    EXPECT_TRUE(Exists(dir / "linked.txt"));
    EXPECT_FALSE(Exists(dir / "linked.txt.1"));
}

TEST(LogRotationTest, ARunWritingWhileTheLogIsRotatedLosesNoLine) {
    TempDir dir;
    const std::string log = dir / "log.txt";
    RunLog running(log);
    ASSERT_FALSE(running.WriteLine("before"));

    ASSERT_FALSE(RotateLogIfLarge(log, 1));
    // The open log follows its file through the rename, so this line joins "before" in .1, while
    // the append by path after it starts a new log.txt.
    ASSERT_FALSE(running.WriteLine("after"));
    ASSERT_FALSE(AppendLogLine("the next run", log));
    ASSERT_FALSE(running.Close());

    EXPECT_EQ(ReadFile(log + ".1"), "before\r\nafter\r\n");
    EXPECT_EQ(ReadFile(log), "the next run\r\n");
}

}  // namespace
}  // namespace norvane
