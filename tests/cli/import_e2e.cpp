// norvane-sort --into run as a script runs it: what the person sees, the
// exit status, and that a refused import makes nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_tree.h"

namespace norvane::testing {
namespace {

using Tree = std::vector<std::string>;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class ImportCommandTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so m_zone already governs LocalSeconds here.
    // The modification time is what later puts the photo in the archive's 2020 folder.
    ImportCommandTest() {
        WriteFile(m_dir / "card/DCIM/100CANON/IMG_0001.JPG", "one");
        SetTimes(m_dir / "card/DCIM/100CANON/IMG_0001.JPG", LocalSeconds(2020, 5, 1));
        WriteFile(m_dir / "card/.DS_Store", "junk");
        SetTimes(m_dir / "card/.DS_Store", LocalSeconds(2020, 5, 1));
    }

    // Relative names in `args` resolve against the temporary folder, where the program's state and
    // home also live. Its TZ matches m_zone, so both sides agree on which day a time falls.
    ProgramResult Sort(const std::vector<std::string>& args) {
        return RunProgram({NORVANE_SORT_PROGRAM,
                           args,
                           m_dir.path(),
                           {{"TZ", "UTC0"},
                            {"XDG_STATE_HOME", m_dir / "state"},
                            {"HOME", m_dir / "home"},
                            {"NORVANE_FAULT", ""}}});
    }

    // Everything but the program's own state.
    Tree Everything() const {
        Tree tree;
        for (const std::string& entry : ListTree(m_dir.path())) {
            // Folders are listed with a trailing slash, so this prefix drops the state folder
            // itself as well as what is in it. A refused run may therefore write state without
            // failing the comparisons.
            if (entry.rfind("state/", 0) != 0) {
                tree.push_back(entry);
            }
        }
        return tree;
    }

    TempDir m_dir;
    ScopedTimeZone m_zone{"UTC0"};
};

TEST_F(ImportCommandTest, AnImportMakesItsArchiveAndASecondOneCopiesNothing) {
    ProgramResult first = Sort({"--into=Archive", "card"});

    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(Contains(first.err, "made the archive folder " + m_dir / "Archive")) << first.err;
    // Only the year and the file name are kept: the card's DCIM/100CANON levels do not reach the
    // archive.
    EXPECT_EQ(ReadFile(m_dir / "Archive/2020/IMG_0001.JPG"), "one");
    EXPECT_EQ(ReadFile(m_dir / "card/DCIM/100CANON/IMG_0001.JPG"), "one") << "copied, not moved";
    EXPECT_TRUE(Contains(first.out, "Placed: 1\n")) << first.out;
    EXPECT_TRUE(Contains(first.out, "Junk left behind: 1\n  " + m_dir / "card/.DS_Store\n"))
        << first.out;

    // The preview runs between the two imports, so it must find the first one's copy and announce
    // what the second then reports.
    const ProgramResult preview = Sort({"--dry-run", "--into=Archive", "card"});
    const ProgramResult second = Sort({"--into=Archive", "card"});

    EXPECT_EQ(preview.exitCode, 0) << preview.err;
    EXPECT_TRUE(Contains(preview.out, m_dir / "card/DCIM/100CANON/IMG_0001.JPG -> " +
                                          m_dir / "Archive/2020/IMG_0001.JPG" +
                                          " (already in the archive)\n"))
        << preview.out;
    EXPECT_EQ(second.exitCode, 0) << "items already there count as placed: " << second.err;
    EXPECT_TRUE(Contains(second.out, "Placed: 0\n")) << second.out;
    EXPECT_TRUE(Contains(second.out, "Already in the archive: 1\n")) << second.out;
    // A second copy under another name would show up here as an extra entry.
    EXPECT_EQ(ListTree(m_dir / "Archive"), (Tree{"2020/", "2020/IMG_0001.JPG"}));

    const ProgramResult runs = Sort({"--list-runs", "Archive"});
    EXPECT_EQ(runs.exitCode, 0) << runs.err;
    EXPECT_TRUE(Contains(runs.out, "copy import from " + m_dir / "card\n")) << runs.out;
    // The second import copied nothing; taking back the first removes its copy.
    const ProgramResult undoSecond = Sort({"--undo", "Archive"});
    EXPECT_EQ(undoSecond.exitCode, 0) << undoSecond.err;
    EXPECT_EQ(ListTree(m_dir / "Archive"), (Tree{"2020/", "2020/IMG_0001.JPG"}));
    // The same command now reaches the older run, since the newer one has already been taken back.
    const ProgramResult undoFirst = Sort({"--undo", "Archive"});
    EXPECT_EQ(undoFirst.exitCode, 0) << undoFirst.err;
    EXPECT_TRUE(Contains(undoFirst.out, "Copies removed: 1\n")) << undoFirst.out;
    // The 2020 folder goes along with its last copy, not just the file.
    EXPECT_EQ(ListTree(m_dir / "Archive"), Tree{});
    EXPECT_EQ(ReadFile(m_dir / "card/DCIM/100CANON/IMG_0001.JPG"), "one");
}

// A moved card's files go into the folder --undo-to names, at their paths
// inside the card; a folder that is not there, or lies in the archive, and
// --undo-to without --undo, are refused with 2 and change nothing.
TEST_F(ImportCommandTest, UndoToPutsAMovedCardElsewhereAndIsRefusedWhereItCannot) {
    // ASSERT, because the rest means nothing unless the card's photo was really moved into the
    // archive.
    ASSERT_EQ(Sort({"--into=Archive", "--move", "card"}).exitCode, 0);
    MakeFolders(m_dir / "CARD2");
    // Taken after the import and after CARD2 is made, so a refused undo is measured against the
    // archive still holding the photo.
    const Tree before = Everything();
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Archive/2020 exists after the import, so the last case is refused for where it lies and not
    // for being absent. The first names a usable folder and lacks only --undo.
    const std::vector<Case> cases{
        {{"--undo-to=CARD2", "Archive"}, "it needs --undo"},
        {{"--undo", "--undo-to=nowhere", "Archive"}, "--undo-to names no folder that is there"},
        {{"--undo", "--undo-to=Archive/2020", "Archive"}, "or a folder inside it"},
    };
    for (const Case& refused : cases) {
        const ProgramResult result = Sort(refused.args);
        EXPECT_EQ(result.exitCode, 2) << refused.args.back() << ": " << result.err;
        EXPECT_TRUE(Contains(result.err, refused.says)) << result.err;
        EXPECT_EQ(Everything(), before);
    }

    const ProgramResult undo = Sort({"--undo", "--undo-to=CARD2", "Archive"});
    EXPECT_EQ(undo.exitCode, 0) << undo.err;
    // The archive path 2020/IMG_0001.JPG no longer shows the card's folders, yet the undo makes
    // DCIM/100CANON again under CARD2, which started empty.
    EXPECT_EQ(ReadFile(m_dir / "CARD2/DCIM/100CANON/IMG_0001.JPG"), "one");
    EXPECT_EQ(ListTree(m_dir / "Archive"), Tree{});
}

// Each refusal exits with 2 before anything is made (a missing archive
// included), saying why.
TEST_F(ImportCommandTest, ARefusedImportSaysWhyAndMakesNothing) {
    WriteFile(m_dir / "afile.txt", "f");
    // HOME points at this folder; it must exist so that the home cases below are not refused as
    // missing.
    MakeFolders(m_dir / "home");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The source itself counts as inside the source, so both card/Sorted and card are refused. A
    // missing archive is acceptable only when its parent is there: Archive alone can be made,
    // none/Archive cannot.
    const std::vector<Case> cases{
        {{"--into=Archive", "nocard"}, "does not exist"},
        {{"--into=Archive", "afile.txt"}, "is not a folder"},
        {{"--into=card/Sorted", "card"}, "is inside the source"},
        {{"--into=card", "card"}, "is inside the source"},
        {{"--into=none/Archive", "card"}, "neither does the folder"},
        {{"--into=Archive", "--move", "home"}, "is your home folder"},
        {{"--into=home", "card"}, "is your home folder"},
        {{"--copy", "card"}, "needs --into"},
    };
    // One snapshot serves all the cases: as each must leave the tree unchanged, none can disturb
    // the next.
    const Tree before = Everything();
    for (const Case& c : cases) {
        const ProgramResult result = Sort(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.args.front() << ": " << result.err;
        EXPECT_TRUE(Contains(result.err, c.says)) << result.err;
        EXPECT_EQ(Everything(), before) << c.says;
    }
}

}  // namespace
}  // namespace norvane::testing
