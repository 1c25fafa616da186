// Files of one shot that travel as one (a raw file and its JPEG, a still and
// its motion): one group folder, one date, one question when a name is taken.

#include <gtest/gtest.h>
#include <unistd.h>
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/metadata/photo_date.h"
#include "engine/preview/plan_sort.h"
#include "engine/sort/pairs.h"
#include "engine/sort/sort_run.h"
#include "engine/sys/folder_listing.h"
#include "engine/undo/undo.h"
#include "tests/engine/sort_test_support.h"
#include "tests/engine/undo_test_support.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::LocalSeconds;
using testing::MakePhoto;
using testing::PhotoFormat;
using testing::ReadFile;
using testing::SetTimes;
using testing::TempDir;
using testing::WriteFile;

using Tree = std::vector<std::string>;

// Which file of a folder travels with which: "companion <- main".
std::vector<std::string> UnitsOf(const std::string& folder, const PairMap::SameShot& sameShot) {
    const FolderListing listing = FolderListing::Open(folder + "/");
    const PairMap pairs(listing, sameShot);
    std::vector<std::string> units;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        // Only a companion has a main file; a main file or a file on its own gives no value and
        // adds no line.
        if (const std::optional<std::size_t> main = pairs.MainOf(i)) {
            units.push_back(std::string(listing.name(i)) + " <- " +
                            std::string(listing.name(*main)));
        }
    }
    return units;
}

TEST(PairMapTest, NamesMatchARawWithItsJpegAndAStillWithItsMotion) {
    // In the case of three files both companions belong to the raw file; the motion is not chained
    // to the JPEG. The cases also mix upper and lower case extensions. A sidecar such as IMG_1.xmp
    // is no companion in this map, although a sort does move it with its shot.
    const struct {
        std::vector<const char*> names;
        std::vector<std::string> units;
    } cases[] = {
        {{"IMG_1.CR2", "IMG_1.JPG"}, {"IMG_1.JPG <- IMG_1.CR2"}},
        {{"IMG_1.HEIC", "IMG_1.MOV"}, {"IMG_1.MOV <- IMG_1.HEIC"}},
        {{"IMG_1.jpg", "IMG_1.mov"}, {"IMG_1.mov <- IMG_1.jpg"}},
        {{"DSC_1.nef", "DSC_1.JPEG", "DSC_1.MOV"},
         {"DSC_1.JPEG <- DSC_1.nef", "DSC_1.MOV <- DSC_1.nef"}},
        // Nothing to travel with: a motion alone, two stills, other stems,
        // and names that only share a part.
        {{"IMG_1.MOV", "IMG_2.HEIC"}, {}},
        {{"IMG_1.HEIC", "IMG_1.JPG"}, {}},
        {{"IMG_1.CR2", "IMG_10.JPG", "IMG_1.JPG.txt"}, {}},
        {{"IMG_1.CR2", "IMG_1.xmp", "IMG_1.txt"}, {}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const char* name : c.names) {
            WriteFile(dir / name, name);
        }
        // The predicate accepts every still and motion, so the names alone decide.
        EXPECT_EQ(UnitsOf(dir.path(), [](auto, auto) { return true; }), c.units) << c.names.front();
    }
}

TEST(PairMapTest, AMotionOfAnotherShotStaysApart) {
    TempDir dir;
    for (const char* name : {"IMG_1.CR2", "IMG_1.HEIC", "IMG_1.MOV"}) {
        WriteFile(dir / name, name);
    }
    // Refuses only the HEIC with the motion and would accept the raw file with it. The expected
    // list still leaves the motion alone, so one still of that name that disagrees is enough to
    // keep it out.
    const auto otherShot = [](std::string_view still, std::string_view motion) {
        return !(still == "IMG_1.HEIC" && motion == "IMG_1.MOV");
    };
    EXPECT_EQ(UnitsOf(dir.path(), otherShot),
              (std::vector<std::string>{"IMG_1.HEIC <- IMG_1.CR2"}));
}

// An Apple MakerNote whose directory holds the content identifier `id`.
std::string AppleNote(const std::string& id) {
    // Gives the low `size` bytes of the value, highest first: big(0x0011, 2) is the bytes 00 11.
    const auto big = [](std::uint32_t value, int size) {
        std::string bytes;
        for (int i = size - 1; i >= 0; --i) {
            bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
        }
        return bytes;
    };
    // The length is passed because the literal holds zero bytes, at the first of which the string
    // would otherwise end.
    std::string note("Apple iOS\0\0\1MM", 14);
    note += big(1, 2);  // one entry
    // One directory entry: the tag 0x0011, type 2 for text, the length with its closing zero, and
    // the offset of the text. That offset is 32 because 14 bytes of header, 2 of entry count, 12
    // of this entry and 4 for the next directory come before it. A change to any of these parts
    // has to change the offset too.
    note +=
        big(0x0011, 2) + big(2, 2) + big(static_cast<std::uint32_t>(id.size() + 1), 4) + big(32, 4);
    note += big(0, 4);  // no next directory
    return note + id + '\0';
}

// A JPEG still that carries `note` as its MakerNote.
void MakeStill(const std::string& path, const std::string& note) {
    MakePhoto(path, PhotoFormat::Jpeg, {"2011:03:14 09:05:07", {}, {}, {}, {}});
    auto image = Exiv2::ImageFactory::open(path);
    // Loads the tags MakePhoto wrote before adding the note, as writeMetadata writes the set held
    // in memory and the date would be lost without this.
    image->readMetadata();
    Exiv2::DataValue value(Exiv2::undefined);
    // The note is copied as raw bytes with an explicit size, so the zeros inside it survive.
    value.read(reinterpret_cast<const Exiv2::byte*>(note.data()), static_cast<long>(note.size()));
    image->exifData()["Exif.Photo.MakerNote"] = value;
    image->writeMetadata();
}

TEST(PairMapTest, ContentIdentifiersThatDifferKeepAStillAndAMotionApart) {
    // Only two identifiers that are both present and differ separate the files. When either side
    // has none, the matching names are enough, as in the last two cases.
    const struct {
        const char* still;
        const char* motion;
        bool paired;
    } cases[] = {
        {"1F2E-AB", "1F2E-AB", true},
        {"1F2E-AB", "99C0-77", false},
        {"1F2E-AB", "", true},
        {"", "99C0-77", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.still) + " / " + c.motion);
        TempDir dir;
        if (!testing::MakeLivePhotoMotion(dir / "IMG_1.MOV", c.motion)) {
            GTEST_SKIP() << "ffmpeg is not installed";
        }
        // An empty identifier stands for a still whose MakerNote is not an Apple one, not for an
        // Apple note with empty text.
        MakeStill(dir / "IMG_1.JPG", *c.still ? AppleNote(c.still) : std::string("no note"));
        const FolderListing listing = FolderListing::Open(dir.path() + "/");
        const PairMap pairs(listing, ContentIdentifiersAgreeIn(listing.fd()));
        EXPECT_EQ(pairs.MainOf(1).has_value(), c.paired);  // IMG_1.MOV, after IMG_1.JPG
    }
}

TEST(PairMapTest, ADamagedMakerNoteHoldsNoIdentifier) {
    const std::string good = AppleNote("1F2E-AB");
    const auto identifier = [](const std::string& note) {
        return AppleContentIdentifier(reinterpret_cast<const unsigned char*>(note.data()),
                                      note.size());
    };
    EXPECT_EQ(identifier(good), "1F2E-AB");
    // The good note is 40 bytes long: 32 before the text, then seven characters and a zero. Byte
    // 27 is the last of the four offset bytes, so 0x7F there points to 127, well past the end.
    std::string pastTheEnd = good;
    pastTheEnd[27] = '\x7F';  // the value's offset
    // Byte 15 turns the count of one entry into 64, which would need 768 bytes. Byte 17 changes
    // the tag of the only real entry, so a search for the identifier has to go on towards entries
    // that are not there.
    std::string tooMany = good;
    tooMany[15] = '\x40';  // entries beyond the note, and none the identifier
    tooMany[17] = '\x12';
    // The cut at 20 bytes falls inside the directory entry; the cut at 30 leaves the entry whole
    // but takes away the text it points to.
    for (const std::string& note :
         {good.substr(0, 20), good.substr(0, 30), pastTheEnd, tooMany, std::string("Apple")}) {
        EXPECT_EQ(identifier(note), std::nullopt);
    }
}

TEST(PairMapTest, KeepBothFindsOneNumberFreeForEveryFile) {
    // Each number from 2 to 4 is taken for just one of the three files, so 5 is the first that is
    // free for all of them.
    const std::vector<std::string> taken{"IMG_1 (2).CR2", "IMG_1 (3).JPG", "IMG_1 (4).xmp"};
    const auto isFree = [&taken](const std::string& name) {
        return std::find(taken.begin(), taken.end(), name) == taken.end();
    };
    EXPECT_EQ(FreeNameForUnit("IMG_1.CR2", {"IMG_1.JPG", "IMG_1.xmp"}, isFree), "IMG_1 (5).CR2");
}

// A raw file and its JPEG whose own dates (or file clocks) are a year and
// more apart, sorted by day under date taken and under a file clock.
class PairSortTest : public ::testing::TestWithParam<TimeStampKind> {
protected:
    PairSortTest() {
        testing::MakeFolders(m_root);
        m_settings.inputPath = m_root;
        m_settings.timeStampKind = GetParam();
        m_settings.depth = FolderDepth::Day;
        m_options.makeBackup = false;
        m_options.logPath = m_dir / "log.txt";
        m_options.journalFolder = m_dir / "runs";
        // The start is set 1000 seconds ahead, so that files written by the test a moment ago are
        // older than the run.
        m_options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    }

    bool byDateTaken() const { return GetParam() == TimeStampKind::DateTaken; }

    // The shot: IMG_1.CR2 of 2011-03-14 (its date, or its clock), its JPEG
    // of 2012-08-09, and in a run by date taken an edit sidecar of neither.
    void MakeShot(bool rawHasDate = true) {
        const std::string raw = m_root + "/IMG_1.CR2";
        const std::string jpeg = m_root + "/IMG_1.JPG";
        if (rawHasDate) {
            MakePhoto(raw, PhotoFormat::Tiff, {"2011:03:14 09:05:07", {}, {}, {}, {}});
        } else {
            WriteFile(raw, "raw without a date");
        }
        MakePhoto(jpeg, PhotoFormat::Jpeg, {"2012:08:09 10:11:12", {}, {}, {}, {}});
        // The times are set after the contents are written, since writing would reset them. They
        // name the same days as the dates inside the photos, so a test can expect the same folder
        // under both clocks.
        SetTimes(raw, LocalSeconds(2011, 3, 14));
        SetTimes(jpeg, LocalSeconds(2012, 8, 9));
        // The sidecar gets a year of its own, 2015, so it would show up in another folder if it
        // were sorted by itself.
        if (byDateTaken()) {
            WriteFile(m_root + "/IMG_1.xmp", "edits");
            SetTimes(m_root + "/IMG_1.xmp", LocalSeconds(2015, 6, 7));
        }
    }

    RunReport Run() { return RunSort(m_settings, m_asker, m_options); }

    testing::ScopedTimeZone m_zone{"Europe/Berlin"};
    TempDir m_dir;
    std::string m_root = m_dir / "Photos";
    SortSettings m_settings;
    RunOptions m_options;
    testing::ScriptedAsker m_asker;
};

TEST_P(PairSortTest, TheJpegGoesWithItsRaw) {
    MakeShot();

    const RunReport report = Run();

    // The sidecar exists only in a run by date taken, which makes the third file.
    EXPECT_EQ(report.placed, byDateTaken() ? 3u : 2u);
    Tree expected{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/IMG_1.CR2", "2011/3/14/IMG_1.JPG"};
    if (byDateTaken()) {
        // Appending keeps the list in order, as the lower case extension sorts after JPG.
        expected.push_back("2011/3/14/IMG_1.xmp");
    }
    EXPECT_EQ(ListTree(m_root), expected);
}

TEST_P(PairSortTest, ARawWithoutADateTakesItsJpegs) {
    if (!byDateTaken()) {
        GTEST_SKIP() << "a file clock is every file's own";
    }
    MakeShot(/*rawHasDate=*/false);

    const RunReport report = Run();

    // The raw file's clock still says 2011-03-14, so the 2012 folder shows that the date of the
    // JPEG won over it. Three files are placed but only two count as sorted by date taken.
    EXPECT_EQ(report.byDateTaken, 2u);
    EXPECT_EQ(ListTree(m_root), (Tree{"2012/", "2012/8/", "2012/8/9/", "2012/8/9/IMG_1.CR2",
                                      "2012/8/9/IMG_1.JPG", "2012/8/9/IMG_1.xmp"}));
}

// The group folder holds a JPEG of the shot's name and the raw name Keep
// both would try first: the one question is about the JPEG, its answer
// holds for the raw and the sidecar too, the preview with that answer shows
// the same, and undo brings every file back.
TEST_P(PairSortTest, ATakenNameIsAskedAboutOnceForTheWholeShot) {
    const std::string there = "2011/3/14/";
    const struct {
        ConflictDecision answer;
        Tree moved;  // into the group folder (the sidecar only by date taken)
    } cases[] = {
        {ConflictDecision::Skip, {}},
        {ConflictDecision::KeepBoth, {"IMG_1 (3).CR2", "IMG_1 (3).JPG", "IMG_1 (3).xmp"}},
        {ConflictDecision::Replace, {"IMG_1.CR2", "IMG_1.JPG", "IMG_1.xmp"}},
    };
    const std::uint64_t members = byDateTaken() ? 3u : 2u;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // Every answer starts from a newly made tree, because the round before may have moved
        // files. Journals and the log lie outside m_root and survive this.
        std::filesystem::remove_all(m_root);
        testing::MakeFolders(m_root + "/" + there);
        WriteFile(m_root + "/" + there + "IMG_1.JPG", "another photo");
        // Takes the number 2 for the raw file only. The JPEG could have used it, but the shot
        // shares one number, so Keep both has to arrive at 3 for all.
        WriteFile(m_root + "/" + there + "IMG_1 (2).CR2", "another raw");
        MakeShot();
        const std::map<std::string, std::string> before = testing::Snapshot(m_root);
        std::set<std::string> moved;
        for (const std::string& name : c.moved) {
            // Under a file clock MakeShot writes no sidecar, so its name is dropped from the
            // expected moves.
            if (byDateTaken() || name.find(".xmp") == std::string::npos) {
                moved.insert(there + name);
            }
        }
        PlanOptions planOptions;
        planOptions.runStartTime = m_options.runStartTime;
        planOptions.logPath = m_options.logPath;
        planOptions.journalFolder = m_options.journalFolder;
        planOptions.onConflict = c.answer;
        const SortPlan plan = PlanSort(m_settings, planOptions);
        std::set<std::string> planned;
        for (std::size_t i = 0; i < plan.moveCount(); ++i) {
            // A move whose name is taken is one that would not go through, so with Skip the
            // planned set has to be empty for the whole shot.
            if (!plan.move(i).nameTaken) {
                planned.insert(std::string(plan.move(i).to));
            }
        }
        EXPECT_EQ(planned, moved) << "the preview with the same answer";
        // A new asker for each round, so that the count of questions below belongs to this run
        // alone.
        testing::ScriptedAsker asker;
        asker.SetDefaultConflict(c.answer);

        const RunReport report = RunSort(m_settings, asker, m_options);

        // Stops the test here if there was no question, since the next line reads the first one.
        ASSERT_EQ(asker.conflictCount(), 1u);
        EXPECT_EQ(asker.conflicts()[0].existing.path, m_root + "/" + there + "IMG_1.JPG");
        std::set<std::string> expected{"2011/", "2011/3/", there, there + "IMG_1 (2).CR2"};
        // With Replace the same name is expected too, but as the file moved in, added with the set
        // of moved files below.
        if (c.answer != ConflictDecision::Replace) {
            expected.insert(there + "IMG_1.JPG");
        }
        expected.insert(moved.begin(), moved.end());
        if (c.answer == ConflictDecision::Skip) {
            expected.insert({"IMG_1.CR2", "IMG_1.JPG"});
            if (byDateTaken()) {
                expected.insert("IMG_1.xmp");
            }
        }
        const Tree tree = ListTree(m_root);
        EXPECT_EQ(std::set<std::string>(tree.begin(), tree.end()), expected);
        EXPECT_EQ(report.placed, moved.size());
        // Skipping counts each file of the shot, not the single question that was asked.
        EXPECT_EQ(report.skipped, moved.empty() ? members : 0u);
        if (c.answer == ConflictDecision::Replace) {
            // The name exists in the folder whichever file won, so only the contents tell that the
            // old photo was replaced.
            EXPECT_NE(ReadFile(m_root + "/" + there + "IMG_1.JPG"), "another photo");
        }
        if (c.answer == ConflictDecision::KeepBoth) {
            const journal::RunSummary run =
                testing::JournaledRun::Find(m_dir / "runs", report.runId);
            const UndoReport undone =
                UndoRun(run, asker, {m_options.logPath, m_options.journalFolder, {}});
            EXPECT_EQ(undone.ending, UndoEnding::Completed);
            EXPECT_EQ(testing::Snapshot(m_root), before) << "every file is back";
        }
    }
}

TEST_P(PairSortTest, ThePreviewWaitsForTheOneAnswer) {
    testing::MakeFolders(m_root + "/2011/3/14");
    WriteFile(m_root + "/2011/3/14/IMG_1.JPG", "another photo");
    MakeShot();
    // No answer is set in these options, so the plan cannot settle the conflict itself. All files
    // of the shot wait, although only the name of the JPEG is taken.
    PlanOptions options;
    options.runStartTime = m_options.runStartTime;
    options.logPath = m_options.logPath;
    options.journalFolder = m_options.journalFolder;

    const SortPlan plan = PlanSort(m_settings, options);

    std::vector<std::string> moves;
    for (std::size_t i = 0; i < plan.moveCount(); ++i) {
        moves.push_back(std::string(plan.move(i).from) +
                        (plan.move(i).nameTaken ? " waits" : " goes"));
    }
    // The raw first (its name is free), then its sidecar, then the JPEG.
    Tree expected{"IMG_1.CR2 waits", "IMG_1.JPG waits"};
    if (byDateTaken()) {
        // Inserts the sidecar between the raw file and the JPEG, the order in which the plan lists
        // them.
        expected.insert(expected.begin() + 1, "IMG_1.xmp waits");
    }
    EXPECT_EQ(moves, expected);
}

// A shot whose raw file, JPEG and sidecars (IMG_1.xmp, IMG_1.CR2.xmp,
// IMG_1.JPG.xmp) all carry other stamps, sorted by second: every file goes
// into the raw file's group folder, whatever the clock, and undo brings
// every file back.
class UnitSidecarsTest : public ::testing::TestWithParam<TimeStampKind> {};

TEST_P(UnitSidecarsTest, SidecarsAndCompanionsGoWhereTheMainFileGoes) {
    const testing::ScopedTimeZone zone{"Europe/Berlin"};
    TempDir dir;
    const std::string root = dir / "Photos";
    const std::vector<std::string> sidecars{"IMG_1.xmp", "IMG_1.CR2.xmp", "IMG_1.JPG.xmp"};
    for (std::size_t i = 0; i < sidecars.size(); ++i) {
        // The sidecars get the years 2015, 2016 and 2017, each accessed an hour after it was
        // modified, so none shares a second with a main file under either clock.
        const std::int64_t stamp = LocalSeconds(2015 + static_cast<int>(i), 6, 7);
        WriteFile(root + "/" + sidecars[i], "edits");
        SetTimes(root + "/" + sidecars[i], stamp, stamp + 3600);
    }
    // By birth time, the main files are born a second after their sidecars.
    const std::time_t sidecarsBorn = std::time(nullptr);
    // A birth time cannot be set like the other times, so the test waits for the clock to reach
    // the next second. At a depth of seconds, that is enough to give sidecars and main files
    // different folders of their own.
    while (GetParam() == TimeStampKind::Created && std::time(nullptr) == sidecarsBorn) {
        ::usleep(10'000);
    }
    MakePhoto(root + "/IMG_1.CR2", PhotoFormat::Tiff, {"2011:03:14 09:05:07", {}, {}, {}, {}});
    MakePhoto(root + "/IMG_1.JPG", PhotoFormat::Jpeg, {"2012:08:09 10:11:12", {}, {}, {}, {}});
    const auto setMainTimes = [&root] {
        // Modified at 03:04:05 and accessed at 06:07:08, so the two clocks lead to different
        // folders, 2013/1/2/3/4/5/ and 2013/1/2/6/7/8/. The JPEG has other times, which must not
        // count.
        SetTimes(root + "/IMG_1.CR2", LocalSeconds(2013, 1, 2, 3, 4, 5),
                 LocalSeconds(2013, 1, 2, 6, 7, 8));
        SetTimes(root + "/IMG_1.JPG", LocalSeconds(2014, 1, 2), LocalSeconds(2014, 1, 3));
    };
    setMainTimes();
    const std::map<std::string, std::string> before = testing::Snapshot(root);
    setMainTimes();  // the snapshot's reads moved the access times

    SortSettings settings;
    settings.inputPath = root;
    settings.timeStampKind = GetParam();
    settings.depth = FolderDepth::Second;
    RunOptions options;
    options.makeBackup = false;
    options.logPath = dir / "log.txt";
    options.journalFolder = dir / "runs";
    options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    testing::ScriptedAsker asker;
    const RunReport report = RunSort(settings, asker, options);

    // Two photos and three sidecars.
    EXPECT_EQ(report.placed, 5u);
    std::string mainFolder;
    for (const std::string& entry : ListTree(root)) {
        // The name is nine characters long, so a longer entry that ends in it has a folder in
        // front, which is kept with its slash. IMG_1.CR2.xmp does not match, and a raw file left
        // at the top leaves mainFolder empty.
        if (entry.size() > 9 && entry.compare(entry.size() - 9, 9, "IMG_1.CR2") == 0) {
            mainFolder = entry.substr(0, entry.size() - 9);
        }
    }
    const std::map<TimeStampKind, std::string> byItsStamp{
        {TimeStampKind::DateTaken, "2011/3/14/9/5/7/"},
        {TimeStampKind::LastModified, "2013/1/2/3/4/5/"},
        {TimeStampKind::LastAccessed, "2013/1/2/6/7/8/"},
    };
    // Created has no entry in the map, as the birth time depends on when the test runs. For it,
    // the test asks only that the raw file was placed and, below, that the others are beside it.
    if (const auto known = byItsStamp.find(GetParam()); known != byItsStamp.end()) {
        EXPECT_EQ(mainFolder, known->second);
    } else {
        EXPECT_FALSE(mainFolder.empty()) << "the raw file is placed";
    }
    for (const char* name : {"IMG_1.JPG", "IMG_1.xmp", "IMG_1.CR2.xmp", "IMG_1.JPG.xmp"}) {
        EXPECT_TRUE(std::filesystem::exists(root + "/" + mainFolder + name)) << name;
    }

    const journal::RunSummary run =
        testing::JournaledRun::Find(options.journalFolder, report.runId);
    const UndoReport undone = UndoRun(run, asker, {options.logPath, options.journalFolder, {}});
    // The comparison with the snapshot follows a completed undo, so it covers all five files in
    // their first places.
    EXPECT_EQ(undone.ending, UndoEnding::Completed);
    EXPECT_EQ(testing::Snapshot(root), before) << "every file is back";
}

INSTANTIATE_TEST_SUITE_P(EveryClock, UnitSidecarsTest,
                         ::testing::Values(TimeStampKind::DateTaken, TimeStampKind::LastModified,
                                           TimeStampKind::Created, TimeStampKind::LastAccessed));

// Created is left out here because the tests expect fixed days, which SetTimes can give to a
// file's clock but not to its birth time.
INSTANTIATE_TEST_SUITE_P(EveryClock, PairSortTest,
                         ::testing::Values(TimeStampKind::DateTaken, TimeStampKind::LastModified));

}  // namespace
}  // namespace norvane
