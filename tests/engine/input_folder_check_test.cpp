/*
 * Runs CheckInputFolder over a table of typed paths and compares the refusal, the folder and the
 * reason it returns with what the row expects. The fixture builds a temporary tree with a home
 * folder, a file and two links, and points HOME into it before the check runs. Rows write their
 * paths with a "T/" prefix that is expanded inside the test, because the temporary folder's name
 * is unknown when the table is built. The tree is listed before and after, so a check that changes
 * it fails too.
 */
#include "engine/input/input_folder_check.h"

#include <gtest/gtest.h>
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

// Under these rules a leading "~" means the home folder and a relative path is refused; under
// kCommandLine "~" is an ordinary name and a relative path starts at the working folder.
constexpr InputPathRules kDialog{true, false};
constexpr InputPathRules kCommandLine{false, true};

struct InputCase {
    const char* what;
    // "T/" stands for the temporary folder that holds the home folder "T/home".
    std::string typed;
    InputPathRules rules;
    // Empty leaves the test process in the folder it already runs in.
    std::string workingFolder;  // for relative paths
    InputRefusal refusal;
    std::string folder;  // what the run gets when accepted
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// InputCase; without it a failing case is printed as raw bytes.
void PrintTo(const InputCase& input, std::ostream* out) {
    *out << input.what;
}

class InputFolderCheckTest : public ::testing::TestWithParam<InputCase> {
protected:
    InputFolderCheckTest() {
        MakeFolders(m_dir / "home/Photos/sub");
        WriteFile(m_dir / "home/afile.txt", "text");
        EXPECT_EQ(::symlink((m_dir / "home/Photos").c_str(), (m_dir / "home/Pictures").c_str()), 0);
        EXPECT_EQ(::symlink((m_dir / "home").c_str(), (m_dir / "home-link").c_str()), 0);
    }

    std::string Expand(std::string text) const {
        // Swaps the single "T" and keeps the slash, so "T/home" becomes the temporary path plus
        // "/home". "/usr", "~", "Photos" and an empty text pass through unchanged.
        if (text.rfind("T/", 0) == 0) {
            text.replace(0, 1, m_dir.path());
        }
        return text;
    }

    TempDir m_dir;
    // Must be declared after m_dir, whose path its initializer reads.
    ScopedEnvironmentValue m_home{"HOME", m_dir / "home"};
};

TEST_P(InputFolderCheckTest, AcceptsOnlyAFolderASortCannotWreck) {
    const InputCase& input = GetParam();
    const std::vector<std::string> before = ListTree(m_dir.path());

    InputFolderCheck check;
    if (input.workingFolder.empty()) {
        check = CheckInputFolder(Expand(input.typed), input.rules);
    } else {
        // Lives just for this branch, so the listing below runs after the working folder is
        // released.
        const ScopedWorkingFolder working(Expand(input.workingFolder));
        check = CheckInputFolder(Expand(input.typed), input.rules);
    }

    EXPECT_EQ(check.refusal, input.refusal) << input.what << ": " << check.reason;
    // Ties the two together: a refusal has to give a reason, and an accepted folder must have
    // none.
    EXPECT_EQ(check.accepted(), check.reason.empty()) << input.what;
    if (input.refusal == InputRefusal::None) {
        EXPECT_EQ(check.folder, Expand(input.folder)) << input.what;
    } else if (input.refusal != InputRefusal::Relative && input.refusal != InputRefusal::Empty) {
        // The reason names the folder as the check understood it.
        EXPECT_NE(check.reason.find("'" + check.folder + "'"), std::string::npos)
            << input.what << ": " << check.reason;
    }
    EXPECT_EQ(ListTree(m_dir.path()), before) << input.what;
}

// "T/home-link" is refused as home, yet "T/home/Pictures" comes back unresolved: links are
// followed to judge a folder, not to rewrite what was typed.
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
        // googletest allows no spaces or punctuation in these names, so the text in `what` cannot
        // serve; the index also keeps them unique.
        return "Case" + std::to_string(param.index);
    });

TEST(InputFolderCheckReasonTest, ARelativePathInTheDialogAsksForAFullPath) {
    EXPECT_EQ(CheckInputFolder("Photos", kDialog).reason,
              "Type a full path or pick the folder with ...");
}

}  // namespace
}  // namespace norvane
