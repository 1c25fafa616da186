/*
 * Runs whole sorts of small trees by folder templates and checks where the files land and what the
 * report counts. The base fixture owns the temporary folders, the settings and the scripted
 * answers; a test picks a template, makes files with fixed times, calls Run and compares a listing
 * of the tree with the expected paths. The parameterized tests then sort the result again, because
 * a template that did not recognise its own folders would sort them a second time. Times are read
 * in the Berlin zone, which the fixture sets before its other members are built.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/journal/journal_reader.h"
#include "engine/sort/folder_template.h"
#include "engine/sort/sort_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::LocalSeconds;
using testing::MakeFolders;
using testing::ScopedTimeZone;
using testing::SetTimes;
using testing::TempDir;
using testing::WriteFile;

// The order of the files matters in one place: ASecondRunChangesNothing takes the first entry as
// the path of a.jpg. The listings are compared with a sorted copy, so the other entries may stand
// in any order.
struct TemplateRun {
    const char* text;
    SubfolderMode mode;
    // The files after the first run: a.jpg, b.txt, c.jpg (in Trip), d.jpg
    // (in "2019-13 Trip").
    std::vector<std::string> files;
};

// GoogleTest finds this by argument-dependent lookup and prints the template text for a failing
// case instead of the raw bytes of the struct.
void PrintTo(const TemplateRun& run, std::ostream* out) {
    *out << run.text;
}

// ListTree ends a folder's entry with '/', so dropping those entries leaves the files. The order
// is kept as it comes, and the callers compare it with a sorted list.
std::vector<std::string> FilesBelow(const std::string& root) {
    std::vector<std::string> files;
    for (std::string& entry : ListTree(root)) {
        if (!entry.ends_with('/')) {
            files.push_back(std::move(entry));
        }
    }
    return files;
}

// A sort of the folder "Photos" by a folder template.
class TemplatedRunTest : public ::testing::Test {
protected:
    TemplatedRunTest() {
        MakeFolders(m_root);
        m_settings.inputPath = m_root;
        m_options.makeBackup = false;
        m_options.logPath = m_state / "log.txt";
        m_options.journalFolder = m_state / "runs";
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // The start of the run is put 1000 seconds ahead of the clock, so that whatever the test
        // has just written is dated before it.
        m_options.runStartTime = now.tv_sec + 1000;
    }

    // The names are the English ones whatever the desktop's language, since the expected paths
    // spell out months. A template that does not parse makes std::get throw, which ends the test
    // as failed.
    void UseTemplate(std::string_view text) {
        auto parsed = FolderTemplate::Parse(text, EnglishNames());
        m_settings.folderTemplate =
            std::make_shared<const FolderTemplate>(std::get<FolderTemplate>(std::move(parsed)));
    }

    // The time is set after the write, because writing would replace it. A file made inside a
    // folder also changes that folder's own time, so a test that needs a folder date sets it after
    // this call.
    void MakeFile(const std::string& relative, std::int64_t modified) {
        WriteFile(m_root + "/" + relative, relative);
        SetTimes(m_root + "/" + relative, modified);
    }

    RunReport Run() { return RunSort(m_settings, m_asker, m_options); }

    // Looks the run up by its id among the journals in the state folder. When there is none the
    // test is marked as failed, and the empty result cannot equal a template's text either.
    std::string JournaledTemplate(const std::string& runId) const {
        for (const journal::RunSummary& run : journal::ListRuns(m_options.journalFolder)) {
            if (run.id == runId) {
                return run.start.folderTemplate;
            }
        }
        ADD_FAILURE() << "no journal of run " << runId;
        return {};
    }

    // Stands first so that it is built before the other members and destroyed after them:
    // LocalSeconds and the sort must read times in the same zone.
    ScopedTimeZone m_zone{"Europe/Berlin"};
    TempDir m_dir;
    // The log and the journals go into a folder of their own, or they would turn up in the tree
    // being sorted and listed.
    TempDir m_state;
    // Built from m_dir, so it has to be declared after it.
    std::string m_root = m_dir / "Photos";
    SortSettings m_settings;
    RunOptions m_options;
    testing::ScriptedAsker m_asker;
};

// Sorts a small tree with a folder template, twice.
class TemplatedSortTest : public TemplatedRunTest,
                          public ::testing::WithParamInterface<TemplateRun> {
protected:
    TemplatedSortTest() {
        UseTemplate(GetParam().text);
        m_settings.subfolderMode = GetParam().mode;
    }
};

TEST_P(TemplatedSortTest, ASecondRunChangesNothing) {
    MakeFile("a.jpg", LocalSeconds(2019, 3, 14, 9, 5, 7));
    // Half past midnight in summer time is still 22:30 on 14 July in UTC, so a day taken from UTC
    // would give 14 instead of 15.
    MakeFile("b.txt", LocalSeconds(2019, 7, 15, 0, 30));
    // File and folder differ in date on purpose: Move files the whole folder under its own date,
    // 2019-03-14, while Recursive files c.jpg under 2010-01-05 inside Trip.
    MakeFile("Trip/c.jpg", LocalSeconds(2010, 1, 5));
    SetTimes(m_root + "/Trip", LocalSeconds(2019, 3, 14));
    // Looks like a group folder but no template here could have made it.
    MakeFile("2019-13 Trip/d.jpg", LocalSeconds(2018, 2, 3));
    SetTimes(m_root + "/2019-13 Trip", LocalSeconds(2018, 2, 3));

    const RunReport first = Run();
    ASSERT_EQ(first.ending, RunEnding::Completed);
    // The subfolders hold one file apiece, so the count is 4 in both modes: two loose files and
    // two from the subfolders.
    EXPECT_EQ(first.placed, 4u);
    EXPECT_EQ(first.skipped + first.failed, 0u);
    // A copy is sorted, because the parameter is const and its first entry is needed unsorted
    // further down.
    std::vector<std::string> files = GetParam().files;
    std::sort(files.begin(), files.end());
    ASSERT_EQ(FilesBelow(m_root), files);
    const std::vector<std::string> sorted = ListTree(m_root);
    EXPECT_EQ(JournaledTemplate(first.runId), GetParam().text);

    // The groups stay as they are; a new file of a group goes into the
    // folder the first run made for it.
    MakeFile("e.jpg", LocalSeconds(2019, 3, 14, 10));
    const RunReport second = Run();

    EXPECT_EQ(second.ending, RunEnding::Completed);
    EXPECT_EQ(second.placed, 1u) << "only the new file";
    EXPECT_EQ(second.skipped + second.failed + second.foldersRemoved, 0u);
    const std::string& aPath = GetParam().files.front();
    std::vector<std::string> expected = sorted;
    // Cuts the five characters of "a.jpg" and puts the new file in their place: "2019/Q1/a.jpg"
    // gives "2019/Q1/e.jpg". Both files are dated 14 March 2019 and are of one kind, so they
    // belong to one group.
    expected.push_back(aPath.substr(0, aPath.size() - 5) + "e.jpg");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListTree(m_root), expected);
}

// With Move a subfolder travels whole and counts as kind Other; with Recursive it stays where it
// is and the groups are made inside it by the dates and kinds of its files.
INSTANTIATE_TEST_SUITE_P(
    ExampleTemplates, TemplatedSortTest,
    ::testing::Values(
        TemplateRun{"%Y/%m %B/%d",
                    SubfolderMode::Move,
                    {"2019/03 March/14/a.jpg", "2019/07 July/15/b.txt",
                     "2019/03 March/14/Trip/c.jpg", "2018/02 February/03/2019-13 Trip/d.jpg"}},
        TemplateRun{"%Y/%m %B/%d",
                    SubfolderMode::Recursive,
                    {"2019/03 March/14/a.jpg", "2019/07 July/15/b.txt",
                     "Trip/2010/01 January/05/c.jpg", "2019-13 Trip/2018/02 February/03/d.jpg"}},
        TemplateRun{"%Y/%Y-%m-%d",
                    SubfolderMode::Move,
                    {"2019/2019-03-14/a.jpg", "2019/2019-07-15/b.txt", "2019/2019-03-14/Trip/c.jpg",
                     "2018/2018-02-03/2019-13 Trip/d.jpg"}},
        TemplateRun{
            "%Y/Q%q",
            SubfolderMode::Recursive,
            {"2019/Q1/a.jpg", "2019/Q3/b.txt", "Trip/2010/Q1/c.jpg", "2019-13 Trip/2018/Q1/d.jpg"}},
        TemplateRun{"%G/W%V",
                    SubfolderMode::Move,
                    {"2019/W11/a.jpg", "2019/W29/b.txt", "2019/W11/Trip/c.jpg",
                     "2018/W05/2019-13 Trip/d.jpg"}},
        TemplateRun{"%Y-%m Trip",
                    SubfolderMode::Move,
                    {"2019-03 Trip/a.jpg", "2019-07 Trip/b.txt", "2019-03 Trip/Trip/c.jpg",
                     "2018-02 Trip/2019-13 Trip/d.jpg"}},
        TemplateRun{"%Y-%m Trip",
                    SubfolderMode::Recursive,
                    {"2019-03 Trip/a.jpg", "2019-07 Trip/b.txt", "Trip/2010-01 Trip/c.jpg",
                     "2019-13 Trip/2018-02 Trip/d.jpg"}},
        TemplateRun{"{kind}/%Y",
                    SubfolderMode::Move,
                    {"Photos/2019/a.jpg", "Documents/2019/b.txt", "Other/2019/Trip/c.jpg",
                     "Other/2018/2019-13 Trip/d.jpg"}},
        TemplateRun{"{kind}/%Y",
                    SubfolderMode::Recursive,
                    {"Photos/2019/a.jpg", "Documents/2019/b.txt", "Trip/Photos/2010/c.jpg",
                     "2019-13 Trip/Photos/2018/d.jpg"}}),
    [](const ::testing::TestParamInfo<TemplateRun>& param) {
        // GoogleTest accepts only letters, digits and underscores in a case name, so "%Y-%m Trip"
        // becomes "_Y__m_Trip". The cast keeps isalnum defined for negative char values.
        std::string name;
        for (const char c : std::string(param.param.text)) {
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        // The mode is part of the name because the same template is listed for both modes, and
        // case names must be unique.
        return name + (param.param.mode == SubfolderMode::Move ? "_Move" : "_Recursive");
    });

// The template's fixed text fits a name, but with a long month name the
// whole does not: that item fails with the cause, the others are placed.
TEST_F(TemplatedRunTest, ANameLongerThanTheFileSystemTakesFailsForItsItemOnly) {
    // With the four digits of the year the name has 249 bytes before the month: May makes it 252,
    // September 258, which is over the usual limit of 255.
    UseTemplate("%Y" + std::string(245, 'x') + "%B");
    MakeFile("may.jpg", LocalSeconds(2019, 5, 1));
    MakeFile("september.jpg", LocalSeconds(2019, 9, 1));

    const RunReport report = Run();

    EXPECT_EQ(report.ending, RunEnding::Completed);
    EXPECT_EQ(report.placed, 1u);
    EXPECT_EQ(report.failed, 1u);
    ASSERT_EQ(m_asker.errors().size(), 1u);
    EXPECT_EQ(m_asker.errors()[0].item, m_root + "/september.jpg");
    EXPECT_EQ(m_asker.errors()[0].cause, std::errc::filename_too_long);
    EXPECT_EQ(FilesBelow(m_root),
              (std::vector<std::string>{"2019" + std::string(245, 'x') + "May/may.jpg",
                                        "september.jpg"}));
}

// By date taken, with templates that name the camera or the kind: each
// photo goes by its own camera, and a sidecar goes with its photo.
class TemplatedTakenSortTest : public TemplatedSortTest {};

TEST_P(TemplatedTakenSortTest, SidecarsGoWithTheirPhotoAndASecondRunChangesNothing) {
    m_settings.timeStampKind = TimeStampKind::DateTaken;
    const testing::PhotoDates taken{"2019:03:14 09:05:07", "", "", "", ""};
    // The photos are taken in 2019 but get a file time in 2020 below, so a path with 2019 in it
    // shows that the date taken was used.
    testing::MakePhotoBy(m_root + "/a.jpg", testing::PhotoFormat::Jpeg, taken,
                         {"Canon", "Canon EOS 80D"});
    // Holds neither a date nor a camera; it can reach the folder of a.jpg only by going along with
    // it, even under {ext}, where it lands in "jpg".
    WriteFile(m_root + "/a.xmp", "<x:xmpmeta/>");
    // A '/' in the maker's name would open another folder level, so the expected folder has '-' in
    // its place.
    testing::MakePhotoBy(m_root + "/b.jpg", testing::PhotoFormat::Jpeg, taken, {"Odd/Maker", "X1"});
    testing::MakePhotoBy(m_root + "/c.jpg", testing::PhotoFormat::Jpeg, taken, {"", ""});
    MakeFile("d.txt", LocalSeconds(2018, 2, 3));
    // No extension to tell its kind: its first bytes do.
    WriteFile(m_root + "/scan", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    SetTimes(m_root + "/scan", LocalSeconds(2018, 2, 3));
    for (const char* name : {"a.jpg", "a.xmp", "b.jpg", "c.jpg"}) {
        SetTimes(m_root + "/" + name, LocalSeconds(2020, 1, 1));
    }

    const RunReport first = Run();
    ASSERT_EQ(first.ending, RunEnding::Completed);
    EXPECT_EQ(first.placed, 6u);
    std::vector<std::string> files = GetParam().files;
    std::sort(files.begin(), files.end());
    ASSERT_EQ(FilesBelow(m_root), files);
    const std::vector<std::string> sorted = ListTree(m_root);

    const RunReport second = Run();

    EXPECT_EQ(second.ending, RunEnding::Completed);
    EXPECT_EQ(second.placed + second.skipped + second.failed, 0u);
    EXPECT_EQ(ListTree(m_root), sorted);
}

INSTANTIATE_TEST_SUITE_P(
    CameraAndKind, TemplatedTakenSortTest,
    ::testing::Values(TemplateRun{"{camera}/%Y",
                                  SubfolderMode::Move,
                                  {"Canon EOS 80D/2019/a.jpg", "Canon EOS 80D/2019/a.xmp",
                                   "Odd-Maker X1/2019/b.jpg", "Unknown camera/2019/c.jpg",
                                   "Unknown camera/2018/d.txt", "Unknown camera/2018/scan"}},
                      TemplateRun{
                          "{kind}/{ext}/%Y",
                          SubfolderMode::Move,
                          {"Photos/jpg/2019/a.jpg", "Photos/jpg/2019/a.xmp",
                           "Photos/jpg/2019/b.jpg", "Photos/jpg/2019/c.jpg",
                           "Documents/txt/2018/d.txt", "Documents/no extension/2018/scan"}}),
    [](const ::testing::TestParamInfo<TemplateRun>& param) {
        // Tells just these two templates apart; a further one without "camera" in its text would
        // repeat the name "KindAndExt".
        return std::string(param.param.text).find("camera") != std::string::npos ? "Camera"
                                                                                 : "KindAndExt";
    });

}  // namespace
}  // namespace norvane
