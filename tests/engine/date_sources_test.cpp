// Where a run by date taken finds each item's date: the date in a file's
// name, an export's JSON file beside it, the sources' order, their bounds,
// and the source that each item's journal outcome and the counts name.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/setting_names.h"
#include "engine/core/unique_fd.h"
#include "engine/journal/records.h"
#include "engine/metadata/date_text.h"
#include "engine/metadata/export_sidecar.h"
#include "engine/metadata/name_date.h"
#include "engine/sort/date_chain.h"
#include "engine/sort/sort_run.h"
#include "tests/support/journal_text.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::LocalSeconds;
using testing::MakePhoto;
using testing::PhotoFormat;
using testing::ScopedTimeZone;
using testing::ScriptedAsker;
using testing::SetTimes;
using testing::TempDir;
using testing::WriteFile;

using Tree = std::vector<std::string>;

// A missing clock becomes the word "none", so one string comparison covers both a date that was
// found and one that was not, and a failing case prints readable text for either.
std::string Shown(const std::optional<CalendarTime>& clock) {
    if (!clock) {
        return "none";
    }
    // The longest text expected here, such as "2019-03-14 12:30:05", needs 19 characters and a
    // terminator. The year is cast because %lld reads a long long whatever type the field has.
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d",
                  static_cast<long long>(clock->year), clock->month, clock->day, clock->hour,
                  clock->minute, clock->second);
    return text;
}

TEST(NameDateTest, KnownPatternsGiveTheirDateAndOtherNamesNone) {
    // Names made of date digits give the same clock in every zone, but the mmexport and wx_camera
    // names hold an instant, so their rows would change with the machine's zone if it were not
    // fixed here.
    const ScopedTimeZone zone("Europe/Berlin");
    struct Case {
        const char* name;
        const char* expected;
    };
    // A name with a day but no time gives midnight. With AM or PM the hour is on a twelve-hour
    // clock: 12.30.05 AM is 00:30:05, 1.30.05 PM is 13:30:05, and 13.30.05 PM gives no date. 29
    // February counts in 2020 but not in 2019. The literal before "AM.png" is split because A is a
    // hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"IMG_20190314_123005.jpg", "2019-03-14 12:30:05"},
        {"img_20190314_123005_HDR.jpg", "2019-03-14 12:30:05"},
        {"VID_20190314_123005.mp4", "2019-03-14 12:30:05"},
        {"PANO_20190314_123005.jpg", "2019-03-14 12:30:05"},
        {"MVIMG_20190314_123005.jpg", "2019-03-14 12:30:05"},
        {"PXL_20190314_123005123.jpg", "2019-03-14 12:30:05"},
        {"PXL_20190314_123005123.MP.jpg", "2019-03-14 12:30:05"},
        {"20190314_123005.jpg", "2019-03-14 12:30:05"},
        {"20190314_123005(1).jpg", "2019-03-14 12:30:05"},
        {"IMG-20190314-WA0001.jpg", "2019-03-14 00:00:00"},
        {"VID-20190314-WA0012.mp4", "2019-03-14 00:00:00"},
        {"Screenshot_2019-03-14-12-30-05.png", "2019-03-14 12:30:05"},
        {"Screenshot_20190314-123005.png", "2019-03-14 12:30:05"},
        {"Screenshot 2019-03-14 at 12.30.05.png", "2019-03-14 12:30:05"},
        {"Screen Shot 2019-03-14 at 12.30.05 PM.png", "2019-03-14 12:30:05"},
        {"Screenshot 2019-03-14 at 12.30.05\xE2\x80\xAF"
         "AM.png",
         "2019-03-14 00:30:05"},
        {"Screenshot 2019-03-14 at 1.30.05 PM.png", "2019-03-14 13:30:05"},
        {"Screenshot 2019-03-14 at 01.30.05 PM.png", "2019-03-14 13:30:05"},
        {"WhatsApp Image 2019-03-14 at 12.30.05.jpeg", "2019-03-14 12:30:05"},
        {"WhatsApp Video 2019-03-14 at 12.30.05.mp4", "2019-03-14 12:30:05"},
        {"signal-2019-03-14-123005.jpg", "2019-03-14 12:30:05"},
        {"signal-2019-03-14-12-30-05-123.jpg", "2019-03-14 12:30:05"},
        {"2019-03-14 12.30.05.jpg", "2019-03-14 12:30:05"},
        {"2019-03-14 12.30.05-1.jpg", "2019-03-14 12:30:05"},
        // 1552566605000 ms is 12:30:05 UTC, 13:30:05 in Berlin that day.
        {"mmexport1552566605000.jpg", "2019-03-14 13:30:05"},
        {"wx_camera_1552566605000.jpg", "2019-03-14 13:30:05"},
        // No date: no pattern, too few or too many digits, no real day or time.
        {"IMG_1234.jpg", "none"},
        {"IMG_0001.JPG", "none"},
        {"20190314.txt", "none"},
        {"Report 20190314.txt", "none"},
        {"Scan 20190314_123005.jpg", "none"},
        {"Invoice 2019-99-99.pdf", "none"},
        {"2019-99-99 12.30.05.jpg", "none"},
        {"2019-02-29 12.30.05.jpg", "none"},
        {"2020-02-29 12.30.05.jpg", "2020-02-29 12:30:05"},
        {"IMG_20190314_253005.jpg", "none"},
        {"IMG_20190314_123065.jpg", "none"},
        {"IMG_201903141_23005.jpg", "none"},
        {"20190314_1230051234.jpg", "none"},
        {"mmexport155256660500.jpg", "none"},
        {"mmexport15525666050001.jpg", "none"},
        {"Screenshot 2019-03-14 at 13.30.05 PM.png", "none"},
        {"", "none"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Shown(DateFromName(test.name)), test.expected) << test.name;
    }
}

TEST(ExportSidecarTest, TheTakenTimeIsReadFromWhereExportsWriteIt) {
    struct Case {
        std::string text;
        std::optional<std::int64_t> expected;
    };
    // The brackets balance, so depth is the one thing that makes this text hard: a reader that
    // calls itself per level would need 100000 nested calls. In the row that puts it after a
    // complete photoTakenTime, the time already passed must not be returned either.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The first row holds two timestamps, and the one under photoTakenTime must win over the
    // 1600000000 of creationTime. Quoted and bare numbers both count, but "15525x66605" must not
    // be read as far as its x and taken for 15525.
    const Case cases[] = {
        {R"({"title":"IMG_0003.jpg","photoTakenTime":{"timestamp":"1552566605",)"
         R"("formatted":"14 Mar 2019, 12:30:05 UTC"},"creationTime":{"timestamp":"1600000000"}})",
         1552566605},
        {R"({"photoTakenTime":{"timestamp":1552566605}})", 1552566605},
        {R"({"people":[{"name":"A"}],"photoTakenTime":{"formatted":"x","timestamp":"7"}})", 7},
        // Not there, or not where an export puts it.
        {R"({"creationTime":{"timestamp":"1600000000"}})", std::nullopt},
        {R"({"timestamp":"1552566605"})", std::nullopt},
        {R"({"a":{"photoTakenTime":{"timestamp":"1552566605"}}})", std::nullopt},
        {R"({"photoTakenTime":[{"timestamp":"1552566605"}]})", std::nullopt},
        {R"({"photoTakenTime":{"timestamp":"15525x66605"}})", std::nullopt},
        {R"({"photoTakenTime":{"timestamp":""}})", std::nullopt},
        // Damaged or hostile text.
        {R"({"photoTakenTime":{"timestamp":"1552566605")", std::nullopt},
        {"not json at all", std::nullopt},
        {"", std::nullopt},
        {"{\"photoTakenTime\":{\"timestamp\":\"1552566605\"}," + deep + "}", std::nullopt},
        {deep, std::nullopt},
    };
    for (const Case& test : cases) {
        // The message is cut to 80 characters because two of the rows are more than 200000
        // characters long. A start of 0 is valid for substr even on the empty row.
        EXPECT_EQ(TakenTimeInSidecarText(test.text), test.expected) << test.text.substr(0, 80);
    }
}

class ExportSidecarFileTest : public ::testing::Test {
protected:
    // The folder is handed over as an open descriptor and the picture as a bare name. The tests
    // write no picture at all, so the sidecar has to be found from the picture's name alone.
    std::optional<TakenDate> ReadBeside(const std::string& picture) {
        const UniqueFd folder(::open(m_dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        return ReadExportSidecarDate(folder.get(), picture);
    }

    // The sidecar text holds an instant, 12:30:05 UTC, and the expected clock is 13:30:05, so the
    // result depends on this zone being set before a test reads anything.
    ScopedTimeZone m_zone{"Europe/Berlin"};
    TempDir m_dir;
    const std::string m_sidecar = R"({"photoTakenTime":{"timestamp":"1552566605"}})";
};

TEST_F(ExportSidecarFileTest, EachNameAnExportGivesItsSidecarIsFound) {
    const std::string longName = "A picture with a name far longer than exports keep.jpg";
    struct Case {
        std::string picture;
        std::string sidecar;
    };
    // A number in brackets moves from before the picture's extension to behind the sidecar's
    // longer name. For the cut names, 46 characters are kept and ".json" makes 51: the long name
    // loses its last 8 of 54, while the 41 characters of IMG_20190314_123005_with_a_long_title.jpg
    // leave room for ".supp". In the accented name a cut at 46 bytes would fall earlier than the
    // "20" that is kept.
    const Case cases[] = {
        {"IMG_0003.jpg", "IMG_0003.jpg.json"},
        {"IMG_0004.jpg", "IMG_0004.jpg.supplemental-metadata.json"},
        {"IMG_0003(1).jpg", "IMG_0003.jpg(1).json"},
        {"IMG_0005(2).jpg", "IMG_0005.jpg.supplemental-metadata(2).json"},
        // Cut so that the whole name has 51 characters.
        {longName, "A picture with a name far longer than exports .json"},
        {"IMG_20190314_123005_with_a_long_title.jpg",
         "IMG_20190314_123005_with_a_long_title.jpg.supp.json"},
        // Characters, not bytes, are counted.
        {"Ünïcödé pictures from the family holiday in 2019.jpg",
         "Ünïcödé pictures from the family holiday in 20.json"},
    };
    for (const Case& test : cases) {
        WriteFile(m_dir / test.sidecar, m_sidecar);
        const std::optional<TakenDate> taken = ReadBeside(test.picture);
        // Both the lookup and the conversion to local time are checked: a sidecar that was not
        // found shows as "none", and one read as UTC would show 12:30:05.
        EXPECT_EQ(Shown(taken ? std::optional(taken->clock) : std::nullopt), "2019-03-14 13:30:05")
            << test.picture << " beside " << test.sidecar;
        ::unlink((m_dir / test.sidecar).c_str());
    }
}

TEST_F(ExportSidecarFileTest, OnlyASmallRegularFileIsRead) {
    // Another picture's sidecar is not this one's.
    WriteFile(m_dir / "IMG_0002.jpg.json", m_sidecar);
    // This file stays in the folder for the rest of the test, since the link made further down
    // points to it.
    EXPECT_FALSE(ReadBeside("IMG_0001.jpg"));
    // Too large for a sidecar, though the text would do.
    WriteFile(m_dir / "IMG_0003.jpg.json", m_sidecar + std::string(300 * 1024, ' '));
    // Spaces behind the closing brace leave the JSON valid, so size is the one reason to refuse
    // it: the padding alone is 307200 bytes.
    EXPECT_FALSE(ReadBeside("IMG_0003.jpg"));
    // A link is not followed, a folder is not read.
    ASSERT_EQ(::symlink("IMG_0002.jpg.json", (m_dir / "IMG_0004.jpg.json").c_str()), 0);
    // The link leads to a sidecar with a good date, so following it would return that date and
    // fail here.
    EXPECT_FALSE(ReadBeside("IMG_0004.jpg"));
    testing::MakeFolders(m_dir / "IMG_0005.jpg.json");
    EXPECT_FALSE(ReadBeside("IMG_0005.jpg"));
    // Zero stands for a time the export did not know.
    WriteFile(m_dir / "IMG_0007.jpg.json", R"({"photoTakenTime":{"timestamp":"0"}})");
    // Read as an instant, 0 would be 1970-01-01 01:00:00 in Berlin. That lies after 1900, so the
    // bounds of a run would let it through, and it has to be refused where the sidecar is read.
    EXPECT_FALSE(ReadBeside("IMG_0007.jpg"));
    // A damaged first candidate leaves the next one to be read.
    WriteFile(m_dir / "IMG_0006.jpg.json", "{\"photoTakenTime\":");
    // Both names belong to the same picture. The plain ".json" file breaks off after the colon,
    // and the lookup must go on to this one and not stop at the first file that exists.
    WriteFile(m_dir / "IMG_0006.jpg.supplemental-metadata.json", m_sidecar);
    EXPECT_TRUE(ReadBeside("IMG_0006.jpg"));
}

TEST(DateBoundsTest, DatesFrom1900ToTheDayAfterTheRunCount) {
    const ScopedTimeZone zone("Europe/Berlin");
    // The run starts an hour before a new year, so the day after it lies in another month and
    // year. The upper edge is the end of that calendar day, not 24 hours after the start:
    // 2020-01-01 23:59:59 still holds, though 24 hours would end at 23:00.
    const DateBounds bounds = BoundsOfRun(LocalSeconds(2019, 12, 31, 23, 0));
    struct Case {
        CalendarTime clock;
        bool holds;
    };
    // The rows sit one second apart on both sides of each edge: 1899-12-31 23:59:59 against
    // 1900-01-01 00:00:00, and 2020-01-01 23:59:59 against 2020-01-02 00:00:00.
    const Case cases[] = {
        {{1899, 12, 31, 23, 59, 59}, false}, {{1900, 1, 1, 0, 0, 0}, true},
        {{2019, 12, 31, 23, 59, 59}, true},  {{2020, 1, 1, 23, 59, 59}, true},
        {{2020, 1, 2, 0, 0, 0}, false},      {{2099, 1, 1, 0, 0, 0}, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(bounds.Holds(test.clock), test.holds) << Shown(test.clock);
    }
}

TEST(DateSourcesJournalTest, ARunStartKeepsTheSourcesAndAnOlderOneReadsAsItRan) {
    journal::RunStart start;
    start.settings.timeStampKind = TimeStampKind::DateTaken;
    // This differs in order and content from the Embedded, Modified pair that a line without
    // sources reads as, so a reader that dropped the field could not pass the round trip.
    start.settings.dateSources = {DateSource::Name, DateSource::Embedded};
    const std::string line = journal::ToLine(start);
    const std::optional<journal::Record> read = journal::FromLine(line);
    // The kind of record is asserted first, because std::get throws on a variant that holds
    // another type.
    ASSERT_TRUE(read && std::holds_alternative<journal::RunStart>(*read)) << line;
    EXPECT_EQ(std::get<journal::RunStart>(*read).settings.dateSources, start.settings.dateSources);

    // Written before there were sources to choose: the embedded date, then
    // the last write; and a source of a later version is passed over.
    const std::string written = R"("dateSources":["name","embedded"],)";
    std::string older = line;
    const std::size_t at = older.find(written);
    // Both edits below need this position. The search text also pins how the sources are written:
    // their names, their order, no spaces, and another field behind them.
    ASSERT_NE(at, std::string::npos) << line;
    // The text that is erased includes the trailing comma, so the rest of the line remains valid
    // JSON.
    older.erase(at, written.size());
    std::string later = line;
    // The insertion point is just behind the opening bracket, which makes the list
    // "cloud","name","embedded". With the unknown name first, a reader that gave up at it would
    // lose both known sources.
    later.insert(at + written.find('[') + 1, R"("cloud",)");
    const std::optional<journal::Record> old = journal::FromLine(older);
    ASSERT_TRUE(old) << older;
    EXPECT_EQ(std::get<journal::RunStart>(*old).settings.dateSources,
              (std::vector<DateSource>{DateSource::Embedded, DateSource::Modified}));
    const std::optional<journal::Record> newer = journal::FromLine(later);
    ASSERT_TRUE(newer) << later;
    // The unknown source is dropped alone; the two known ones keep their order, and the older
    // line's fallback pair is not used.
    EXPECT_EQ(std::get<journal::RunStart>(*newer).settings.dateSources, start.settings.dateSources);
}

class DateSourcesRunTest : public ::testing::Test {
protected:
    // The log and the journals go beside the input folder and not into it, so that they are
    // neither sorted nor listed by ListTree(m_root).
    DateSourcesRunTest() {
        testing::MakeFolders(m_root);
        m_settings.inputPath = m_root;
        m_settings.timeStampKind = TimeStampKind::DateTaken;
        m_settings.depth = FolderDepth::Day;
        m_options.makeBackup = false;
        m_options.logPath = m_dir / "log.txt";
        m_options.journalFolder = m_dir / "runs";
        // The start lies 1000 seconds ahead of the clock, so files that a test writes just before
        // its run still count as older than the run.
        m_options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
        // Made before the run, as every fixture must be.
        m_modified = LocalSeconds(2023, 8, 9);
    }

    // The asker is new for each run and has no answers scripted.
    RunReport Run() {
        ScriptedAsker asker;
        return RunSort(m_settings, asker, m_options);
    }

    // Only the first date field is filled, and an empty string there leaves the photo without an
    // embedded date. The times are set last because writing the file would move its last write to
    // the present; with them, a photo dated by nothing else lands in 2023/8/9.
    void Photo(const std::string& name, const std::string& taken) {
        MakePhoto(m_root + "/" + name, PhotoFormat::Jpeg, {taken, {}, {}, {}, {}});
        SetTimes(m_root + "/" + name, m_modified);
    }
    void File(const std::string& name) {
        WriteFile(m_root + "/" + name, name);
        SetTimes(m_root + "/" + name, m_modified);
    }
    // The taken time is in seconds since 1970 and is written as a quoted number, as exports write
    // it. The file gets the same last write as the photos, so it has no different date of its own
    // to be sorted by.
    void Sidecar(const std::string& name, std::int64_t taken) {
        WriteFile(m_root + "/" + name,
                  R"({"photoTakenTime":{"timestamp":")" + std::to_string(taken) + "\"}}");
        SetTimes(m_root + "/" + name, m_modified);
    }

    // The date source of each item's outcome, by the path it came from.
    std::map<std::string, std::string> JournaledSources(const std::string& journalPath) {
        // An intent has the path and an outcome has the source; the two share a sequence number.
        // This map keeps the paths by number until the outcome is read, which relies on each
        // intent standing before its outcome.
        std::map<std::uint64_t, std::string> from;
        std::map<std::string, std::string> sources;
        const std::string text = testing::ReadJournalText(journalPath);
        std::size_t start = 0;
        // A line counts once its newline is there, so text behind the last newline is left out.
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::optional<journal::Record> record =
                journal::FromLine(std::string_view(text).substr(start, end - start));
            if (!record) {
                continue;
            }
            if (const auto* intent = std::get_if<journal::Intent>(&*record)) {
                from[intent->seq] = intent->from;
            } else if (const auto* outcome = std::get_if<journal::Outcome>(&*record)) {
                // An outcome without a known intent would be filed under an empty path, and one
                // without a source shows as "-". Either would make the comparison with the
                // expected map fail and not pass unseen.
                sources[from[outcome->seq]] =
                    outcome->dateSource ? std::string(NameOf(*outcome->dateSource)) : "-";
            }
        }
        return sources;
    }

    ScopedTimeZone m_zone{"Europe/Berlin"};
    TempDir m_dir;
    // This is built from m_dir, so it has to be declared after it: members are initialised in the
    // order of their declaration.
    std::string m_root = m_dir / "Photos";
    SortSettings m_settings;
    RunOptions m_options;
    std::int64_t m_modified = 0;
};

// The test leaves dateSources as the settings have it, so the results also pin the order that
// applies when nobody chooses one.
TEST_F(DateSourcesRunTest, TheFirstSourceWithABelievableDateWinsAndIsJournaled) {
    Photo("IMG_20190314_123005.jpg", "2011:03:14 09:00:00");  // embedded beats name
    Photo("IMG_20190315_123005.jpg", "");                     // name
    Photo("IMG_0003.jpg", "");                                // sidecar beats name
    // The sidecar's day, 2017-02-03, is used by no other item here, so the folder 2017/2/3 can
    // come from this date alone.
    Sidecar("IMG_0003.jpg.json", LocalSeconds(2017, 2, 3));
    Photo("20190316_123005.jpg", "1850:01:01 00:00:00");  // embedded too early: name
    Photo("IMG_20990101_000000.jpg", "");                 // name in the future: modified
    Photo("IMG_0004.jpg", "");                            // nothing: modified
    WriteFile(m_root + "/Notes 2019-03-14 12.30.05.txt", "a document");  // not a photo
    SetTimes(m_root + "/Notes 2019-03-14 12.30.05.txt", m_modified);

    const RunReport report = Run();

    ASSERT_EQ(report.ending, RunEnding::Completed);
    EXPECT_EQ(ListTree(m_root), (Tree{"2011/",
                                      "2011/3/",
                                      "2011/3/14/",
                                      "2011/3/14/IMG_20190314_123005.jpg",
                                      "2017/",
                                      "2017/2/",
                                      "2017/2/3/",
                                      "2017/2/3/IMG_0003.jpg",
                                      "2017/2/3/IMG_0003.jpg.json",
                                      "2019/",
                                      "2019/3/",
                                      "2019/3/15/",
                                      "2019/3/15/IMG_20190315_123005.jpg",
                                      "2019/3/16/",
                                      "2019/3/16/20190316_123005.jpg",
                                      "2023/",
                                      "2023/8/",
                                      "2023/8/9/",
                                      "2023/8/9/IMG_0004.jpg",
                                      "2023/8/9/IMG_20990101_000000.jpg",
                                      "2023/8/9/Notes 2019-03-14 12.30.05.txt"}));
    // The four date counts add up to seven, 1 + 1 + 2 + 3, for the six photos and the document.
    // The JSON file is the eighth item and is counted under withMainFile instead, although its
    // journal outcome names its photo's source.
    EXPECT_EQ(report.byDateTaken, 1u);
    EXPECT_EQ(report.byExportSidecar, 1u);
    EXPECT_EQ(report.byFileName, 2u);
    EXPECT_EQ(report.byModifiedTime, 3u);
    EXPECT_EQ(report.withMainFile, 1u);
    EXPECT_EQ(JournaledSources(report.journalPath),
              (std::map<std::string, std::string>{
                  {"20190316_123005.jpg", "name"},
                  {"IMG_0003.jpg", "sidecar"},
                  {"IMG_0003.jpg.json", "sidecar"},
                  {"IMG_0004.jpg", "modified"},
                  {"IMG_20190314_123005.jpg", "embedded"},
                  {"IMG_20190315_123005.jpg", "name"},
                  {"IMG_20990101_000000.jpg", "modified"},
                  {"Notes 2019-03-14 12.30.05.txt", "modified"},
              }));
}

TEST_F(DateSourcesRunTest, AnExportsJsonFileGoesWithItsPhotoUnderEveryNameExportsGiveIt) {
    const std::string longName = "A picture with a name far longer than exports keep.jpg";
    Photo("IMG_0004.jpg", "");
    // Each sidecar in this test has a year of its own, so a photo paired with the wrong JSON file
    // would show up in the wrong folder.
    Sidecar("IMG_0004.jpg.supplemental-metadata.json", LocalSeconds(2016, 4, 5));
    Photo("IMG_0003(1).jpg", "");
    Sidecar("IMG_0003.jpg(1).json", LocalSeconds(2015, 6, 7));
    Photo(longName, "");
    Sidecar("A picture with a name far longer than exports .json", LocalSeconds(2014, 8, 9));
    // Not a photo: its JSON file's date is none of its business.
    File("notes.txt");
    // If this date were used, a 2013 folder would appear in the tree below.
    Sidecar("notes.txt.supplemental-metadata.json", LocalSeconds(2013, 1, 2));

    const RunReport report = Run();

    ASSERT_EQ(report.ending, RunEnding::Completed);
    EXPECT_EQ(ListTree(m_root),
              (Tree{"2014/",
                    "2014/8/",
                    "2014/8/9/",
                    "2014/8/9/A picture with a name far longer than exports .json",
                    "2014/8/9/" + longName,
                    "2015/",
                    "2015/6/",
                    "2015/6/7/",
                    "2015/6/7/IMG_0003(1).jpg",
                    "2015/6/7/IMG_0003.jpg(1).json",
                    "2016/",
                    "2016/4/",
                    "2016/4/5/",
                    "2016/4/5/IMG_0004.jpg",
                    "2016/4/5/IMG_0004.jpg.supplemental-metadata.json",
                    "2023/",
                    "2023/8/",
                    "2023/8/9/",
                    "2023/8/9/notes.txt",
                    "2023/8/9/notes.txt.supplemental-metadata.json"}));
    EXPECT_EQ(report.byExportSidecar, 3u);
    // Four JSON files are placed but three are counted. The tree cannot tell whether the one
    // beside notes.txt followed it, since both have the same last write and land in 2023/8/9
    // either way; this count can.
    EXPECT_EQ(report.withMainFile, 3u);
}

TEST_F(DateSourcesRunTest, TheChosenSourcesAreTriedInTheChosenOrder) {
    struct Case {
        std::vector<DateSource> sources;
        const char* group;
    };
    // The photo has a believable date in all four sources, each on a different day: embedded
    // 2011-03-14, sidecar 2017-02-03, name 2019-03-15, last write 2023-08-09. The folder therefore
    // tells which source was used, and it must be the first in the list.
    const Case cases[] = {
        {{DateSource::Embedded, DateSource::Sidecar, DateSource::Name, DateSource::Modified},
         "2011/3/14/"},
        {{DateSource::Name, DateSource::Embedded}, "2019/3/15/"},
        {{DateSource::Sidecar, DateSource::Name}, "2017/2/3/"},
        {{DateSource::Embedded, DateSource::Modified}, "2011/3/14/"},
        {{DateSource::Modified, DateSource::Embedded}, "2023/8/9/"},
        {{DateSource::Name}, "2019/3/15/"},
    };
    for (const Case& test : cases) {
        // The files are made anew in each round, because the run before moved them into a dated
        // folder.
        Photo("IMG_20190315_123005.jpg", "2011:03:14 09:00:00");
        Sidecar("IMG_20190315_123005.jpg.json", LocalSeconds(2017, 2, 3));
        m_settings.dateSources = test.sources;
        ASSERT_EQ(Run().ending, RunEnding::Completed);
        const std::string placed = m_root + "/" + test.group + "IMG_20190315_123005.jpg";
        EXPECT_EQ(::access(placed.c_str(), F_OK), 0) << "expected in " << test.group;
        // The whole tree goes, so that the next run does not find the last one's sorted files. The
        // empty folder is then put back because it is the input path of the next run.
        std::filesystem::remove_all(m_root);
        testing::MakeFolders(m_root);
    }
}

}  // namespace
}  // namespace norvane
