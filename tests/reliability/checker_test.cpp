// The checker must be able to fail: each test builds a tree, makes a
// legitimate sort result or a broken one by hand, and looks at what the
// checker says.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "tests/reliability/checker.h"
#include "tests/reliability/fixtures.h"
#include "tests/support/temp_tree.h"

namespace norvane::reliability {
namespace {

using norvane::testing::TempDir;

// Each test starts from a fresh fixture whose state is recorded before anything is touched. It
// then changes the real tree, the log text or the record by hand, and Check records the new state
// and runs the checker on it.
class CheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeSmallFixture({m_dir / "in", m_dir / "outside", "", 11});
        m_run.inputPath = m_dir / "in";
        m_run.backupPath = m_dir / "inbackup";
        m_run.before = TakeManifest(m_run.inputPath);
        m_run.outsideBefore = TakeManifest(m_dir / "outside");
    }

    std::string In(const std::string& relative) const { return m_dir / ("in/" + relative); }

    // Creates the target's parent folders first, since rename does not. An existing file at the
    // target is silently replaced, which the overwrite test below relies on.
    void Move(const std::string& from, const std::string& to) {
        const std::string target = In(to);
        norvane::testing::MakeFolders(target.substr(0, target.rfind('/')));
        ASSERT_EQ(::rename(In(from).c_str(), target.c_str()), 0) << from;
    }

    // Adds the log line of a move without moving anything, so that log and tree can be made to
    // disagree. The two spaces after "to" and the CR LF are part of the line's form.
    void PlaceLine(const std::string& from, const std::string& to) {
        m_run.logBytes += In(from) + " to  " + In(to) + "\r\n";
    }

    // Takes the after state anew on each call, so a test can change something and check again. The
    // before manifests stay as SetUp took them, and backupAfter stays unset as long as no backup
    // folder exists.
    std::vector<Violation> Check() {
        m_run.after = TakeManifest(m_run.inputPath);
        m_run.outsideAfter = TakeManifest(m_dir / "outside");
        if (::access(m_run.backupPath.c_str(), F_OK) == 0) {
            m_run.backupAfter = TakeManifest(m_run.backupPath);
        }
        return CheckRun(m_run);
    }

    static bool Has(const std::vector<Violation>& violations, const std::string& kind) {
        for (const Violation& violation : violations) {
            if (violation.kind == kind) {
                return true;
            }
        }
        return false;
    }

    static std::string Dump(const std::vector<Violation>& violations) {
        std::string text;
        for (const Violation& violation : violations) {
            text += violation.kind + ": " + violation.detail + "\n";
        }
        return text;
    }

    TempDir m_dir{"/dev/shm"};
    RunRecord m_run;
};

TEST_F(CheckerTest, AcceptsALegitimateSortResult) {
    PlaceLine("file-01.bin", "2019/file-01.bin");
    Move("file-01.bin", "2019/file-01.bin");
    // Names the input folder with its closing '/', which the checker has to strip before it
    // compares.
    m_run.logBytes += "MoveFileToNorvane: " + m_run.inputPath + "/\r\n";
    PlaceLine("photo.jpg", "2019/photo.jpg");
    // The log gives the plain name while the file lands under the Keep-both one. This must pass,
    // and so must the moves below that have no log line.
    Move("photo.jpg", "2019/photo (2).jpg");  // Keep both
    Move("Trip", "2020/Trip");
    Move("hard-a", "2019/hard-a");
    Move("pipe", "2019/pipe");
    Move("dangling", "2018/dangling");
    const auto violations = Check();
    EXPECT_TRUE(violations.empty()) << Dump(violations);
}

TEST_F(CheckerTest, FindsALostFile) {
    ASSERT_EQ(::unlink(In("file-05.bin").c_str()), 0);
    EXPECT_TRUE(Has(Check(), "loss"));
}

// The bytes survive, but Album is no allowed destination for this file, so it counts as lost.
TEST_F(CheckerTest, FindsAFileMovedSomewhereItDoesNotBelong) {
    Move("file-05.bin", "Album/file-05.bin");
    EXPECT_TRUE(Has(Check(), "loss"));
}

// One cut file breaks two rules: the original bytes are nowhere, and the shortened ones match no
// earlier file.
TEST_F(CheckerTest, FindsATornFileUnderItsOwnName) {
    Move("file-16.bin", "2019/file-16.bin");
    ASSERT_EQ(::truncate(In("2019/file-16.bin").c_str(), 1000), 0);
    const auto violations = Check();
    EXPECT_TRUE(Has(violations, "loss")) << Dump(violations);
    EXPECT_TRUE(Has(violations, "torn")) << Dump(violations);
}

TEST_F(CheckerTest, FindsAFileThatWasThereOverwritten) {
    // photo.jpg moved over the earlier run's 2019/photo.jpg.
    Move("photo.jpg", "2019/photo.jpg");
    EXPECT_TRUE(Has(Check(), "loss"));
}

TEST_F(CheckerTest, FindsACopyThatLostItsTimeOrMode) {
    const timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    ASSERT_EQ(::utimensat(AT_FDCWD, In("file-07.bin").c_str(), now, 0), 0);
    ASSERT_EQ(::chmod(In("readonly.txt").c_str(), 0644), 0);
    const auto violations = Check();
    // One violation for the time of file-07.bin and one for the mode of readonly.txt. The exact
    // count also shows that the untouched files raise nothing.
    EXPECT_EQ(violations.size(), 2u) << Dump(violations);
}

TEST_F(CheckerTest, FindsAChangeOutsideTheFolder) {
    norvane::testing::WriteFile(m_dir / "outside/sentinel", "changed");
    EXPECT_TRUE(Has(Check(), "overwrite"));
}

// The same tree is checked twice and only the killed flag differs. The empty second result also
// shows that a half-written temporary is not reported as torn.
TEST_F(CheckerTest, AllowsTemporariesOnlyAfterAKill) {
    norvane::testing::WriteFile(In("2019/.norvane-part-x1"), "half");
    EXPECT_TRUE(Has(Check(), "leftover"));
    m_run.killed = true;
    EXPECT_TRUE(Check().empty());
}

TEST_F(CheckerTest, FindsAMoveWithoutACompleteBackup) {
    m_run.backupRequested = true;
    PlaceLine("file-01.bin", "2019/file-01.bin");
    Move("file-01.bin", "2019/file-01.bin");
    EXPECT_TRUE(Has(Check(), "backup"));

    // Now a backup exists, but it holds one file with the wrong bytes and lacks the rest, so the
    // violation comes from comparing it instead of from its absence.
    norvane::testing::MakeFolders(m_run.backupPath);
    norvane::testing::WriteFile(m_run.backupPath + "/file-01.bin", "not it");
    const auto violations = Check();
    EXPECT_TRUE(Has(violations, "backup")) << Dump(violations);
}

TEST_F(CheckerTest, FindsBrokenAndForeignLogLines) {
    // Four faults, one violation each: a line of unknown form, a source that never existed, a
    // destination that is no group folder, and a tail without CR LF.
    m_run.logBytes = "no such form\r\n" + In("nothing-here") + " to  " + In("2019/x") + "\r\n" +
                     In("file-01.bin") + " to  " + In("Album/file-01.bin") + "\r\n" + "torn";
    const auto violations = Check();
    std::size_t logProblems = 0;
    for (const Violation& violation : violations) {
        logProblems += violation.kind == "log";
    }
    EXPECT_EQ(logProblems, 4u) << Dump(violations);
}

TEST_F(CheckerTest, FindsAFailureReportedAsSuccessAndASwallowedCause) {
    // The clean run moved file-01.bin, while the real tree is left alone. The outcomes therefore
    // differ in each check below, and the injected error never counts as absorbed.
    const Manifest clean = [&] {
        Manifest result = m_run.before;
        result["2019/file-01.bin"] = result.at("file-01.bin");
        result.erase("file-01.bin");
        return result;
    }();
    m_run.cleanAfter = &clean;
    m_run.injectedError = EIO;
    m_run.exitCode = 0;
    EXPECT_TRUE(Has(Check(), "error"));
    m_run.exitCode = 3;
    m_run.output = "something went wrong";
    EXPECT_TRUE(Has(Check(), "error"));
    m_run.output = "cannot move: Input/output error";
    EXPECT_TRUE(Has(Check(), "error"));  // but where?
    // Cause and path now stand on one line, which is what the checker asks of a failed run.
    m_run.output = "could not place '" + In("file-01.bin") + "': Input/output error";
    EXPECT_FALSE(Has(Check(), "error"));
    // The same good message does not help here, because an interrupted call must leave the outcome
    // of the clean run.
    m_run.injectedError = EINTR;
    EXPECT_TRUE(Has(Check(), "error"));
}

TEST_F(CheckerTest, AcceptsAGrowingFileWithItsAppendedBytes) {
    m_run.growing["file-02.bin"] = norvane::testing::ReadFile(In("file-02.bin"));
    // The checker takes the original bytes from growing, so the file needs no entry in before.
    m_run.before.erase("file-02.bin");
    Move("file-02.bin", "2020/file-02.bin");
    {
        const int fd = ::open(In("2020/file-02.bin").c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "+++", 3), 3);
        ::close(fd);
    }
    const auto violations = Check();
    EXPECT_TRUE(violations.empty()) << Dump(violations);
    // Three bytes are fewer than the original had, so the file no longer begins with its old
    // contents and is lost.
    ASSERT_EQ(::truncate(In("2020/file-02.bin").c_str(), 3), 0);
    EXPECT_TRUE(Has(Check(), "loss"));
}

// The file changes in place through appends alone. With a backup requested and none made, this
// passes only if the new bytes are not taken for a move by the run.
TEST_F(CheckerTest, DoesNotTakeAnotherProcesssAppendsForAMove) {
    m_run.backupRequested = true;
    m_run.growing["file-02.bin"] = norvane::testing::ReadFile(In("file-02.bin"));
    const int fd = ::open(In("file-02.bin").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "++", 2), 2);
    ::close(fd);
    const auto violations = Check();
    EXPECT_TRUE(violations.empty()) << Dump(violations);
}

}  // namespace
}  // namespace norvane::reliability
