/*
 * Checks the seam that makes a chosen system call fail, meet an interrupt or kill the process. A
 * plan names a kind of call (or none, for changes of whatever kind), which occurrence to hit, and
 * the errno to give, where 0 means kill. Plan and counters sit behind free functions rather than
 * in the fixture, so a plan outlives the test unless it is cleared.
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
        // mkdtemp writes the final name into the buffer it is given, so the pattern must be a
        // writable string.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        sys::SetFaultPlan(std::nullopt);
        std::filesystem::remove_all(m_dir);
    }
    std::filesystem::path m_dir;
};

// The plan hits the second mkdir and no later one, and the failed call counts too, hence three.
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
    EXPECT_EQ(sys::CallCount(sys::Op::Mkdir), 3u);
}

TEST_F(SysOpsTest, CountsOnlyChangesForAnyAndRetriesAnInjectedInterrupt) {
    sys::SetFaultPlan(sys::FaultPlan{std::nullopt, 2, EINTR});
    const int fd = sys::OpenAt(AT_FDCWD, m_dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Opening a folder for reading changes nothing, so it does not use up the plan's count.
    EXPECT_EQ(sys::ChangeCount(), 0u);
    EXPECT_EQ(sys::MkdirAt(AT_FDCWD, (m_dir / "a").c_str(), 0755), 0);
    // The second change meets EINTR once and is tried again.
    EXPECT_EQ(sys::MkdirAt(AT_FDCWD, (m_dir / "b").c_str(), 0755), 0);
    EXPECT_TRUE(sys::FaultInjected());
    EXPECT_TRUE(std::filesystem::exists(m_dir / "b"));
}

// EXPECT_EXIT runs the block in a child process. The missing marker shows that the kill comes
// before the call takes effect.
TEST_F(SysOpsTest, KillsTheProcessAtTheChosenChange) {
    const auto marker = m_dir / "marker";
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
