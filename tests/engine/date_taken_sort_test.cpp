// Runs by date taken over real folders: photos by their date taken, other
// files by their last write, sidecars with their main file; and padded names.

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/preview/plan_sort.h"
#include "engine/sort/sidecars.h"
#include "engine/sort/sort_run.h"
#include "tests/engine/sort_test_support.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"
#include "tests/support/unmovable.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::LocalSeconds;
using testing::LogLines;
using testing::MakePhoto;
using testing::PhotoFormat;
using testing::ScopedTimeZone;
using testing::ScriptedAsker;
using testing::SetTimes;
using testing::TempDir;
using testing::WriteFile;

using Tree = std::vector<std::string>;

// Holds a temporary photo folder, settings for a run by date taken with day folders, and a
// scripted asker. A test writes its files with Photo() and File(), changes a setting if it needs
// to, then calls Run() and compares the tree on disk and the counts in the report. Derived
// fixtures add their own files on top, so their constructors can rely on m_root being there.
class DateTakenSortTest : public ::testing::Test {
protected:
    DateTakenSortTest() {
        testing::MakeFolders(m_root);
        m_settings.inputPath = m_root;
        m_settings.timeStampKind = TimeStampKind::DateTaken;
        m_settings.depth = FolderDepth::Day;
        m_options.makeBackup = false;
        // The log lies beside the sorted folder, not in it, so it is neither an input of the run
        // nor a line in ListTree(m_root).
        m_options.logPath = m_dir / "log.txt";
        // The start is set 1000 seconds ahead of the clock, so files the test writes after this
        // still count as written before the run began.
        m_options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    }

    RunReport Run() { return RunSort(m_settings, m_asker, m_options); }

    // An empty `taken` stands for a photo without a date. The times are set after the photo is
    // made, because writing the file would stamp it with the present moment.
    void Photo(const std::string& name, const std::string& taken, std::int64_t modified,
               PhotoFormat format = PhotoFormat::Jpeg) {
        MakePhoto(m_root + "/" + name, format, {taken, {}, {}, {}, {}});
        SetTimes(m_root + "/" + name, modified);
    }

    // The content is just the file's name, so a File() called "broken.jpg" has a photo's extension
    // but no image data to read a date from.
    void File(const std::string& name, std::int64_t modified) {
        WriteFile(m_root + "/" + name, name);
        SetTimes(m_root + "/" + name, modified);
    }

    // Fixes the zone for the whole test, so that LocalSeconds() and the run turn seconds into the
    // same calendar day on any machine.
    ScopedTimeZone m_zone{"Europe/Berlin"};
    TempDir m_dir;
    // Built from m_dir, so it must stay declared after it.
    std::string m_root = m_dir / "Photos";
    SortSettings m_settings;
    RunOptions m_options;
    ScriptedAsker m_asker;
};

TEST_F(DateTakenSortTest, PhotosGoByTheirDateTakenAndTheRestByTheirLastWrite) {
    // The four files use four different years, so the folder shows which clock was used. The late
    // hour matters too: 23:30 taken for UTC would be 00:30 in Berlin and land in 2011/3/15.
    Photo("a.jpg", "2011:03:14 23:30:00", LocalSeconds(2020, 1, 2));
    Photo("no-date.jpg", "", LocalSeconds(2019, 5, 6));
    File("broken.jpg", LocalSeconds(2018, 7, 8));
    File("notes.txt", LocalSeconds(2017, 9, 10));

    const RunReport report = Run();

    EXPECT_EQ(report.ending, RunEnding::Completed);
    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg", "2017/",
                                      "2017/9/", "2017/9/10/", "2017/9/10/notes.txt", "2018/",
                                      "2018/7/", "2018/7/8/", "2018/7/8/broken.jpg", "2019/",
                                      "2019/5/", "2019/5/6/", "2019/5/6/no-date.jpg"}));
    EXPECT_EQ(report.placed, 4u);
    EXPECT_EQ(report.byDateTaken, 1u);
    // These are no-date.jpg, broken.jpg and notes.txt: a photo without a date, a photo that can't
    // be read and a file that is no photo all fall back to the last write.
    EXPECT_EQ(report.byModifiedTime, 3u);
    EXPECT_EQ(report.withMainFile, 0u);
}

// A raw file and its JPEG of one shot, with the sidecars editors write; the
// sidecars' own stamps are years away from the shot.
class SidecarSortTest : public DateTakenSortTest {
protected:
    // `second`: the second photo's extension; a raw file's JPEG travels
    // with it, a PNG goes by its own date.
    void MakeShot(const std::string& jpegTaken, const std::string& second = "JPG") {
        // The raw file is written as a TIFF under a raw file's extension. Both photos share one
        // modification time, which lets a run under a file clock put them in one group.
        Photo("IMG_1234.CR2", "2011:03:14 09:05:07", LocalSeconds(2020, 1, 1), PhotoFormat::Tiff);
        Photo("IMG_1234." + second, jpegTaken, LocalSeconds(2020, 1, 1),
              second == "PNG" ? PhotoFormat::Png : PhotoFormat::Jpeg);
        // This sidecar and the next carry just the stem, so they belong to both photos. The two
        // after them carry a photo's full name and belong to that one alone. Their years, 2015 to
        // 2018, differ from the photos' years, so a sidecar sorted by its own stamp would show up
        // in a folder of its own.
        File("IMG_1234.xmp", LocalSeconds(2015, 6, 7));
        File("IMG_1234.AAE", LocalSeconds(2016, 6, 7));
        File("IMG_1234.CR2.xmp", LocalSeconds(2017, 6, 7));
        File("IMG_1234." + second + ".json", LocalSeconds(2018, 6, 7));
        File("IMG_9999.xmp", LocalSeconds(2019, 6, 7));  // no main file: a file like any
    }
};

TEST_F(SidecarSortTest, SidecarsGoWithTheirMainFileWhateverTheirOwnDates) {
    MakeShot("2011:03:14 09:05:08");

    const RunReport report = Run();

    EXPECT_EQ(
        ListTree(m_root),
        (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/IMG_1234.AAE", "2011/3/14/IMG_1234.CR2",
              "2011/3/14/IMG_1234.CR2.xmp", "2011/3/14/IMG_1234.JPG", "2011/3/14/IMG_1234.JPG.json",
              "2011/3/14/IMG_1234.xmp", "2019/", "2019/6/", "2019/6/7/", "2019/6/7/IMG_9999.xmp"}));
    EXPECT_EQ(report.byDateTaken, 2u);
    // The .xmp, .AAE, .CR2.xmp and .JPG.json files; the two photos are counted by date taken and
    // IMG_9999.xmp by its last write.
    EXPECT_EQ(report.withMainFile, 4u);
    EXPECT_EQ(report.byModifiedTime, 1u);
    // The shots are a second apart on one day, so both main files of the stem's sidecars land in
    // the same group and nothing is split.
    EXPECT_EQ(report.sidecarsWithSplitMainFiles, 0u);
    // Logged like any file.
    const std::string root = m_root + "/";
    const std::vector<std::string> lines = LogLines(m_dir / "log.txt");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        root + "IMG_1234.AAE to  " + root + "2011/3/14/IMG_1234.AAE"),
              lines.end());
}

TEST_F(SidecarSortTest, ASidecarOfTwoMainFilesInTwoGroupsFollowsTheFirstByName) {
    // The raw file goes to 2011/3/14 and the PNG to 2012/8/9. IMG_1234.xmp and IMG_1234.AAE fit
    // both, and "IMG_1234.CR2" comes before "IMG_1234.PNG", so they go to 2011.
    MakeShot("2012:08:09 10:11:12", "PNG");

    const RunReport report = Run();

    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/IMG_1234.AAE",
                                      "2011/3/14/IMG_1234.CR2", "2011/3/14/IMG_1234.CR2.xmp",
                                      "2011/3/14/IMG_1234.xmp", "2012/", "2012/8/", "2012/8/9/",
                                      "2012/8/9/IMG_1234.PNG", "2012/8/9/IMG_1234.PNG.json",
                                      "2019/", "2019/6/", "2019/6/7/", "2019/6/7/IMG_9999.xmp"}));
    // Just the two sidecars named by the stem count here; IMG_1234.CR2.xmp and IMG_1234.PNG.json
    // each name a single main file.
    EXPECT_EQ(report.sidecarsWithSplitMainFiles, 2u);
}

// The main file's stamp decides under a file clock too; the summary's date
// taken counts stay a run by date taken's.
TEST_F(SidecarSortTest, WithAFileClockEverySidecarGoesByItsMainFilesStamp) {
    MakeShot("2011:03:14 09:05:08");
    // Both photos were last written on 2020-01-01, so the sidecars must end up in 2020 although
    // their own stamps say 2015 to 2018.
    m_settings.timeStampKind = TimeStampKind::LastModified;
    m_settings.depth = FolderDepth::Year;

    const RunReport report = Run();

    EXPECT_EQ(ListTree(m_root),
              (Tree{"2019/", "2019/IMG_9999.xmp", "2020/", "2020/IMG_1234.AAE", "2020/IMG_1234.CR2",
                    "2020/IMG_1234.CR2.xmp", "2020/IMG_1234.JPG", "2020/IMG_1234.JPG.json",
                    "2020/IMG_1234.xmp"}));
    EXPECT_EQ(report.byDateTaken + report.byModifiedTime + report.withMainFile, 0u);
}

TEST_F(SidecarSortTest, ASecondRunOverPaddedGroupsChangesNothing) {
    MakeShot("2012:08:09 10:11:12");
    m_settings.names = GroupNames::Padded;
    for (const FolderLayout layout : {FolderLayout::MultipleLevel, FolderLayout::SingleLevel}) {
        SCOPED_TRACE(static_cast<int>(layout));
        m_settings.layout = layout;
        m_settings.inputPath = m_root;
        // The first run has to place something, or the zero expected of the second would prove
        // nothing.
        ASSERT_GT(Run().placed, 0u);
        const Tree sorted = ListTree(m_root);
        m_settings.inputPath = m_root;

        const RunReport second = Run();

        EXPECT_EQ(second.placed, 0u);
        EXPECT_EQ(ListTree(m_root), sorted);
        // The next layout needs the unsorted files again, so the sorted tree is thrown away and
        // the shot is made anew.
        std::filesystem::remove_all(m_root);
        testing::MakeFolders(m_root);
        MakeShot("2012:08:09 10:11:12");
    }
}

TEST(SidecarNameTest, ASidecarTakesItsMainFilesNewName) {
    // Two forms are covered: a sidecar named by the stem takes the new stem, and one named by the
    // full name takes the new full name, extension included. Only the last extension is cut from a
    // stem, so "a.b.jpg" has the stem "a.b", and a main file without an extension is all stem.
    const struct {
        const char* sidecar;
        const char* main;
        const char* mainNow;
        const char* expected;
    } cases[] = {
        {"IMG_1.xmp", "IMG_1.JPG", "IMG_1.JPG", "IMG_1.xmp"},
        {"IMG_1.xmp", "IMG_1.JPG", "IMG_1 (2).JPG", "IMG_1 (2).xmp"},
        {"IMG_1.JPG.json", "IMG_1.JPG", "IMG_1 (2).JPG", "IMG_1 (2).JPG.json"},
        {"IMG_1.xmp", "IMG_1", "IMG_1 (3)", "IMG_1 (3).xmp"},
        {"a.b.xmp", "a.b.jpg", "a.b (2).jpg", "a.b (2).xmp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SidecarNameBeside(c.sidecar, c.main, c.mainNow), c.expected)
            << c.sidecar << " beside " << c.mainNow;
    }
}

// One shot whose JPEG has the name of another photo already in its group.
class SidecarOfATakenNameTest : public SidecarSortTest {
protected:
    // The base fixture has already made m_root. One photo gets three sidecars, and its target
    // 2011/3/14/IMG_1.JPG is occupied by a file whose text differs, so a test can tell from the
    // content whether it was overwritten.
    SidecarOfATakenNameTest() {
        Photo("IMG_1.JPG", "2011:03:14 09:05:07", LocalSeconds(2020, 1, 1));
        File("IMG_1.AAE", LocalSeconds(2016, 6, 7));
        File("IMG_1.JPG.json", LocalSeconds(2017, 6, 7));
        File("IMG_1.xmp", LocalSeconds(2018, 6, 7));
        testing::WriteFile(m_root + "/2011/3/14/IMG_1.JPG", "another photo");
    }

    // The " to  " lines of the log, without the input folder's path.
    std::vector<std::string> Moves() const {
        std::vector<std::string> moves;
        const std::string root = m_root + "/";
        for (std::string line : LogLines(m_dir / "log.txt")) {
            if (line.find(" to  ") == std::string::npos) {
                continue;
            }
            // A move's line holds the folder's path twice, before the source and before the
            // target, so it is erased until no copy is left: "<root>IMG_1.JPG to
            // <root>2011/3/14/IMG_1.JPG" becomes "IMG_1.JPG to  2011/3/14/IMG_1.JPG". Every pass
            // shortens the line, so the loop ends.
            for (std::size_t at; (at = line.find(root)) != std::string::npos;) {
                line.erase(at, root.size());
            }
            moves.push_back(line);
        }
        return moves;
    }
};

TEST_F(SidecarOfATakenNameTest, SidecarsStayWithAPhotoWhoseNameIsTakenAndSkipped) {
    m_asker.SetDefaultConflict(ConflictDecision::Skip);

    const RunReport report = Run();

    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/IMG_1.JPG",
                                      "IMG_1.AAE", "IMG_1.JPG", "IMG_1.JPG.json", "IMG_1.xmp"}));
    EXPECT_EQ(testing::ReadFile(m_root + "/2011/3/14/IMG_1.JPG"), "another photo");
    EXPECT_EQ(m_asker.conflictCount(), 1u) << "only the photo is asked about";
    EXPECT_EQ(report.placed, 0u);
    // The photo and its three sidecars, though just one question was asked: the answer for the
    // photo holds for them.
    EXPECT_EQ(report.skipped, 4u);
    // The photo's line is in the log even though it stayed, while the sidecars, which were never
    // sent anywhere, have none.
    EXPECT_EQ(Moves(), (std::vector<std::string>{"IMG_1.JPG to  2011/3/14/IMG_1.JPG"}));
}

TEST_F(SidecarOfATakenNameTest, KeepBothGivesTheSidecarsThePhotosNewName) {
    m_asker.SetDefaultConflict(ConflictDecision::KeepBoth);

    const RunReport report = Run();

    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/IMG_1 (2).AAE",
                                      "2011/3/14/IMG_1 (2).JPG", "2011/3/14/IMG_1 (2).JPG.json",
                                      "2011/3/14/IMG_1 (2).xmp", "2011/3/14/IMG_1.JPG"}));
    EXPECT_EQ(m_asker.conflictCount(), 1u);
    EXPECT_EQ(report.placed, 4u);
    // The three sidecars; the photo is the fourth file in `placed`.
    EXPECT_EQ(report.withMainFile, 3u);
    // The photo first, then its sidecars in name order, each under the name
    // it was sent to.
    EXPECT_EQ(Moves(), (std::vector<std::string>{
                           "IMG_1.JPG to  2011/3/14/IMG_1.JPG",
                           "IMG_1.AAE to  2011/3/14/IMG_1 (2).AAE",
                           "IMG_1.JPG.json to  2011/3/14/IMG_1 (2).JPG.json",
                           "IMG_1.xmp to  2011/3/14/IMG_1 (2).xmp",
                       }));
}

TEST_F(SidecarOfATakenNameTest, SidecarsStayWithAPhotoThatCannotMove) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make a file unmovable in a folder it may write";
    }
    // Frees the target name, so that the immutable photo is the one thing left to stop the move.
    // The empty folder 2011/3/14 stays and appears in the tree below.
    std::filesystem::remove(m_root + "/2011/3/14/IMG_1.JPG");
    const testing::Unmovable photo(m_root + "/IMG_1.JPG");
    if (!photo.done()) {
        GTEST_SKIP() << "this file system has no immutable files";
    }

    const RunReport report = Run();

    EXPECT_EQ(report.failed, 1u);
    EXPECT_EQ(report.skipped, 3u);
    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/14/", "IMG_1.AAE", "IMG_1.JPG",
                                      "IMG_1.JPG.json", "IMG_1.xmp"}));
}

TEST_F(SidecarOfATakenNameTest, ThePreviewShowsTheSidecarsWithTheirPhoto) {
    PlanOptions options;
    // The plan gets the same start time as the run at the end of this test, so both judge the
    // files against the same moment.
    options.runStartTime = m_options.runStartTime;

    const SortPlan taken = PlanSort(m_settings, options);

    std::vector<std::string> moves;
    for (std::size_t i = 0; i < taken.moveCount(); ++i) {
        const PlannedMove move = taken.move(i);
        // `nameTaken` is expected on the sidecars as well, although no file in the group has their
        // names: they wait because their photo's name is taken.
        moves.push_back(std::string(move.from) + (move.nameTaken ? " waits" : " goes"));
    }
    // In the run's order, and waiting for the answer about the photo.
    EXPECT_EQ(moves, (std::vector<std::string>{"IMG_1.JPG waits", "IMG_1.AAE waits",
                                               "IMG_1.JPG.json waits", "IMG_1.xmp waits"}));

    // A photo that cannot be placed (a file where its group folder should
    // be) keeps its sidecars with it.
    std::filesystem::remove_all(m_root + "/2011/3");
    // A plain file now sits where the folder 2011/3 would have to be, so 2011/3/14 cannot be made.
    testing::WriteFile(m_root + "/2011/3", "a file");
    const SortPlan failing = PlanSort(m_settings, options);
    ASSERT_EQ(failing.moveCount(), 1u);
    EXPECT_EQ(failing.move(0).from, "IMG_1.JPG");
    EXPECT_TRUE(failing.move(0).failure);
    std::vector<std::string> withPhoto;
    for (std::size_t i = 0; i < failing.leftAloneCount(); ++i) {
        // Picks out the files left because of their photo; the group folder 2011 is left alone as
        // well, for another reason.
        if (failing.leftAlone(i).reason == LeftAloneReason::WithMainFile) {
            withPhoto.emplace_back(failing.leftAlone(i).path);
        }
    }
    EXPECT_EQ(withPhoto, (std::vector<std::string>{"IMG_1.AAE", "IMG_1.JPG.json", "IMG_1.xmp"}));
    EXPECT_EQ(failing.counts().leftWithMainFile, 3u);
    EXPECT_EQ(failing.counts().leftAlone(), 4u) << "the group folder 2011 too";

    // And the run does the same.
    const RunReport report = Run();
    EXPECT_EQ(report.failed, 1u);
    EXPECT_EQ(report.skipped, 3u);
    EXPECT_EQ(report.placed, 0u);
}

TEST_F(DateTakenSortTest, PaddedJoinedNamesKeepTheElevenDaysApart) {
    m_settings.timeStampKind = TimeStampKind::LastModified;
    m_settings.layout = FolderLayout::SingleLevel;
    m_settings.names = GroupNames::Padded;
    // Without padding both dates would join to 2011111, from 2011, 1, 11 and from 2011, 11, 1, and
    // the two files would share a folder. With two digits for month and day they become 20110111
    // and 20111101.
    File("january.txt", LocalSeconds(2011, 1, 11));
    File("november.txt", LocalSeconds(2011, 11, 1));

    Run();

    EXPECT_EQ(ListTree(m_root),
              (Tree{"20110111/", "20110111/january.txt", "20111101/", "20111101/november.txt"}));
}

}  // namespace
}  // namespace norvane
