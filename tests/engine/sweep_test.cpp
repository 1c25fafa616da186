#include "engine/sort/sweep.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::MakeFolders;
using testing::TempDir;
using testing::WriteFile;

// "x/" makes a folder, "x -> t" a link, anything else a file.
void MakeTree(const TempDir& dir, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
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

struct SweepCase {
    const char* what;
    std::vector<std::string> before;
    std::vector<std::string> after;
    std::uint64_t removed;
};

class SweepTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SweepTest, RemovesTheFoldersEmptyWhenTested) {
    const SweepCase& sweep = GetParam();
    for (const char* ending : {"", "/"}) {
        TempDir dir;
        MakeTree(dir, sweep.before);
        EXPECT_EQ(SweepEmptyFolders(dir.path() + ending), sweep.removed) << sweep.what;
        EXPECT_EQ(ListTree(dir.path()), sweep.after)
            << sweep.what << " with ending '" << ending << "'";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepTest,
    ::testing::Values(
        SweepCase{"an empty start folder stays", {}, {}, 0},
        SweepCase{"only empty subfolders", {"a/", "b/", ".hidden/"}, {}, 3},
        SweepCase{"a folder emptied by this pass stays until the next", {"A/B/"}, {"A/"}, 1},
        SweepCase{"the deepest of a chain goes", {"a/b/c/d/"}, {"a/", "a/b/", "a/b/c/"}, 1},
        SweepCase{"a file below keeps its folders; their empty subfolders go",
                  {"a/b/file", "a/b/empty/", "a/empty/"},
                  {"a/", "a/b/", "a/b/file"},
                  2},
        SweepCase{"files, empty ones included, are never removed",
                  {"empty-file", "a/empty-file"},
                  {"a/", "a/empty-file", "empty-file"},
                  0},
        SweepCase{"a link to an empty folder is neither removed nor entered",
                  {"target/x/", "link -> target", "dangling -> nowhere"},
                  {"dangling -> nowhere", "link -> target", "target/"},
                  1},
        SweepCase{"unfinished copies of the transfer layer stay",
                  {".norvane-part-7/", "a/.norvane-part-8/", "b/"},
                  {".norvane-part-7/", "a/", "a/.norvane-part-8/"},
                  1}),
    [](const ::testing::TestParamInfo<SweepCase>& param) {
        return "Case" + std::to_string(param.index);
    });

TEST(SweepEmptyFoldersTest, TheNextPassRemovesWhatThisOneEmptied) {
    TempDir dir;
    MakeFolders(dir / "A/B/C");
    EXPECT_EQ(SweepEmptyFolders(dir.path()), 1u);
    EXPECT_EQ(SweepEmptyFolders(dir.path()), 1u);
    EXPECT_EQ(ListTree(dir.path()), std::vector<std::string>{"A/"});
    EXPECT_EQ(SweepEmptyFolders(dir.path()), 1u);
    EXPECT_TRUE(ListTree(dir.path()).empty());
}

TEST(SweepEmptyFoldersTest, NeverGoesThroughALinkToAnotherTree) {
    TempDir outside;
    MakeFolders(outside / "tree/empty");
    TempDir dir;
    ASSERT_EQ(::symlink((outside / "tree").c_str(), (dir / "link").c_str()), 0);
    EXPECT_EQ(SweepEmptyFolders(dir.path()), 0u);
    EXPECT_EQ(ListTree(outside.path()), (std::vector<std::string>{"tree/", "tree/empty/"}));
}

TEST(SweepEmptyFoldersTest, SweepsThroughALinkGivenAsTheStartFolder) {
    TempDir dir;
    MakeFolders(dir / "real/empty");
    WriteFile(dir / "real/file");
    ASSERT_EQ(::symlink("real", (dir / "link").c_str()), 0);
    EXPECT_EQ(SweepEmptyFolders(dir / "link"), 1u);
    EXPECT_EQ(ListTree(dir / "real"), std::vector<std::string>{"file"});
}

TEST(SweepEmptyFoldersTest, AStartFolderThatIsMissingOrAFileChangesNothing) {
    TempDir dir;
    WriteFile(dir / "file");
    EXPECT_EQ(SweepEmptyFolders(dir / "missing"), 0u);
    EXPECT_EQ(SweepEmptyFolders(dir / "file"), 0u);
    EXPECT_EQ(ListTree(dir.path()), std::vector<std::string>{"file"});
}

TEST(SweepEmptyFoldersTest, PathsLongerThanTheOldLimitsAreSwept) {
    TempDir dir;
    std::string deep;
    for (int i = 0; i < 40; ++i) {
        deep += "a-folder-name-of-some-length/";
    }
    MakeFolders(dir / (deep + "empty"));
    WriteFile(dir / (deep + "file"));
    EXPECT_EQ(SweepEmptyFolders(dir.path()), 1u);
    EXPECT_FALSE(::access((dir / (deep + "empty")).c_str(), F_OK) == 0);
    EXPECT_EQ(::access((dir / (deep + "file")).c_str(), F_OK), 0);
}

}  // namespace
}  // namespace norvane
