/*
 * Checks the wrapped system calls and the faults that can be planned into them: a chosen call
 * fails with a given errno, or the process dies there. The plan and its counters belong to the sys
 * functions, not to the fixture, so a test sets its plan first, makes its calls, then compares
 * results with the counts. The fixture gives each test a fresh folder and drops the plan
 * afterwards.
 */
#include "engine/sys/sys_ops.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace norvane {
namespace {

class SysOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "norvane-sys-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        // The plan outlives the fixture, so one left set would strike calls of the next test in
        // the same process.
        sys::SetFaultPlan(std::nullopt);
        std::filesystem::remove_all(m_dir);
    }
    std::filesystem::path m_dir;
};

TEST_F(SysOpsTest, FailsTheChosenCallOfAKindOnly) {
    ASSERT_TRUE(sys::FaultSeamCompiledIn());
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Mkdir, 2, ENOSPC});
    EXPECT_EQ(sys::MkdirAt(AT_FDCWD, (m_dir / "a").c_str(), 0755), 0);
    EXPECT_EQ(sys::MkdirAt(AT_FDCWD, (m_dir / "b").c_str(), 0755), -1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(sys::FaultInjected());
    EXPECT_EQ(sys::MkdirAt(AT_FDCWD, (m_dir / "c").c_str(), 0755), 0);
    EXPECT_TRUE(std::filesystem::exists(m_dir / "a"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "b"));
    // The failed call counts as well: a, b and c make three.
    EXPECT_EQ(sys::CallCount(sys::Op::Mkdir), 3u);
}

TEST_F(SysOpsTest, FailsTheChosenWriteToOneFileWhateverTheOthersWrite) {
    const std::string chosen = (m_dir / "chosen").string();
    // Planned before the file exists: it is looked up at each call.
    sys::SetFaultPlanOnFile(sys::FaultPlan{sys::Op::Write, 2, ENOSPC}, chosen);
    const int other = sys::OpenAt(AT_FDCWD, (m_dir / "other").c_str(), O_WRONLY | O_CREAT, 0644);
    const int target = sys::OpenAt(AT_FDCWD, chosen.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(other, 0);
    ASSERT_GE(target, 0);

    EXPECT_EQ(sys::Write(other, "a", 1), 1);
    EXPECT_EQ(sys::Write(target, "b", 1), 1);
    EXPECT_EQ(sys::Write(other, "c", 1), 1);
    EXPECT_EQ(sys::Fallocate(other, 0, 0, 4096), 0);
    EXPECT_FALSE(sys::FaultInjected());
    EXPECT_EQ(sys::Pwrite(target, "d", 1, 1), -1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(sys::FaultInjected());
    EXPECT_EQ(sys::Write(target, "e", 1), 1);

    EXPECT_EQ(sys::FileCallCount(sys::Op::Write), 3u);
    // Fallocate counts as a Write: a, c and the fallocate on other plus b, d and e on target make
    // six. Only the last three count towards the plan, so its second is the Pwrite of d.
    EXPECT_EQ(sys::CallCount(sys::Op::Write), 6u);
    ::close(other);
    ::close(target);
}

TEST_F(SysOpsTest, CountsOnlyChangesForAnyAndRetriesAnInjectedInterrupt) {
    sys::SetFaultPlan(sys::FaultPlan{std::nullopt, 2, EINTR});
    const int fd = sys::OpenAt(AT_FDCWD, m_dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Opening for reading is no change, so a plan without a kind has not begun to count.
    EXPECT_EQ(sys::ChangeCount(), 0u);
    EXPECT_EQ(sys::MkdirAt(AT_FDCWD, (m_dir / "a").c_str(), 0755), 0);
    // The second change meets EINTR once and is tried again.
    EXPECT_EQ(sys::MkdirAt(AT_FDCWD, (m_dir / "b").c_str(), 0755), 0);
    EXPECT_TRUE(sys::FaultInjected());
    EXPECT_TRUE(std::filesystem::exists(m_dir / "b"));
}

TEST_F(SysOpsTest, KillsTheProcessAtTheChosenChange) {
    const auto marker = m_dir / "marker";
    // An error of 0 kills instead of failing. The kill has to come before the folder is made: one
    // after the call would leave the marker, and none at all would end in exit(0).
    EXPECT_EXIT(
        {
            sys::SetFaultPlan(sys::FaultPlan{std::nullopt, 1, 0});
            sys::MkdirAt(AT_FDCWD, marker.c_str(), 0755);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace norvane
