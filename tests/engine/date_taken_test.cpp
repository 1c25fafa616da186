/*
 * Checks how a taken date is read, from the text of a metadata field up to whole photo and video
 * files. The first tests cover the parts: parsing date text, turning an instant into local time,
 * and choosing files by extension. The main test then makes the fixtures in a temporary folder,
 * reads each one under two time zones, and compares the result with the expected clock and, where
 * exiftool is installed, with what that program reads. The last tests cover offsets, ISO media
 * files, and inputs that must give no date. Both overloads of Show() turn results into text, so
 * dates and their absence compare as plain strings.
 */
#include "engine/metadata/date_taken.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/metadata/date_text.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::FindProgram;
using testing::MakePhoto;
using testing::MakeVideo;
using testing::PhotoDates;
using testing::PhotoFormat;
using testing::ScopedTimeZone;
using testing::TempDir;
using testing::VideoDates;

// Gives the same 19-character form that ExiftoolDates() returns, such as "2011-03-14 09:05:07", so
// the two can be compared directly.
std::string Show(const CalendarTime& clock) {
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d",
                  static_cast<long long>(clock.year), clock.month, clock.day, clock.hour,
                  clock.minute, clock.second);
    return text;
}

// "none" stands for a missing date, matching what the tests put in place of a null expectation.
std::string Show(const std::optional<TakenDate>& taken) {
    return taken ? Show(taken->clock) : "none";
}

TEST(DateTextTest, ReadsTheFormsMetadataWrites) {
    // A null `clock` means the text must be refused. `offset` is in minutes east of UTC, and
    // nullopt means that none was written, which differs from the 0 that "Z" gives.
    struct Case {
        const char* text;
        const char* clock;
        std::optional<int> offset;
    };
    // Offsets count hours and minutes with one sign: -0530 is -(5 * 60 + 30) = -330. A leap
    // second, 23:59:60, is held at 59. February 29 is accepted in 2012 and refused in 2011, which
    // was no leap year.
    const std::vector<Case> cases = {
        {"2011:03:14 09:05:07", "2011-03-14 09:05:07", std::nullopt},
        {"2011:03:14 09:05:07\0", "2011-03-14 09:05:07", std::nullopt},
        {"2011-03-14T09:05:07+01:00", "2011-03-14 09:05:07", 60},
        {"2011-03-14T09:05:07.123456Z", "2011-03-14 09:05:07", 0},
        {"2011-03-14T09:05:07-0530", "2011-03-14 09:05:07", -330},
        {"2011-03-14T09:05+01:00", "2011-03-14 09:05:00", 60},
        {"2011-03-14", "2011-03-14 00:00:00", std::nullopt},
        {"2016:12:31 23:59:60", "2016-12-31 23:59:59", std::nullopt},
        {"2012:02:29 10:00:00", "2012-02-29 10:00:00", std::nullopt},
        // No date: blank, zero, out of range, partial or trailing rubbish.
        {"0000:00:00 00:00:00", nullptr, std::nullopt},
        {"    :  :     :  :  ", nullptr, std::nullopt},
        {"2011:13:14 09:05:07", nullptr, std::nullopt},
        {"2011:02:29 09:05:07", nullptr, std::nullopt},
        {"2011:03:14 24:00:00", nullptr, std::nullopt},
        {"2011", nullptr, std::nullopt},
        {"2011-03", nullptr, std::nullopt},
        {"2011:03:14 09:05:07 PM", nullptr, std::nullopt},
        {"2011-03-14T09:05:07+25:00", nullptr, std::nullopt},
        {"", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto written = ParseDateText(c.text);
        // These rows end here, since a refused text has no clock or offset to compare.
        if (c.clock == nullptr) {
            EXPECT_FALSE(written.has_value());
            continue;
        }
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(Show(written->clock), c.clock);
        EXPECT_EQ(written->utcOffsetMinutes, c.offset);
    }
}

TEST(DateTextTest, GivesTheLocalClockOfAnInstantUnderTheRulesOfItsDate) {
    struct Case {
        const char* zone;
        CalendarTime clock;
        int offset;
        const char* local;
    };
    // The rule of the date itself must apply, not today's: Berlin is an hour ahead in March and
    // two in July. The Los Angeles rows stand on either side of the change on 2011-03-13, where
    // 09:59:59 UTC is 01:59:59 and a second later it is 03:00:00. In the last row 05:00 at -05:30
    // is 10:30 UTC, so 03:30 in summer time.
    const std::vector<Case> cases = {
        {"Europe/Berlin", {2011, 3, 14, 23, 30, 0}, 0, "2011-03-15 00:30:00"},
        {"Europe/Berlin", {2011, 7, 1, 12, 0, 0}, 0, "2011-07-01 14:00:00"},
        {"Europe/Berlin", {2011, 7, 1, 12, 0, 0}, 120, "2011-07-01 12:00:00"},
        {"America/Los_Angeles", {2011, 3, 13, 9, 59, 59}, 0, "2011-03-13 01:59:59"},
        {"America/Los_Angeles", {2011, 3, 13, 10, 0, 0}, 0, "2011-03-13 03:00:00"},
        {"America/Los_Angeles", {2011, 3, 14, 5, 0, 0}, -330, "2011-03-14 03:30:00"},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop, so every case runs under its own zone.
        const ScopedTimeZone timeZone(c.zone);
        const std::optional<CalendarTime> local = InstantToLocal(c.clock, c.offset);
        ASSERT_TRUE(local.has_value());
        EXPECT_EQ(Show(*local), c.local) << c.zone << " " << Show(c.clock) << " " << c.offset;
    }
}

TEST(DateTakenTest, OpensOnlyFormatsThatCanHoldADate) {
    // The upper-case names show that the case of an extension doesn't matter.
    for (const char* name : {"IMG_1.JPG", "a.jpeg", "b.heic", "c.CR3", "d.nef", "e.mp4", "f.MOV",
                             "g.mts", "h.avi", "i.png", "j.tif", "k.webp"}) {
        EXPECT_TRUE(MayHoldDateTaken(name)) << name;
    }
    // Only the last extension counts, so "a.jpg.xmp" is no photo, and it must match in full, so
    // "photo.jpgx" is none either. "jpg" and ".jpg" are bare names without an extension.
    for (const char* name : {"notes.txt", "jpg", ".jpg", "a.jpg.xmp", "IMG_1.AAE", "a.json",
                             "b.THM", "Makefile", "photo.jpgx"}) {
        EXPECT_FALSE(MayHoldDateTaken(name)) << name;
    }
}

// One fixture and the group clock it should give in two time zones.
struct Fixture {
    const char* name;
    std::function<bool(const std::string& path)> make;  // false: cannot be made here
    // Null here and in the next field means that no date should be found.
    const char* inBerlin;
    const char* inLosAngeles;
};

// Wraps MakePhoto() for the table. The closure holds copies of the format and dates, because it
// runs long after the arguments of this call are gone.
std::function<bool(const std::string&)> Photo(PhotoFormat format, PhotoDates dates) {
    return [format, dates](const std::string& path) {
        MakePhoto(path, format, dates);
        return true;
    };
}

// Passes on MakeVideo()'s result, so a video that can't be made is left out of the test instead of
// failing it.
std::function<bool(const std::string&)> Video(VideoDates dates) {
    return [dates](const std::string& path) { return MakeVideo(path, dates); };
}

// The table is built once, on first use, and not changed afterwards, so the test may keep pointers
// to its elements.
const std::vector<Fixture>& Fixtures() {
    // Photos expect the same clock in both zones, because a camera's time is taken as written:
    // 09:05:07 at +09:00 stays 09:05:07. The rows also fix the order of choice: the original date
    // first, then the Exif create date, then the two XMP dates. A zero date counts as missing, so
    // zero-original.jpg falls through to 2012.
    static const std::vector<Fixture> fixtures = {
        {"offset.jpg",
         Photo(PhotoFormat::Jpeg, {"2011:03:14 09:05:07", "+09:00", "2011:03:15 10:00:00", {}, {}}),
         "2011-03-14 09:05:07", "2011-03-14 09:05:07"},
        {"no-offset.jpg", Photo(PhotoFormat::Jpeg, {"2011:11:01 23:30:00", {}, {}, {}, {}}),
         "2011-11-01 23:30:00", "2011-11-01 23:30:00"},
        {"create-only.jpg", Photo(PhotoFormat::Jpeg, {{}, {}, "2012:07:04 06:00:00", {}, {}}),
         "2012-07-04 06:00:00", "2012-07-04 06:00:00"},
        {"zero-original.jpg",
         Photo(PhotoFormat::Jpeg, {"0000:00:00 00:00:00", {}, "2012:07:04 06:00:00", {}, {}}),
         "2012-07-04 06:00:00", "2012-07-04 06:00:00"},
        {"xmp-created.jpg",
         Photo(PhotoFormat::Jpeg, {{}, {}, {}, "2013-05-06T07:08:09+02:00", "2014-01-01T00:00:00"}),
         "2013-05-06 07:08:09", "2013-05-06 07:08:09"},
        {"xmp-createdate.jpg", Photo(PhotoFormat::Jpeg, {{}, {}, {}, {}, "2014-02-03T04:05:06"}),
         "2014-02-03 04:05:06", "2014-02-03 04:05:06"},
        {"none.jpg", Photo(PhotoFormat::Jpeg, {}), nullptr, nullptr},
        {"broken-exif.jpg",
         [](const std::string& path) {
             // The photo starts out with a good date, so the broken block alone explains why none
             // is found.
             MakePhoto(path, PhotoFormat::Jpeg, {"2011:03:14 09:05:07", {}, {}, {}, {}});
             testing::BreakExifBlock(path);
             return true;
         },
         nullptr, nullptr},
        {"photo.tif", Photo(PhotoFormat::Tiff, {"2010:08:09 10:11:12", "-04:00", {}, {}, {}}),
         "2010-08-09 10:11:12", "2010-08-09 10:11:12"},
        // A TIFF (as most raws are) keeps its XMP in a tag of its own.
        {"xmp-created.tif",
         Photo(PhotoFormat::Tiff, {{}, {}, {}, "2013-05-06T07:08:09+02:00", "2014-01-01T00:00:00"}),
         "2013-05-06 07:08:09", "2013-05-06 07:08:09"},
        {"create-only.tif", Photo(PhotoFormat::Tiff, {{}, {}, "2012:07:04 06:00:00", {}, {}}),
         "2012-07-04 06:00:00", "2012-07-04 06:00:00"},
        {"none.tif", Photo(PhotoFormat::Tiff, {}), nullptr, nullptr},
        {"photo.png", Photo(PhotoFormat::Png, {"2009:12:31 23:59:58", {}, {}, {}, {}}),
         "2009-12-31 23:59:58", "2009-12-31 23:59:58"},
        // A large image: its metadata is read without reading it whole.
        {"large.png",
         [](const std::string& path) {
             MakePhoto(path, PhotoFormat::Png, {"2009:12:31 23:59:57", {}, {}, {}, {}});
             std::string bytes = testing::ReadFile(path);
             // A PNG chunk is a length, a type, the data and a CRC. The four bytes before "IEND"
             // are that chunk's length, so the new chunk must go in ahead of them.
             const std::size_t end = bytes.rfind("IEND") - 4;
             // The size 4 is given because the text holds zero bytes, at which a plain C string
             // would end. The bytes are big-endian: 0x00100000 is 1048576, the same as the 1 << 20
             // below.
             const std::string length("\x00\x10\x00\x00", 4);  // 1 MiB of image data
             bytes.insert(end, length + "IDAT" + std::string(1 << 20, '\x55') + "CRC!");
             testing::WriteFile(path, bytes);
             return true;
         },
         "2009-12-31 23:59:57", "2009-12-31 23:59:57"},
        // UTC in the header: Berlin is an hour ahead in March, two in July;
        // Los Angeles seven hours behind from the second Sunday of March.
        {"utc-march.mp4", Video({"2011-03-14T23:30:00Z", {}}), "2011-03-15 00:30:00",
         "2011-03-14 16:30:00"},
        {"utc-july.mp4", Video({"2011-07-01T12:00:00Z", {}}), "2011-07-01 14:00:00",
         "2011-07-01 05:00:00"},
        {"apple.mov", Video({"2011-03-14T08:05:07Z", "2011-03-14T09:05:07+0100"}),
         "2011-03-14 09:05:07", "2011-03-14 09:05:07"},
        {"no-date.mp4", Video({}), nullptr, nullptr},
        {"no-date.mov", Video({}), nullptr, nullptr},
    };
    return fixtures;
}

// Separates the fixtures that need exiftool's video tags from those that need its photo tags. Case
// matters here, which is enough for the lower-case names in the table.
bool IsVideo(const std::string& name) {
    return name.ends_with(".mp4") || name.ends_with(".mov");
}

// What exiftool reads as the first of the same dates in each of `paths`, as
// "YYYY-MM-DD hh:mm:ss"; one run for all of them, since it starts slowly.
std::map<std::string, std::string> ExiftoolDates(const std::string& exiftool,
                                                 const std::vector<std::string>& paths,
                                                 bool videos) {
    // -s3 prints bare values without tag names, which is why the loop below can take a line as a
    // date.
    std::vector<std::string> args{"-m", "-s3"};
    if (videos) {
        // QuickTimeUTC makes exiftool treat the header's time as UTC and show it in local time, so
        // the result depends on the zone in force. The creation date with its own offset is asked
        // for first, because the first usable line wins.
        args.insert(args.end(),
                    {"-api", "QuickTimeUTC", "-Keys:CreationDate", "-QuickTime:CreateDate"});
    } else {
        // The same order of choice as the photo fixtures expect; changing it would make the
        // comparison pick another date.
        args.insert(args.end(), {"-EXIF:DateTimeOriginal", "-EXIF:CreateDate",
                                 "-XMP-photoshop:DateCreated", "-XMP-xmp:CreateDate"});
    }
    args.insert(args.end(), paths.begin(), paths.end());
    std::map<std::string, std::string> dates;
    const std::optional<std::string> output = testing::RunForOutput(exiftool, args);
    std::istringstream lines(output.value_or(""));
    // exiftool prints a "======== " line with the path before each file's values only when it is
    // given several files. For a single one the path has to be known beforehand.
    std::string current = paths.size() == 1 ? paths.front() : "";
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("======== ")) {
            current = line.substr(9);
            continue;
        }
        // exiftool shows a zero date as it stands; the first real one counts.
        if (line.size() < 19 || line.starts_with("0000") || dates.count(current) != 0) {
            continue;
        }
        // Keeps "YYYY:MM:DD hh:mm:ss" and drops an offset after it: "2011:03:14 09:05:07+01:00"
        // gives "2011-03-14 09:05:07" once the two colons in the date are replaced. The length
        // check above makes these positions valid.
        std::string date = line.substr(0, 19);
        date[4] = '-';
        date[7] = '-';
        dates[current] = date;
    }
    return dates;
}

TEST(DateTakenTest, GivesTheClockTimeWhereTheFileWasTakenInTwoZones) {
    const TempDir folder;
    std::vector<const Fixture*> made;
    for (const Fixture& fixture : Fixtures()) {
        if (fixture.make(folder / fixture.name)) {
            made.push_back(&fixture);
        } else {
            std::printf("ffmpeg is not installed: %s left out\n", fixture.name);
        }
    }
    const std::optional<std::string> exiftool = FindProgram("exiftool");
    if (!exiftool) {
        std::printf("exiftool is not installed (libimage-exiftool-perl): not compared\n");
    }
    // ReadDateTakenAt() takes a folder's descriptor and a name within it, so one descriptor serves
    // all fixtures in both zones.
    const int folderFd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    for (const char* zone : {"Europe/Berlin", "America/Los_Angeles"}) {
        const ScopedTimeZone timeZone(zone);
        const bool berlin = std::string(zone) == "Europe/Berlin";
        // Filled anew for each zone, since the videos' local times differ between the two.
        std::map<std::string, std::string> independent;
        if (exiftool) {
            for (const bool videos : {false, true}) {
                std::vector<std::string> paths;
                for (const Fixture* fixture : made) {
                    if (IsVideo(fixture->name) == videos) {
                        paths.push_back(folder / fixture->name);
                    }
                }
                // merge() leaves out keys that are already there, but a path is either a video's
                // or a photo's, so nothing is lost.
                independent.merge(ExiftoolDates(*exiftool, paths, videos));
            }
        }
        for (const Fixture* fixture : made) {
            SCOPED_TRACE(std::string(zone) + " " + fixture->name);
            const char* expected = berlin ? fixture->inBerlin : fixture->inLosAngeles;
            const std::optional<TakenDate> taken = ReadDateTakenAt(folderFd, fixture->name);
            EXPECT_EQ(Show(taken), expected != nullptr ? expected : "none");
            if (exiftool && expected != nullptr) {
                // A path exiftool gave no date for yields an empty string here, which fails the
                // comparison.
                EXPECT_EQ(independent[folder / fixture->name], expected);
            }
        }
    }
    ::close(folderFd);
}

TEST(DateTakenTest, KeepsTheOffsetWrittenBesideTheDate) {
    const TempDir folder;
    MakePhoto(folder / "a.jpg", PhotoFormat::Jpeg, {"2011:03:14 09:05:07", "-05:30", {}, {}, {}});
    MakePhoto(folder / "b.jpg", PhotoFormat::Jpeg, {"2011:03:14 09:05:07", {}, {}, {}, {}});
    const int folderFd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    EXPECT_EQ(ReadDateTakenAt(folderFd, "a.jpg")->utcOffsetMinutes, -330);
    // Without a written offset the result must stay empty; 0 would claim that the photo was taken
    // at UTC.
    EXPECT_EQ(ReadDateTakenAt(folderFd, "b.jpg")->utcOffsetMinutes, std::nullopt);
    ::close(folderFd);
}

// HEIC, AVIF and CR3 files are ISO media files, which the image library
// reads only when told to at start-up; no fixture of them can be written
// here, so this shows that the switch is on.
TEST(DateTakenTest, TheImageLibraryIsReadyForHeicAvifAndCr3) {
    // The first four bytes are the box size, 0x18 = 24, which is also the length passed here
    // because of the zero bytes. The literal is split after \x18 since the "f" of "ftyp" is a hex
    // digit and would be read as part of the escape.
    const std::string header = std::string(
                                   "\0\0\0\x18"
                                   "ftypheic\0\0\0\0mif1heic",
                                   24) +
                               std::string(100, '\0');
    const TempDir folder;
    testing::WriteFile(folder / "a.heic", header);
    const int fd = ::open((folder / "a.heic").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(ReadDateTaken(fd).has_value());  // no metadata in it
    ::close(fd);
    // Without the switch the library takes it for a QuickTime video.
    EXPECT_EQ(Exiv2::ImageFactory::getType(reinterpret_cast<const Exiv2::byte*>(header.data()),
                                           static_cast<long>(header.size())),
              Exiv2::ImageType::bmff);
}

TEST(DateTakenTest, ReadsNoDateThroughALinkOrFromWhatIsNoPhoto) {
    const TempDir folder;
    MakePhoto(folder / "real.jpg", PhotoFormat::Jpeg, {"2011:03:14 09:05:07", {}, {}, {}, {}});
    // The link leads to a photo with a good date, so finding none shows that the link was not
    // followed.
    ASSERT_EQ(::symlink("real.jpg", (folder / "link.jpg").c_str()), 0);
    testing::WriteFile(folder / "empty.jpg");
    testing::WriteFile(folder / "text.jpg", "not a photo at all");
    testing::MakeFolders(folder / "folder.jpg");
    // A plain open of a pipe for reading waits until someone writes to it, so a reader that didn't
    // guard against this would hang the test here.
    ASSERT_EQ(::mkfifo((folder / "pipe.mp4").c_str(), 0600), 0);
    const int folderFd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    // Shows that the folder and the reader work, so the empty results below come from the files
    // themselves.
    EXPECT_TRUE(ReadDateTakenAt(folderFd, "real.jpg").has_value());
    for (const char* name :
         {"link.jpg", "empty.jpg", "text.jpg", "folder.jpg", "pipe.mp4", "missing.jpg"}) {
        EXPECT_EQ(Show(ReadDateTakenAt(folderFd, name)), "none") << name;
    }
    ::close(folderFd);
}

}  // namespace
}  // namespace norvane
