/*
 * Builds small trees in a temporary folder, tells the sweep which of their folders a run made, and
 * compares both the number of removed folders and the remaining listing with what is expected. A
 * folder is handed over as its path plus device and inode number, so the tree has to exist before
 * its identities can be read, and the sweep comes last. A table drives the plain cases through one
 * parameterized test. Separate tests cover what a table of names cannot express: a folder swapped
 * for another, links, and very long paths.
 */
#include "engine/sort/sweep.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::LStat;
using testing::MakeFolders;
using testing::TempDir;
using testing::WriteFile;

using Tree = std::vector<std::string>;

// "x/" makes a folder, "x -> t" a link, anything else a file.
void MakeTree(const TempDir& dir, const std::vector<std::string>& entries) {
    // Entries are made in the given order, and missing parent folders come with them, so
    // "2011/3/14/" alone yields three levels. A failed symlink ends this helper but not the test
    // that called it, because ASSERT only returns from the current function.
    for (const std::string& entry : entries) {
        // The arrow is four characters long: in "2011 -> out" it is found at 4, so the link is
        // "2011" and its target starts at 8.
        const auto arrow = entry.find(" -> ");
        if (arrow != std::string::npos) {
            const std::string link = dir / entry.substr(0, arrow);
            MakeFolders(std::filesystem::path(link).parent_path());
            ASSERT_EQ(::symlink(entry.substr(arrow + 4).c_str(), link.c_str()), 0);
        } else if (entry.back() == '/') {
            MakeFolders(dir / entry);
        } else {
            WriteFile(dir / entry);
        }
    }
}

// The folders named (relative, ending with '/') as the run would have noted
// them when it made them.
std::vector<MadeFolder> Made(const TempDir& dir, const std::vector<std::string>& relative) {
    // The numbers are read from the disk, so this has to run while the folders still exist and
    // before a test renames or removes them.
    std::vector<MadeFolder> made;
    for (const std::string& path : relative) {
        const struct stat status = LStat(dir / path);
        made.push_back({dir / path, {status.st_dev, status.st_ino}});
    }
    return made;
}

// Parents that `before` only implies must be spelled out in `after`, in the order ListTree gives
// them, since the two lists are compared element by element. `removed` is checked against the
// length of the list the sweep returns.
struct SweepCase {
    const char* what;
    Tree before;
    Tree made;  // in the order the run made them
    Tree after;
    std::uint64_t removed;
};

// GoogleTest finds this by argument-dependent lookup and prints the description for a failing
// case; otherwise it would dump the struct's raw bytes.
void PrintTo(const SweepCase& sweep, std::ostream* out) {
    *out << sweep.what;
}

class SweepTest : public ::testing::TestWithParam<SweepCase> {};

// Each case runs with the start folder written without and with a final slash. Both rounds need a
// fresh tree, since the first sweep has already taken folders away.
TEST_P(SweepTest, RemovesOnlyTheRunsOwnFoldersThatAreEmpty) {
    const SweepCase& sweep = GetParam();
    for (const char* ending : {"", "/"}) {
        TempDir dir;
        MakeTree(dir, sweep.before);
        const std::vector<MadeFolder> made = Made(dir, sweep.made);
        EXPECT_EQ(SweepEmptyFolders(dir.path() + ending, made).size(), sweep.removed) << sweep.what;
        EXPECT_EQ(ListTree(dir.path()), sweep.after)
            << sweep.what << " with ending '" << ending << "'";
    }
}

// In the chain case, removing 14 empties 3, and removing 3 empties 2011, so three go although only
// the deepest was empty at first. In the case with a.jpg, the file holds 14, 3 and 2011, while 5/1
// and then 5 go, which makes two. Where an earlier run made 2011, it is not in the made list and
// stays even after losing its last entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweepTest,
    ::testing::Values(SweepCase{"the user's empty folders stay",
                                {"Keep me empty/", "Project/docs/", "Maildir/new/",
                                 "Maildir/cur/x"},
                                {},
                                {"Keep me empty/", "Maildir/", "Maildir/cur/", "Maildir/cur/x",
                                 "Maildir/new/", "Project/", "Project/docs/"},
                                0},
                      SweepCase{"a chain the run made for nothing goes whole, deepest first",
                                {"2011/3/14/", "Keep me empty/"},
                                {"2011/", "2011/3/", "2011/3/14/"},
                                {"Keep me empty/"},
                                3},
                      SweepCase{"levels that hold something stay; their empty siblings go",
                                {"2011/3/14/a.jpg", "2011/5/1/"},
                                {"2011/", "2011/3/", "2011/3/14/", "2011/5/", "2011/5/1/"},
                                {"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg"},
                                2},
                      SweepCase{"a level an earlier run made stays, even when empty now",
                                {"2011/3/"},
                                {"2011/3/"},
                                {"2011/"},
                                1},
                      SweepCase{"a user's empty folder moved into a level keeps it",
                                {"2011/Trip/"},
                                {"2011/"},
                                {"2011/", "2011/Trip/"},
                                0},
                      SweepCase{"levels in a walked subfolder go; the subfolder stays",
                                {"Trip/2010/1/"},
                                {"Trip/2010/", "Trip/2010/1/"},
                                {"Trip/"},
                                2},
                      SweepCase{"an unfinished copy of the transfer layer keeps its level",
                                {"2011/.norvane-part-7/"},
                                {"2011/"},
                                {"2011/", "2011/.norvane-part-7/"},
                                0}),
    [](const ::testing::TestParamInfo<SweepCase>& param) {
        // Test names may hold only letters, digits and underscores, so the descriptions with their
        // spaces and commas cannot serve as names.
        return "Case" + std::to_string(param.index);
    });

// A matching path is not enough: the folder now at "2011" has another inode number than the one
// noted. The noted folder itself lives on as "moved", a path that was not handed over, so both
// stay.
TEST(SweepEmptyFoldersTest, AFolderPutInPlaceOfAMadeOneStays) {
    TempDir dir;
    MakeFolders(dir / "2011");
    const std::vector<MadeFolder> made = Made(dir, {"2011/"});
    // Both exist at once, so the new one cannot have the old one's number.
    std::filesystem::rename(dir / "2011", dir / "moved");
    MakeFolders(dir / "2011");

    EXPECT_EQ(SweepEmptyFolders(dir.path(), made).size(), 0u);
    EXPECT_EQ(ListTree(dir.path()), (Tree{"2011/", "moved/"}));
}

// After the swap, the noted path "2011/3" resolves through the link to the empty folder "3" of the
// other tree. The sweep must neither remove that folder nor the link standing where its own folder
// was.
TEST(SweepEmptyFoldersTest, NeverGoesThroughALinkToAnotherTree) {
    TempDir outside;
    MakeFolders(outside / "3");
    TempDir dir;
    MakeFolders(dir / "2011/3");
    const std::vector<MadeFolder> made = Made(dir, {"2011/", "2011/3/"});
    std::filesystem::remove_all(dir / "2011");
    ASSERT_EQ(::symlink(outside.path().c_str(), (dir / "2011").c_str()), 0);

    EXPECT_EQ(SweepEmptyFolders(dir.path(), made).size(), 0u);
    EXPECT_EQ(ListTree(outside.path()), Tree{"3/"});
    EXPECT_EQ(ListTree(dir.path()), Tree{"2011 -> " + outside.path()});
}

// The start folder may itself be a link and is followed, unlike a link met below it. The made
// folder is noted by its path through the link, while its numbers come from the real path; both
// name the same folder.
TEST(SweepEmptyFoldersTest, SweepsThroughALinkGivenAsTheStartFolder) {
    TempDir dir;
    MakeFolders(dir / "real/2011");
    WriteFile(dir / "real/file");
    ASSERT_EQ(::symlink("real", (dir / "link").c_str()), 0);
    const struct stat status = LStat(dir / "real/2011");
    const std::vector<MadeFolder> made{{dir / "link/2011/", {status.st_dev, status.st_ino}}};

    EXPECT_EQ(SweepEmptyFolders(dir / "link", made).size(), 1u);
    EXPECT_EQ(ListTree(dir / "real"), Tree{"file"});
}

// Forty levels of 29 characters make a relative path of 1160, still below the 4096 that Linux
// accepts in one call, so the helpers and access() can use it directly.
TEST(SweepEmptyFoldersTest, PathsLongerThanTheOldLimitsAreSwept) {
    TempDir dir;
    std::string deep;
    for (int i = 0; i < 40; ++i) {
        deep += "a-folder-name-of-some-length/";
    }
    MakeFolders(dir / (deep + "2011"));
    WriteFile(dir / (deep + "file"));
    const struct stat status = LStat(dir / (deep + "2011"));
    const std::vector<MadeFolder> made{{dir / (deep + "2011/"), {status.st_dev, status.st_ino}}};

    EXPECT_EQ(SweepEmptyFolders(dir.path(), made).size(), 1u);
    // "2011" was the one folder handed over, so it goes, while the file beside it and the levels
    // above remain.
    EXPECT_NE(::access((dir / (deep + "2011")).c_str(), F_OK), 0);
    EXPECT_EQ(::access((dir / (deep + "file")).c_str(), F_OK), 0);
}

}  // namespace
}  // namespace norvane
