// The run log as a run writes it: the first line at once, the rest held back
// and written together, in their order, when enough has gathered, at the end,
// and however the run ends.

#include "engine/log/held_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "engine/sys/sys_ops.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ReadFile;
using testing::TempDir;

class HeldLogTest : public ::testing::Test {
protected:
    void TearDown() override { sys::SetFaultPlan(std::nullopt); }

    std::string Logged() const {
        return std::filesystem::exists(m_path) ? ReadFile(m_path) : std::string();
    }

    TempDir m_dir;
    std::string m_path = m_dir / "state/log.txt";
};

TEST_F(HeldLogTest, TheFirstLineGoesOutAtOnceAndTheRestAtTheEnd) {
    HeldLog log(m_path);
    ASSERT_TRUE(log.WriteLine({"a.jpg", " to  ", "2011/a.jpg"}));
    EXPECT_EQ(Logged(), "a.jpg to  2011/a.jpg\r\n");
    ASSERT_TRUE(log.WriteLine({"b.jpg", " to  ", "2012/b.jpg"}));
    log.WriteLineLater("MoveFileToNorvane: R/");
    EXPECT_EQ(Logged(), "a.jpg to  2011/a.jpg\r\n");

    log.Close();

    EXPECT_FALSE(log.error());
    EXPECT_EQ(Logged(),
              "a.jpg to  2011/a.jpg\r\nb.jpg to  2012/b.jpg\r\nMoveFileToNorvane: R/\r\n");
}

TEST_F(HeldLogTest, LinesGoOutTogetherOnceEnoughHasGathered) {
    HeldLog log(m_path);
    ASSERT_TRUE(log.WriteLine({"first"}));
    const std::string line(1000, 'x');
    std::size_t held = 0;
    while (held + line.size() + 2 < HeldLog::kMostHeldBackBytes) {
        ASSERT_TRUE(log.WriteLine({line}));
        held += line.size() + 2;
    }
    EXPECT_EQ(Logged(), "first\r\n");

    ASSERT_TRUE(log.WriteLine({line}));

    EXPECT_EQ(Logged().size(), 7 + held + line.size() + 2);
}

TEST_F(HeldLogTest, AFailedWriteIsKeptAndRefusesEveryLaterLine) {
    HeldLog log(m_path);
    ASSERT_TRUE(log.WriteLine({"first"}));
    log.WriteLineLater("held");
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Write, 1, ENOSPC});

    log.Close();

    EXPECT_EQ(log.error(), std::errc::no_space_on_device);
    EXPECT_FALSE(log.WriteLine({"after"}));
    EXPECT_EQ(Logged(), "first\r\n");
}

TEST_F(HeldLogTest, ALogThatCannotBeOpenedFailsAtTheFirstLine) {
    testing::WriteFile(m_dir / "state", "a file where the folder goes");
    HeldLog log(m_path);

    EXPECT_FALSE(log.WriteLine({"first"}));

    EXPECT_EQ(log.error(), std::errc::not_a_directory);
}

}  // namespace
}  // namespace norvane
