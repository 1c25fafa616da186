// Damaged and hostile photos and videos: thousands of random mutations and
// truncations of real fixtures, and files crafted to nest boxes deeper than
// a reader can follow, are read without a crash or a hang, and a run over
// them places every file (by its last write where no date is left).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "engine/metadata/date_taken.h"
#include "engine/sort/sort_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A fixed seed gives the same random numbers on each run, so a mutation number printed by a
// failure can be found again.
constexpr std::uint64_t kSeed = 20111314;

struct Base {
    std::string name;  // the extension says what it is
    std::string bytes;
};

// A HEIC made by heif-enc whose Exif exiftool added afterwards, as an item
// of its own that only the item boxes lead to. False without the tools.
bool MakeToolWrittenHeic(const std::string& path) {
    const std::optional<std::string> encoder = testing::FindProgram("heif-enc");
    const std::optional<std::string> exiftool = testing::FindProgram("exiftool");
    const std::optional<std::string> ffmpeg = testing::FindProgram("ffmpeg");
    if (!encoder || !exiftool || !ffmpeg) {
        return false;
    }
    const std::string source = path + ".png";
    return testing::RunForOutput(*ffmpeg, {"-loglevel", "error", "-f", "lavfi", "-i",
                                           "color=c=red:s=64x64", "-frames:v", "1", source}) &&
           testing::RunForOutput(*encoder, {"-q", "30", "-o", path, source}) &&
           testing::RunForOutput(
               *exiftool, {"-q", "-overwrite_original", "-DateTimeOriginal=2011:03:14 09:05:07",
                           "-Model=Pixel 3", path});
}

std::vector<Base> MakeBases(const TempDir& folder) {
    std::vector<Base> bases;
    testing::MakePhoto(
        folder / "base.jpg", testing::PhotoFormat::Jpeg,
        {"2011:03:14 09:05:07", "+01:00", "2011:03:14 09:05:08", "2011-03-14T09:05:07+01:00", {}});
    bases.push_back({"photo.jpg", ReadFile(folder / "base.jpg")});
    testing::MakeIsoMediaPhoto(folder / "base.heic", testing::IsoMediaPhoto::Heic,
                               {"2011:03:14 09:05:07", "+01:00", {}, {}, {}});
    bases.push_back({"photo.heic", ReadFile(folder / "base.heic")});
    if (MakeToolWrittenHeic(folder / "tool.heic")) {
        bases.push_back({"tool.heic", ReadFile(folder / "tool.heic")});
    } else {
        std::printf("heif-enc, exiftool or ffmpeg is not installed: no HEIC of theirs mutated\n");
    }
    if (testing::MakeVideo(folder / "base.mp4", {"2011-03-14T08:05:07Z", {}}) &&
        testing::MakeVideo(folder / "base.mov",
                           {"2011-03-14T08:05:07Z", "2011-03-14T09:05:07+0100"})) {
        bases.push_back({"video.mp4", ReadFile(folder / "base.mp4")});
        bases.push_back({"video.mov", ReadFile(folder / "base.mov")});
    } else {
        std::printf("ffmpeg is not installed: only the JPEG is mutated\n");
    }
    // A TIFF, as most raws are (last: the others keep their mutations).
    testing::MakePhoto(folder / "base.tif", testing::PhotoFormat::Tiff,
                       {"2011:03:14 09:05:07", "+01:00", "2011:03:14 09:05:08", {}, {}});
    bases.push_back({"photo.tif", ReadFile(folder / "base.tif")});
    return bases;
}

// One random change: a truncation, flipped bytes, a length field set to an
// extreme, a slice repeated or cut out; sometimes several.
std::string Mutate(const std::string& original, std::mt19937_64& random) {
    std::string bytes = original;
    // Gives a number from 0 to below - 1, and 0 for an empty range, where the modulo would divide
    // by zero.
    const auto pick = [&random](std::size_t below) {
        return below == 0 ? 0 : static_cast<std::size_t>(random() % below);
    };
    const int changes = 1 + static_cast<int>(pick(3));
    // One to three changes are made. A truncation can leave nothing, and the loop then ends early
    // because the byte flips need at least one byte to index.
    for (int change = 0; change < changes && !bytes.empty(); ++change) {
        switch (pick(5)) {
            case 0:
                // The new size is below the old one, so this shortens the file each time, down to
                // nothing at the extreme.
                bytes.resize(pick(bytes.size()));
                break;
            case 1:
                for (std::size_t i = 0, n = 1 + pick(16); i < n; ++i) {
                    // XOR with 1 to 255 changes the byte on each step; XOR with 0 would leave it
                    // as it was.
                    bytes[pick(bytes.size())] ^= static_cast<char>(1 + pick(255));
                }
                break;
            case 2: {
                static const std::uint32_t kExtremes[] = {
                    0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 8};
                const std::uint32_t value = kExtremes[pick(std::size(kExtremes))];
                // With more than four bytes all four written bytes fit. A shorter text starts at
                // 0, and the loop bound cuts the write: two bytes take only the upper half of the
                // value.
                const std::size_t at = pick(bytes.size() > 4 ? bytes.size() - 4 : 0);
                for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i) {
                    // The highest byte goes first, the order JPEG and MP4 use for their lengths.
                    // The value 8 becomes 00 00 00 08. The shift binds tighter than the mask, so
                    // each byte is shifted down and then cut out.
                    bytes[at + i] = static_cast<char>(value >> (8 * (3 - i)) & 0xFF);
                }
                break;
            }
            case 3: {
                const std::size_t at = pick(bytes.size());
                // substr makes its own copy first, so inserting into the same string does not
                // disturb the slice. Near the end the slice is shorter than asked for.
                bytes.insert(at, bytes.substr(at, pick(512)));
                break;
            }
            default:
                bytes.erase(pick(bytes.size()), pick(256));
                break;
        }
    }
    return bytes;
}

// An item location box of version 0 for item 1: one extent at `base` +
// `offset`, `length` bytes long.
std::string ExifLocation(std::uint32_t base, std::uint32_t offset, std::uint32_t length) {
    std::string content("\x44\x40\x00\x01\x00\x01\x00\x00", 8);
    const auto append = [&content](std::uint32_t value) {
        for (int i = 3; i >= 0; --i) {
            content += static_cast<char>(value >> (8 * i) & 0xFF);
        }
    };
    append(base);
    content += std::string("\x00\x01", 2);
    append(offset);
    append(length);
    return testing::IsoMediaFullBox("iloc", content);
}

// Files made to take a reader that calls itself per box too deep: tens of
// thousands of boxes nested in the boxes a photo reader descends into; and
// item boxes that lead a reader in circles or past the end.
std::vector<Base> MakeCraftedFiles() {
    using testing::BoxKind;
    const std::string heic = testing::IsoMediaBox("ftyp", std::string("heic\0\0\0\0mif1heic", 16));
    const std::string avif = testing::IsoMediaBox("ftyp", std::string("avif\0\0\0\0mif1avif", 16));
    constexpr int kLevels = 40000;
    const auto inMeta = [](const std::string& boxes) {
        return testing::IsoMediaFullBox("meta", boxes);
    };
    const std::string exifItem = testing::IsoMediaFullBox(
        "iinf", std::string("\0\1", 2) +
                    testing::IsoMediaFullBox("infe", std::string("\0\1\0\0Exif\0", 9), 2));
    return {
        {"meta.heic", heic + testing::NestedIsoMediaBoxes("meta", kLevels, BoxKind::Full)},
        {"iinf.heic",
         heic + inMeta(testing::NestedIsoMediaBoxes("iinf", kLevels, BoxKind::ItemList))},
        {"iprp.heic", heic + inMeta(testing::NestedIsoMediaBoxes("iprp", kLevels, BoxKind::Plain))},
        {"ipco.avif", avif + inMeta(testing::NestedIsoMediaBoxes("ipco", kLevels, BoxKind::Plain))},
        {"moov.heic", heic + inMeta(testing::NestedIsoMediaBoxes("moov", kLevels, BoxKind::Plain))},
        // Fewer levels: a reader that got through would take seconds.
        {"small.heic", heic + inMeta(testing::NestedIsoMediaBoxes("iprp", 4000, BoxKind::Plain))},
        // An Exif item whose location leads back into the boxes that name it,
        // one whose location claims more items than it holds, and one whose
        // media data claims more than the file has.
        {"looping.heic",
         heic +
             inMeta(exifItem + ExifLocation(0, static_cast<std::uint32_t>(heic.size()) + 12, 64))},
        {"counted.heic", heic + inMeta(exifItem + testing::IsoMediaFullBox(
                                                      "iloc", std::string("\x44\x00\xFF\xFF", 4)))},
        {"past-end.heic", heic + inMeta(exifItem + ExifLocation(0, 0, 64)) +
                              std::string("\x7F\xFF\xFF\xFFmdat", 8) + std::string(64, '\0')},
    };
}

// Checks the range of each field, not whether the day exists: 31 February passes. A second of 60
// does not, so the reader has to bring a leap second down to 59.
bool IsCalendarTime(const CalendarTime& clock) {
    return clock.month >= 1 && clock.month <= 12 && clock.day >= 1 && clock.day <= 31 &&
           clock.hour >= 0 && clock.hour <= 23 && clock.minute >= 0 && clock.minute <= 59 &&
           clock.second >= 0 && clock.second <= 59;
}

TEST(DateTakenFuzzTest, MutatedPhotosAndVideosAreReadWithoutHarm) {
    const TempDir folder;
    const std::vector<Base> bases = MakeBases(folder);
    const int folderFd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    std::mt19937_64 random(kSeed);
    constexpr int kMutationsEach = 1500;
    int dated = 0;
    std::chrono::duration<double> slowest{};
    for (const Base& base : bases) {
        for (int i = 0; i < kMutationsEach; ++i) {
            // A new name each time: truncating a file with data can make the
            // file system write it out at once.
            const std::string name = std::to_string(i) + "-" + base.name;
            WriteFile(folder / name, Mutate(base.bytes, random));
            const auto start = std::chrono::steady_clock::now();
            const std::optional<TakenDate> taken = ReadDateTakenAt(folderFd, name.c_str());
            // The slowest read is only printed at the end, with no limit set on it.
            slowest = std::max(
                slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start));
            ::unlinkat(folderFd, name.c_str(), 0);
            // A mutation may well destroy the date, so no date is a valid result. When there is
            // one, it has to be a usable clock time.
            if (taken) {
                ++dated;
                ASSERT_TRUE(IsCalendarTime(taken->clock)) << base.name << " mutation " << i;
            }
        }
    }
    ::close(folderFd);
    std::printf("%zu mutations, %d still dated, slowest read %.3f s (seed %llu)\n",
                bases.size() * kMutationsEach, dated, slowest.count(),
                static_cast<unsigned long long>(kSeed));
}

TEST(DateTakenFuzzTest, CraftedNestingHasNoDateAndRealIsoMediaPhotosKeepTheirs) {
    const TempDir folder;
    for (const Base& crafted : MakeCraftedFiles()) {
        WriteFile(folder / crafted.name, crafted.bytes);
    }
    for (const auto kind : {testing::IsoMediaPhoto::Heic, testing::IsoMediaPhoto::Avif}) {
        testing::MakeIsoMediaPhoto(
            folder / (kind == testing::IsoMediaPhoto::Heic ? "real.heic" : "real.avif"), kind,
            {"2011:03:14 09:05:07", "+01:00", {}, {}, {}});
    }
    const int folderFd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    for (const Base& crafted : MakeCraftedFiles()) {
        EXPECT_FALSE(ReadDateTakenAt(folderFd, crafted.name.c_str()).has_value()) << crafted.name;
    }
    for (const char* name : {"real.heic", "real.avif"}) {
        const std::optional<TakenDate> taken = ReadDateTakenAt(folderFd, name);
        ASSERT_TRUE(taken.has_value()) << name;
        EXPECT_EQ(taken->clock, (CalendarTime{2011, 3, 14, 9, 5, 7})) << name;
        EXPECT_EQ(taken->utcOffsetMinutes, 60) << name;
    }
    ::close(folderFd);
}

TEST(DateTakenFuzzTest, ARunOverMutatedFilesPlacesEveryOne) {
    const TempDir folder;
    const std::vector<Base> bases = MakeBases(folder);
    const std::string root = folder / "Photos";
    std::mt19937_64 random(kSeed + 1);
    constexpr int kFilesEach = 100;
    const std::int64_t modified = testing::LocalSeconds(2005, 6, 7);
    for (const Base& base : bases) {
        for (int i = 0; i < kFilesEach; ++i) {
            const std::string path = root + "/" + std::to_string(i) + "-" + base.name;
            WriteFile(path, Mutate(base.bytes, random));
            testing::SetTimes(path, modified);
        }
    }
    const std::vector<Base> crafted = MakeCraftedFiles();
    for (const Base& file : crafted) {
        WriteFile(root + "/" + file.name, file.bytes);
        testing::SetTimes(root + "/" + file.name, modified);
    }
    SortSettings settings;
    settings.inputPath = root;
    settings.timeStampKind = TimeStampKind::DateTaken;
    settings.depth = FolderDepth::Year;
    RunOptions options;
    options.makeBackup = false;
    options.logPath = folder / "log.txt";
    options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    testing::ScriptedAsker asker;

    const RunReport report = RunSort(settings, asker, options);

    const std::uint64_t files = bases.size() * kFilesEach + crafted.size();
    EXPECT_EQ(report.ending, RunEnding::Completed);
    EXPECT_EQ(report.placed, files);
    EXPECT_EQ(report.failed + report.skipped, 0u);
    EXPECT_EQ(report.byDateTaken + report.byModifiedTime, files);
    EXPECT_GT(report.byModifiedTime, 0u);
    for (const std::string& entry : testing::ListTree(root)) {
        EXPECT_NE(entry.find('/'), std::string::npos) << entry << " was left unsorted";
    }
}

}  // namespace
}  // namespace norvane
