/*
 * Runs CheckInputFolder on real folders, files and links and compares the refusal, the reason and
 * the accepted folder. Most cases come from one table, run in a temporary tree that HOME points
 * into, so what counts as home does not depend on who runs the tests. The folders that hold homes
 * or drives are tested where the machine has them. Other users' homes need a user database of the
 * test's own, so that check runs in a forked child that sends its answers back through a pipe.
 */
#include "engine/input/input_folder_check.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/scoped_environment.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::MakeFolders;
using testing::ScopedEnvironmentValue;
using testing::ScopedWorkingFolder;
using testing::TempDir;
using testing::WriteFile;

// The table shows the difference: with kDialog, ~/Photos means Photos in the home folder and a
// plain Photos is refused as relative; with kCommandLine, ~ is an ordinary name and Photos/ is
// resolved against the working folder.
constexpr InputPathRules kDialog{true, false};
constexpr InputPathRules kCommandLine{false, true};

struct InputCase {
    const char* what;
    // "T/" stands for the temporary folder that holds the home folder "T/home".
    std::string typed;
    InputPathRules rules;
    // Expanded like typed; empty leaves the working folder as it is.
    std::string workingFolder;  // for relative paths
    InputRefusal refusal;
    std::string folder;  // what the run gets when accepted
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InputCase; failures then show the case's text instead of its raw bytes.
void PrintTo(const InputCase& input, std::ostream* out) {
    *out << input.what;
}

class InputFolderCheckTest : public ::testing::TestWithParam<InputCase> {
protected:
    // ASSERT_* returns from the function and does not compile in a constructor, hence EXPECT_EQ
    // for the links.
    InputFolderCheckTest() {
        MakeFolders(m_dir / "home/Photos/sub");
        WriteFile(m_dir / "home/afile.txt", "text");
        EXPECT_EQ(::symlink((m_dir / "home/Photos").c_str(), (m_dir / "home/Pictures").c_str()), 0);
        EXPECT_EQ(::symlink((m_dir / "home").c_str(), (m_dir / "home-link").c_str()), 0);
    }

    // Replaces the T alone and keeps its slash: with the temporary folder at /tmp/x, "T/home"
    // becomes "/tmp/x/home" and "T/" becomes "/tmp/x/". Texts such as "~", "." or "/usr" pass
    // through unchanged.
    std::string Expand(std::string text) const {
        if (text.rfind("T/", 0) == 0) {
            text.replace(0, 1, m_dir.path());
        }
        return text;
    }

    // Must stay above m_home, whose initializer uses this path: members are initialized in the
    // order they are declared.
    TempDir m_dir;
    ScopedEnvironmentValue m_home{"HOME", m_dir / "home"};
};

TEST_P(InputFolderCheckTest, AcceptsOnlyAFolderASortCannotWreck) {
    const InputCase& input = GetParam();
    const std::vector<std::string> before = ListTree(m_dir.path());

    InputFolderCheck check;
    if (input.workingFolder.empty()) {
        check = CheckInputFolder(Expand(input.typed), input.rules);
    } else {
        // Lives until the end of this block, so the check has to run inside it; the result is
        // declared outside to outlast it.
        const ScopedWorkingFolder working(Expand(input.workingFolder));
        check = CheckInputFolder(Expand(input.typed), input.rules);
    }

    EXPECT_EQ(check.refusal, input.refusal) << input.what << ": " << check.reason;
    EXPECT_EQ(check.accepted(), check.reason.empty()) << input.what;
    if (input.refusal == InputRefusal::None) {
        // Compared as text, so a link must come back as it was typed: T/home/Pictures, not the
        // T/home/Photos it points to.
        EXPECT_EQ(check.folder, Expand(input.folder)) << input.what;
    } else if (input.refusal != InputRefusal::Relative && input.refusal != InputRefusal::Empty) {
        // The reason names the folder as the check understood it.
        EXPECT_NE(check.reason.find("'" + check.folder + "'"), std::string::npos)
            << input.what << ": " << check.reason;
    }
    // The check may look but not create, rename or remove anything, whether it accepts or refuses.
    EXPECT_EQ(ListTree(m_dir.path()), before) << input.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputFolderCheckTest,
    ::testing::Values(
        InputCase{"the root", "/", kDialog, "", InputRefusal::Root, ""},
        InputCase{"the root with more slashes", "///", kCommandLine, "", InputRefusal::Root, ""},
        InputCase{"home", "T/home", kCommandLine, "", InputRefusal::Home, ""},
        InputCase{"home as ~", "~", kDialog, "", InputRefusal::Home, ""},
        InputCase{"home through a link", "T/home-link", kDialog, "", InputRefusal::Home, ""},
        InputCase{"home as . from inside it", ".", kCommandLine, "T/home", InputRefusal::Home, ""},
        InputCase{"above home", "T/", kDialog, "", InputRefusal::AboveHome, ""},
        InputCase{"a system folder", "/usr", kDialog, "", InputRefusal::SystemFolder, ""},
        InputCase{"a system folder with its slash", "/etc/", kCommandLine, "",
                  InputRefusal::SystemFolder, ""},
        InputCase{"a folder below a system folder is no system folder", "/usr/share", kCommandLine,
                  "", InputRefusal::None, "/usr/share"},
        InputCase{"a file", "T/home/afile.txt", kDialog, "", InputRefusal::NotAFolder, ""},
        InputCase{"a path through a file", "T/home/afile.txt/x", kDialog, "",
                  InputRefusal::NotAFolder, ""},
        InputCase{"a missing path", "T/home/missing", kCommandLine, "", InputRefusal::Missing, ""},
        InputCase{"~/ in the dialog", "~/Photos", kDialog, "", InputRefusal::None, "T/home/Photos"},
        InputCase{"~ is a name of its own on the command line", "~/Photos", kCommandLine, "T/home",
                  InputRefusal::Missing, ""},
        InputCase{"trailing slashes are dropped", "T/home/Photos//", kDialog, "",
                  InputRefusal::None, "T/home/Photos"},
        InputCase{"a relative path in the dialog", "Photos", kDialog, "", InputRefusal::Relative,
                  ""},
        InputCase{"a relative path on the command line", "Photos/", kCommandLine, "T/home",
                  InputRefusal::None, "T/home/Photos"},
        InputCase{". on the command line", ".", kCommandLine, "T/home/Photos", InputRefusal::None,
                  "T/home/Photos"},
        InputCase{"x/.. on the command line", "sub/..", kCommandLine, "T/home/Photos",
                  InputRefusal::None, "T/home/Photos"},
        InputCase{"a link to a folder is kept as given", "T/home/Pictures", kDialog, "",
                  InputRefusal::None, "T/home/Pictures"},
        InputCase{"nothing typed", "", kDialog, "", InputRefusal::Empty, ""}),
    [](const ::testing::TestParamInfo<InputCase>& param) {
        // Test names may hold only letters, digits and underscores, which rules out the case texts
        // with their spaces and slashes; the first case is Case0.
        return "Case" + std::to_string(param.index);
    });

TEST(InputFolderCheckReasonTest, ARelativePathInTheDialogAsksForAFullPath) {
    EXPECT_EQ(CheckInputFolder("Photos", kDialog).reason,
              "Type a full path or pick the folder with ...");
}

TEST(InputFolderCheckSharedTest, TheFoldersThatHoldHomesOrDrivesAreRefused) {
    TempDir dir;
    const ScopedEnvironmentValue home("HOME", dir / "home");
    MakeFolders(dir / "home");
    struct Case {
        const char* typed;
        const char* folder;
        InputRefusal refusal;
    };
    int checked = 0;
    for (const Case& c : {Case{"/home", "/home", InputRefusal::HomesFolder},
                          Case{"/home/", "/home", InputRefusal::HomesFolder},
                          Case{"/mnt", "/mnt", InputRefusal::MountsFolder},
                          Case{"/media//", "/media", InputRefusal::MountsFolder}}) {
        // stat follows links, so a /home that is a link to a folder is tested too.
        struct stat status {};
        if (::stat(c.folder, &status) != 0 || !S_ISDIR(status.st_mode)) {
            continue;  // this machine has no such folder
        }
        const InputFolderCheck check = CheckInputFolder(c.typed, kCommandLine);
        EXPECT_EQ(check.refusal, c.refusal) << c.typed << ": " << check.reason;
        // A match at position 0 means the reason starts with the folder, without the extra slashes
        // typed: "/media//" must be reported as '/media'.
        EXPECT_EQ(check.reason.rfind(std::string("'") + c.folder + "' ", 0), 0u) << check.reason;
        ++checked;
    }
    if (checked == 0) {
        GTEST_SKIP() << "this machine has none of /home, /mnt and /media";
    }
}

// What the check says of each folder, with the user database holding an
// account "alice" whose home folder is `aliceHome`: CheckInputFolder runs in
// a child with a mount namespace of its own, where a passwd file of the
// test's is mounted over /etc/passwd. Empty when that cannot be set up.
std::vector<InputRefusal> RefusalsWithAlice(const std::string& dir, const std::string& aliceHome,
                                            const std::vector<std::string>& folders) {
    const std::string passwd = dir + "/passwd";
    WriteFile(passwd,
              "root:x:0:0:root:/root:/bin/sh\nalice:x:4321:4321:Alice:" + aliceHome + ":/bin/sh\n");
    int results[2];
    if (::pipe(results) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    // The child leaves through _exit on all its paths, so it never returns into the test or runs
    // the destructor of the caller's TempDir.
    if (child == 0) {
        ::close(results[0]);
        // The order matters: first a namespace of its own, then private propagation, so that the
        // bind mount over /etc/passwd does not spread to the rest of the machine.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) {
            ::_exit(1);
        }
        for (const std::string& folder : folders) {
            // One byte per folder, sent in the order of the folders, which is how the parent
            // matches answers to questions.
            const auto refusal = static_cast<char>(CheckInputFolder(folder, kCommandLine).refusal);
            if (::write(results[1], &refusal, 1) != 1) {
                ::_exit(1);
            }
        }
        ::_exit(0);
    }
    ::close(results[1]);
    std::vector<InputRefusal> refusals;
    char refusal = 0;
    // The read ends once no write end is open, which is why the parent closed its own copy first.
    while (::read(results[0], &refusal, 1) == 1) {
        refusals.push_back(static_cast<InputRefusal>(refusal));
    }
    ::close(results[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The count matters as well as the exit status: a child that stopped midway has sent too few
    // bytes, and after a failed fork there are none.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || refusals.size() != folders.size()) {
        return {};
    }
    return refusals;
}

TEST(InputFolderCheckUsersTest, EveryUsersHomeFolderIsRefusedButNotTheFoldersInIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a user database of the test's own needs root (a mount namespace)";
    }
    TempDir dir;
    MakeFolders(dir / "me");
    MakeFolders(dir / "users/alice/Photos");
    ASSERT_EQ(::symlink((dir / "users/alice").c_str(), (dir / "alice-link").c_str()), 0);
    // Alice's folder is not the home of whoever runs the test, so its refusal has to come from the
    // user database.
    const ScopedEnvironmentValue home("HOME", dir / "me");

    const std::vector<InputRefusal> refusals =
        RefusalsWithAlice(dir.path(), dir / "users/alice",
                          {dir / "users/alice", dir / "users/alice/", dir / "alice-link",
                           dir / "users/alice/Photos", dir / "users"});

    ASSERT_FALSE(refusals.empty()) << "the mount namespace could not be set up";
    EXPECT_EQ(refusals, (std::vector<InputRefusal>{InputRefusal::UserHome, InputRefusal::UserHome,
                                                   InputRefusal::UserHome, InputRefusal::None,
                                                   InputRefusal::None}));
    // The same folder is accepted here, which shows that the refusals above came from the mounted
    // passwd file and that the mount stayed in the child.
    EXPECT_EQ(CheckInputFolder(dir / "users/alice", kCommandLine).refusal, InputRefusal::None)
        << "outside the namespace alice is no user of this machine";
}

}  // namespace
}  // namespace norvane
