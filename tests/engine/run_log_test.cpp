/*
 * Checks where the run log lives, how text becomes bytes in it, and what writing a line does to
 * the file. A line gets there either through AppendLogLine, which takes a path on each call, or
 * through a RunLog that stays open until Close; many tests drive both against the same expected
 * bytes. Expected text is the encoded line plus "\r\n", read back from a temporary folder.
 * Failures are provoked with real obstacles, such as a file where a folder should be, or with a
 * fault plan that the fixture clears afterwards. The last test forks processes that write to one
 * log at once.
 */
#include "engine/log/run_log.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/sys/sys_ops.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Two error codes are equal only if value and category both match, so comparing with this also
// pins the category to the generic one.
std::error_code Errno(int value) {
    return {value, std::generic_category()};
}

// Sets or removes one environment variable; the old state comes back at the end.
class ScopedVariable {
public:
    // The old value is copied into a string before the variable changes, because the pointer from
    // getenv may not survive setenv or unsetenv.
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        // A null value removes the variable, while "" sets it to empty; the path cases below need
        // both states.
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // No saved value means the variable did not exist before, so it is removed rather than set to
    // empty.
    ~ScopedVariable() {
        if (m_old) {
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
    }
    // A copy would put the old state back a second time, possibly over a later change.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

class RunLogTest : public ::testing::Test {
protected:
    // The fault plan is not part of the fixture object, so it would outlive a test that an
    // assertion ended early.
    void TearDown() override { sys::SetFaultPlan(std::nullopt); }
    TempDir m_dir;
};

TEST(LogFilePathTest, FollowsTheStateFolderOfTheUser) {
    // With HOME unset or empty the expected path starts at the home folder in the account
    // database, so the test looks that up rather than assuming one.
    const struct passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const std::string accountHome = account->pw_dir;
    struct Case {
        const char* stateHome;
        const char* home;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"/srv/state", "/home/ann", "/srv/state/norvane/log.txt"},
        {nullptr, "/home/ann", "/home/ann/.local/state/norvane/log.txt"},
        {"", "/home/ann", "/home/ann/.local/state/norvane/log.txt"},
        // A relative state folder is not valid and is ignored.
        {"state", "/home/ann", "/home/ann/.local/state/norvane/log.txt"},
        {nullptr, nullptr, accountHome + "/.local/state/norvane/log.txt"},
        {nullptr, "", accountHome + "/.local/state/norvane/log.txt"},
    };
    for (const Case& c : cases) {
        // Both variables return to their old state at the end of each pass, so no case sees the
        // values of the one before. The expected path changes within one process, so LogFilePath
        // must follow the environment as it is at the call.
        ScopedVariable stateHome("XDG_STATE_HOME", c.stateHome);
        ScopedVariable home("HOME", c.home);
        EXPECT_EQ(LogFilePath(), c.path)
            << (c.stateHome ? c.stateHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
}

TEST(EncodeLogTextTest, KeepsEveryCharacterOnOneLine) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    // A valid character up to U+00FF shrinks to one byte: C3 A9 is U+00E9 and becomes E9. A byte
    // outside valid UTF-8 is written as 0xDC00 plus its value, so 80 becomes &#xDC80;. An
    // ampersand in the text stays as it is.
    const std::vector<Case> cases = {
        {"a", "a"},
        {"", ""},
        {"Photos/2011/IMG 1.jpg", "Photos/2011/IMG 1.jpg"},
        {"C:\\log.txt & <b>", "C:\\log.txt & <b>"},
        // U+0020..U+00FF but U+007F: one ISO 8859-1 byte each.
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xC2\xA0\xC3\xBF\xC2\x80", "\xA0\xFF\x80"},
        // Control characters, which would end or break a line.
        {"a\nb", "a&#xA;b"},
        {"\r\t\x1F", "&#xD;&#x9;&#x1F;"},
        {std::string("\0", 1), "&#x0;"},
        {"\x7F", "&#x7F;"},
        // Everything above U+00FF, in upper-case hex without leading zeros.
        {"\xC4\x80", "&#x100;"},
        {"\xE2\x82\xAC 5", "&#x20AC; 5"},
        {"\xF0\x9F\x98\x80", "&#x1F600;"},
        {"\xF4\x8F\xBF\xBF", "&#x10FFFF;"},
        // Bytes that are not valid UTF-8, each on its own.
        {"\xFF", "&#xDCFF;"},
        {"a\x80z", "a&#xDC80;z"},
        {"\xC0\xAF", "&#xDCC0;&#xDCAF;"},                          // overlong '/'
        {"\xE0\x80\xAF", "&#xDCE0;&#xDC80;&#xDCAF;"},              // overlong '/'
        {"\xED\xA0\x80", "&#xDCED;&#xDCA0;&#xDC80;"},              // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", "&#xDCF4;&#xDC90;&#xDC80;&#xDC80;"},  // above U+10FFFF
        {"\xE2\x82"
         "A",
         "&#xDCE2;&#xDC82;A"},             // cut off, then a letter
        {"\xE2\x82", "&#xDCE2;&#xDC82;"},  // cut off at the end
        {"\xC3\xA9\xFE\xC3\xA9", "\xE9&#xDCFE;\xE9"},
    };
    for (const Case& c : cases) {
        // PrintToString escapes control and non-ASCII bytes, so a failing case can be told from
        // the others in the output.
        EXPECT_EQ(EncodeLogText(c.text), c.bytes) << ::testing::PrintToString(c.text);
    }
}

TEST_F(RunLogTest, FirstLineCreatesTheFileWithExactlyThatLine) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"a", "a\r\n"},
        {"", "\r\n"},
        {"\xC3\xA9", "\xE9\r\n"},
        {"\xE2\x82\xAC", "&#x20AC;\r\n"},
        {"\xF0\x9F\x98\x80", "&#x1F600;\r\n"},
        {"two\nlines", "two&#xA;lines\r\n"},
        {"bad\xFF", "bad&#xDCFF;\r\n"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string appended = m_dir / ("appended" + std::to_string(number));
        // The number goes up only here, after both names have used it, so each case and each way
        // of writing starts with a file that does not exist.
        const std::string held = m_dir / ("held" + std::to_string(number++));
        // An error code converts to true when it holds an error, so EXPECT_FALSE means the call
        // succeeded.
        EXPECT_FALSE(AppendLogLine(c.text, appended));
        EXPECT_EQ(ReadFile(appended), c.bytes);

        RunLog log(held);
        EXPECT_FALSE(log.openError());
        EXPECT_FALSE(log.WriteLine(c.text));
        EXPECT_FALSE(log.Close());
        EXPECT_EQ(ReadFile(held), c.bytes);
    }
}

TEST_F(RunLogTest, NewLineStartsRightAfterTheLastByte) {
    const std::string path = m_dir / "log.txt";
    WriteFile(path, "old line\r\nno line end");
    // No line end is put in first: the text joins "no line end", and only then comes "\r\n".
    EXPECT_FALSE(AppendLogLine(" continued", path));
    RunLog log(path);
    EXPECT_FALSE(log.WriteLine("next"));
    EXPECT_FALSE(log.Close());
    EXPECT_EQ(ReadFile(path), "old line\r\nno line end continued\r\nnext\r\n");
}

TEST_F(RunLogTest, RunsFollowEachOtherInOrder) {
    const std::string path = m_dir / "log.txt";
    {
        RunLog first(path);
        EXPECT_FALSE(first.WriteLine("first 1"));
        EXPECT_FALSE(first.WriteLine("first 2"));
        EXPECT_FALSE(AppendLogLine("walk 1", path));
    }  // closed by its end
    // The expected order holds only if each WriteLine reaches the file before it returns and lands
    // at the current end. Were "second 1" kept back until Close, "walk 2" would come before it;
    // were "second 2" written at a remembered offset, it would overwrite "walk 2".
    RunLog second(path);
    EXPECT_FALSE(second.WriteLine("second 1"));
    EXPECT_FALSE(AppendLogLine("walk 2", path));
    EXPECT_FALSE(second.WriteLine("second 2"));
    EXPECT_FALSE(second.Close());
    EXPECT_EQ(ReadFile(path), "first 1\r\nfirst 2\r\nwalk 1\r\nsecond 1\r\nwalk 2\r\nsecond 2\r\n");
}

TEST_F(RunLogTest, CreatesMissingFoldersPrivateAndTheFileByTheUmask) {
    const std::string path = m_dir / "state/norvane/deeper/log.txt";
    EXPECT_FALSE(AppendLogLine("x", path));
    EXPECT_EQ(ReadFile(path), "x\r\n");
    for (const char* folder : {"state", "state/norvane", "state/norvane/deeper"}) {
        // The mask drops the file type and keeps the permission, set-id and sticky bits, so none
        // of those may be set beyond 0700.
        EXPECT_EQ(testing::LStat(m_dir / folder).st_mode & 07777, 0700u) << folder;
    }
    // The umask can only be read by replacing it, so it is set to 0 and put back at once. With a
    // umask of 077 the file is expected to have 0600, with 022 it keeps 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(testing::LStat(path).st_mode & 07777, 0644u & ~mask);

    const std::string held = m_dir / "other/log.txt";
    RunLog log(held);
    EXPECT_FALSE(log.WriteLine("y"));
    EXPECT_FALSE(log.Close());
    EXPECT_EQ(ReadFile(held), "y\r\n");
}

TEST_F(RunLogTest, FolderThatCannotBeCreatedReportsWhy) {
    WriteFile(m_dir / "blocker", "a file where a folder should be");
    // In the first path the blocker is the log's own folder; in the second a folder would have to
    // be made beneath it. Both must give the same error.
    for (const char* relative : {"blocker/log.txt", "blocker/norvane/log.txt"}) {
        const std::string path = m_dir / relative;
        EXPECT_EQ(AppendLogLine("x", path), Errno(ENOTDIR)) << relative;
        RunLog log(path);
        EXPECT_EQ(log.openError(), Errno(ENOTDIR)) << relative;
        // A log that failed to open can still be called: WriteLine returns the open error again.
        EXPECT_EQ(log.WriteLine("x"), Errno(ENOTDIR)) << relative;
    }
    EXPECT_EQ(ReadFile(m_dir / "blocker"), "a file where a folder should be");

    const std::string folderInTheWay = m_dir / "folder";
    testing::MakeFolders(folderInTheWay);
    EXPECT_EQ(AppendLogLine("x", folderInTheWay), Errno(EISDIR));
}

TEST_F(RunLogTest, FullDiskIsReportedAsSuch) {
    // /dev/full opens normally and fails every write with ENOSPC, so the error must come from
    // WriteLine and not from opening.
    EXPECT_EQ(AppendLogLine("x", "/dev/full"), Errno(ENOSPC));
    RunLog log("/dev/full");
    EXPECT_FALSE(log.openError());
    EXPECT_EQ(log.WriteLine("x"), Errno(ENOSPC));
}

TEST_F(RunLogTest, InjectedFaultsAreReportedWithTheirCauseAndLeaveNoPartialLine) {
    struct Case {
        sys::Op op;
        std::uint64_t call;
        int error;
    };
    const std::vector<Case> cases = {
        {sys::Op::Write, 1, EIO},
        {sys::Op::Write, 1, EDQUOT},
        {sys::Op::Create, 1, EACCES},
        {sys::Op::Mkdir, 2, EROFS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sys::OpName(c.op)) + " " + std::to_string(c.error));
        TempDir dir;
        const std::string existing = dir / "log.txt";
        const std::string fresh = dir / "new/folder/log.txt";
        WriteFile(existing, "before\r\n");

        sys::SetFaultPlan(sys::FaultPlan{c.op, c.call, c.error});
        // Only the Mkdir case needs a path with missing folders. The Create case expects its fault
        // on a file that already exists, so opening an existing log must go through that operation
        // too.
        const std::error_code appendError =
            AppendLogLine("line", c.op == sys::Op::Mkdir ? fresh : existing);
        EXPECT_EQ(appendError, Errno(c.error));
        EXPECT_TRUE(sys::FaultInjected());

        // The plan is set again so that the held log meets a fault of its own.
        sys::SetFaultPlan(sys::FaultPlan{c.op, c.call, c.error});
        RunLog log(c.op == sys::Op::Mkdir ? fresh : existing);
        // Whether the fault struck while opening or while writing, WriteLine must return its
        // cause, so openError needs no check here.
        EXPECT_EQ(log.WriteLine("line"), Errno(c.error));
        EXPECT_TRUE(sys::FaultInjected());
        // Cleared here so that no fault is pending while the next case makes its files.
        sys::SetFaultPlan(std::nullopt);
        EXPECT_EQ(ReadFile(existing), "before\r\n");
        EXPECT_FALSE(std::filesystem::exists(fresh));
    }
}

TEST_F(RunLogTest, LineWrittenAfterCloseIsRefused) {
    RunLog log(m_dir / "log.txt");
    EXPECT_FALSE(log.WriteLine("one"));
    EXPECT_FALSE(log.Close());
    // Closing twice is no error, but a write after it is, and it must leave the file as it was.
    EXPECT_FALSE(log.Close());
    EXPECT_EQ(log.WriteLine("two"), Errno(EBADF));
    EXPECT_EQ(ReadFile(m_dir / "log.txt"), "one\r\n");
}

// A line of one writer: its name, its number, then a tail whose length varies
// so that lines cross page and buffer boundaries at different places.
std::string ConcurrentLine(char writer, int number) {
    std::string line = std::string(1, writer) + " " + std::to_string(number) + " ";
    // The tail is 0 to 1499 letters long. Number 41 gives 1517 % 1500 = 17 letters 'p', since 41 %
    // 26 is 15. The closing é must become one byte, so the encoding is exercised as well.
    line.append(static_cast<std::size_t>(number * 37 % 1500), static_cast<char>('a' + number % 26));
    return line + "\xC3\xA9";
}

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    if (start != bytes.size()) {
        // Bytes after the last line end are kept under a prefix that no expected line has, so a
        // cut-off end fails the comparison: "a\r\nb" gives "a" and "unterminated: b".
        lines.push_back("unterminated: " + bytes.substr(start));
    }
    return lines;
}

TEST_F(RunLogTest, ConcurrentWritersNeitherTearNorDropALine) {
    constexpr int kLines = 4000;
    // None of these folders exist yet, so both writers may try to make them at the same moment,
    // and the one that comes late must carry on.
    const std::string path = m_dir / "state/norvane/log.txt";
    int startPipe[2];
    ASSERT_EQ(::pipe(startPipe), 0);

    // One writer holds the log open, the other opens it for every line; both
    // wait for the pipe to close so that they really run at the same time.
    auto startWriter = [&](char writer, bool holdOpen) {
        const pid_t pid = ::fork();
        // The parent gets the child's id, or -1 if the fork failed, which the assertions after
        // both starts catch.
        if (pid != 0) {
            return pid;
        }
        ::close(startPipe[1]);
        char ignored;
        // The read ends only when every copy of the pipe's write end is closed. Each child
        // therefore closes its own copy first, and the parent closes the last one once both are
        // started.
        while (::read(startPipe[0], &ignored, 1) > 0) {
        }
        std::optional<RunLog> held;
        if (holdOpen) {
            held.emplace(path);
        }
        for (int i = 0; i < kLines; ++i) {
            const std::string line = ConcurrentLine(writer, i);
            // A failed write ends the child with status 1. It leaves through _exit, which runs no
            // destructors, so the child does not tear down its copy of the fixture.
            if (held ? held->WriteLine(line) : AppendLogLine(line, path)) {
                ::_exit(1);
            }
        }
        ::_exit(held && held->Close() ? 1 : 0);
    };
    const pid_t first = startWriter('A', true);
    const pid_t second = startWriter('B', false);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ::close(startPipe[0]);
    ::close(startPipe[1]);
    for (const pid_t pid : {first, second}) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Status 0 means that every write succeeded; a child killed by a signal fails the first
        // half of the condition.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const std::vector<std::string> lines = SplitLines(ReadFile(path));
    std::vector<std::string> expected;
    for (const char writer : {'A', 'B'}) {
        std::vector<std::string> own;
        for (int i = 0; i < kLines; ++i) {
            expected.push_back(EncodeLogText(ConcurrentLine(writer, i)));
            own.push_back(expected.back());
        }
        std::vector<std::string> seen;
        // Lines of the two writers may interleave freely, but those of one writer must keep their
        // order. Filtering by the first letter keeps file order, so the result can be compared
        // directly with what that writer sent.
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(seen),
                     [&](const std::string& line) { return line.front() == writer; });
        EXPECT_TRUE(seen == own) << "lines of " << writer << " missing, torn or out of order";
    }
    // The check per writer skips lines that start with neither letter, such as a torn-off tail.
    // Comparing all lines, sorted because the interleaving is unknown, catches those too.
    std::vector<std::string> sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(sorted == expected) << lines.size() << " lines instead of " << expected.size();
}

}  // namespace
}  // namespace norvane
