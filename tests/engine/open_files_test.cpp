/*
 * Sets the process's soft limit on open descriptors to 64, calls RaiseOpenFileLimit, then reads
 * the limits back to see that the soft one has climbed to the hard one, itself unchanged.
 */
#include "engine/sys/open_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace norvane {
namespace {

TEST(OpenFileLimitTest, TheSoftLimitIsRaisedToTheHardOne) {
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < 128) {
        GTEST_SKIP() << "the hard limit is too low to show a raise";
    }
    const rlim_t hard = limit.rlim_max;
    limit.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);

    RaiseOpenFileLimit();

    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(limit.rlim_cur, hard);
    EXPECT_EQ(limit.rlim_max, hard);
}

}  // namespace
}  // namespace norvane
