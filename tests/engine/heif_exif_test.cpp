// HEIC and AVIF pictures whose Exif was added by another tool after they
// were made: the date taken is found through the item boxes, as exiftool
// finds it; item data inside the meta box is found too; and a damaged item
// location gives no date rather than a wrong one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/metadata/date_taken.h"
#include "engine/metadata/heif_exif.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::FindProgram;
using testing::IsoMediaBox;
using testing::IsoMediaFullBox;
using testing::ReadFile;
using testing::RunForOutput;
using testing::TempDir;
using testing::WriteFile;

// A file that cannot be opened and a file without a date both give an empty result. The result is
// kept in a local so that the descriptor is closed before returning.
std::optional<TakenDate> DateOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<TakenDate> taken = ReadDateTaken(fd);
    ::close(fd);
    return taken;
}

// Uses exiftool's own date layout, so the text can be compared directly with the tool's output.
// With a four-digit year it is 19 characters long.
std::string ClockText(const CalendarTime& clock) {
    char text[32];
    std::snprintf(text, sizeof text, "%04lld:%02d:%02d %02d:%02d:%02d",
                  static_cast<long long>(clock.year), clock.month, clock.day, clock.hour,
                  clock.minute, clock.second);
    return text;
}

struct ToolFixture {
    const char* name;
    std::vector<std::string> tags;  // as exiftool writes them
    std::string expectedDate;       // what both readers give
    std::string expectedModel;
};

TEST(HeifExifTest, ExifAddedByAnotherToolIsReadAsExiftoolReadsIt) {
    const std::optional<std::string> encoder = FindProgram("heif-enc");
    const std::optional<std::string> exiftool = FindProgram("exiftool");
    const std::optional<std::string> ffmpeg = FindProgram("ffmpeg");
    // Each program has its step: ffmpeg draws the source, heif-enc encodes it and exiftool adds
    // the tags. If one is not installed the test is skipped, not failed.
    if (!encoder || !exiftool || !ffmpeg) {
        GTEST_SKIP() << "heif-enc (libheif-examples), exiftool (libimage-exiftool-perl) and "
                        "ffmpeg are needed to make the pictures";
    }
    const TempDir folder;
    const std::string source = folder / "source.png";
    ASSERT_TRUE(RunForOutput(*ffmpeg, {"-loglevel", "error", "-f", "lavfi", "-i",
                                       "color=c=blue:s=64x64", "-frames:v", "1", source}));
    // The first row has an offset tag that must not shift the clock: 01:30:05 stays 01:30:05. The
    // second has only CreateDate, which then serves as the date taken. The third has a model with
    // trailing spaces, which are dropped. The name's ending is the only thing in the encoder's
    // arguments that differs between HEIC and AVIF.
    const std::vector<ToolFixture> fixtures{
        {"original.heic",
         {"-DateTimeOriginal=2019:03:31 01:30:05", "-OffsetTimeOriginal=+01:00", "-Model=Pixel 3"},
         "2019:03:31 01:30:05",
         "Pixel 3"},
        {"digitized.heic", {"-CreateDate=2018:12:31 23:59:59"}, "2018:12:31 23:59:59", ""},
        {"original.avif",
         {"-DateTimeOriginal=2011:03:14 09:05:07", "-Model=Canon EOS 5D  "},
         "2011:03:14 09:05:07",
         "Canon EOS 5D"},
    };
    for (const ToolFixture& fixture : fixtures) {
        const std::string path = folder / fixture.name;
        ASSERT_TRUE(RunForOutput(*encoder, {"-q", "30", "-o", path, source})) << fixture.name;
        // Without -overwrite_original, exiftool would leave a backup copy beside each picture.
        std::vector<std::string> args{"-q", "-overwrite_original"};
        args.insert(args.end(), fixture.tags.begin(), fixture.tags.end());
        args.push_back(path);
        ASSERT_TRUE(RunForOutput(*exiftool, args)) << fixture.name;
        // Asks exiftool first, so a wrong expectation stops the test before the reader is judged.
        // The -s3 option prints bare values, and the first 19 characters are the first date found.
        const std::optional<std::string> independent =
            RunForOutput(*exiftool, {"-s3", "-EXIF:DateTimeOriginal", "-EXIF:CreateDate", path});
        ASSERT_TRUE(independent.has_value());
        ASSERT_EQ(independent->substr(0, 19), fixture.expectedDate) << fixture.name;

        const std::optional<TakenDate> taken = DateOf(path);
        ASSERT_TRUE(taken.has_value()) << fixture.name;
        EXPECT_EQ(ClockText(taken->clock), fixture.expectedDate) << fixture.name;
        EXPECT_EQ(taken->cameraModel, fixture.expectedModel) << fixture.name;
    }
}

// Writes the highest byte first, so (0x7FFF, 4) gives 00 00 7F FF. Bits above the width are
// dropped, and the width must not exceed 8, as the shift would pass the 64 bits of the value.
std::string BigEndian(std::uint64_t value, int width) {
    std::string bytes;
    for (int i = width - 1; i >= 0; --i) {
        bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    }
    return bytes;
}

std::string ExifItemBytes(const std::string& tiff) {
    // The leading number is how many bytes to skip after it to reach the TIFF data, here the 6 of
    // the Exif marker. The explicit length keeps the marker's two zero bytes, which a plain C
    // string would lose.
    return BigEndian(6, 4) + std::string("Exif\0\0", 6) + tiff;
}

// A picture whose only item, 7, is its Exif, placed by `locationBox` in
// `idat` (item data in the meta box; none when empty) or in `mdat`, after
// the meta box.
std::string PictureWith(const std::string& locationBox, const std::string& idat,
                        const std::string& mdat) {
    const std::string fileType = IsoMediaBox("ftyp", std::string("heic\0\0\0\0mif1heic", 16));
    // One entry: item id 7, two zero bytes, the type Exif and an empty name ended by its zero
    // byte. The id has to match the one LocationBox writes, or the item would have no location.
    const std::string items = IsoMediaFullBox(
        "iinf", BigEndian(1, 2) +
                    IsoMediaFullBox("infe", BigEndian(7, 2) + BigEndian(0, 2) + "Exif" + '\0', 2));
    const std::string meta = IsoMediaFullBox(
        "meta", items + locationBox + (idat.empty() ? std::string() : IsoMediaBox("idat", idat)));
    // Stays the last box, so its content is the tail of the file; the two-extent case computes its
    // offset from that.
    return fileType + meta + IsoMediaBox("mdat", mdat);
}

// iloc version 1: offsets, lengths and base offsets of `width` bytes, item 7
// stored by `method` at `base` + the extents.
std::string LocationBox(int method, std::uint64_t base,
                        const std::vector<std::pair<std::uint64_t, std::uint64_t>>& extents,
                        int width = 4) {
    std::string content;
    // Each half byte gives the size of a field: offset and length here, then base offset and, as
    // 0, extent index. Width 4 gives 0x44 and 0x40, width 8 gives 0x88 and 0x80. As the index size
    // is 0, no index is written before the extents.
    content += static_cast<char>(width << 4 | width);
    content += static_cast<char>(width << 4);
    // In order: item count, item id, construction method, data reference index, base offset and
    // extent count.
    content += BigEndian(1, 2) + BigEndian(7, 2) +
               BigEndian(static_cast<std::uint64_t>(method), 2) + BigEndian(0, 2) +
               BigEndian(base, width) + BigEndian(extents.size(), 2);
    for (const auto& [offset, length] : extents) {
        content += BigEndian(offset, width) + BigEndian(length, width);
    }
    return IsoMediaFullBox("iloc", content, 1);
}

// Exif data is laid out as a TIFF file, so a whole small TIFF with only a date set can serve as
// the item's content.
std::string ExifTiff(const TempDir& folder) {
    testing::MakePhoto(folder / "exif.tif", testing::PhotoFormat::Tiff,
                       {"2011:03:14 09:05:07", {}, {}, {}, {}});
    return ReadFile(folder / "exif.tif");
}

TEST(HeifExifTest, ItemDataInTheMetaBoxAndSplitExtentsAreRead) {
    const TempDir folder;
    const std::string item = ExifItemBytes(ExifTiff(folder));
    const std::size_t half = item.size() / 2;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // In the meta box's item data, after a few bytes of something else.
    const std::string inItemData =
        PictureWith(LocationBox(1, 3, {{2, item.size()}}), "abcde" + item, std::string(4, '\0'));
    // In mdat, in two extents.
    const auto inTwoPieces = [&](std::uint64_t mdatContent) {
        return PictureWith(LocationBox(0, mdatContent, {{0, half}, {half, item.size() - half}}), {},
                           item);
    };
    // Offsets for method 0 count from the start of the file, so they depend on the size of the
    // boxes before mdat. The fields have a fixed width, so a trial picture with base 0 has the
    // same layout and its size gives the true position.
    const std::size_t mdatContent = inTwoPieces(0).size() - item.size();
    for (const Case& c :
         {Case{"item data", inItemData}, Case{"two extents", inTwoPieces(mdatContent)},
          Case{"64-bit fields",
               PictureWith(LocationBox(1, 0, {{5, item.size()}}, 8), "abcde" + item, {})}}) {
        WriteFile(folder / "crafted.heic", c.bytes);
        const std::optional<TakenDate> taken = DateOf(folder / "crafted.heic");
        ASSERT_TRUE(taken.has_value()) << c.name;
        EXPECT_EQ(taken->clock, (CalendarTime{2011, 3, 14, 9, 5, 7})) << c.name;
    }
}

TEST(HeifExifTest, DamagedItemLocationsGiveNoPlace) {
    const TempDir folder;
    const std::string item = ExifItemBytes(ExifTiff(folder));
    const std::uint64_t length = item.size();
    // Twice this value wraps to 2^64 - 32, and adding the item's length wraps again to length -
    // 32, an end that seems to lie inside the file. The sums must therefore be checked for
    // overflow before they are compared with a size.
    constexpr std::uint64_t kHuge = 0xFFFFFFFFFFFFFFF0ULL;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The first row ends 4 bytes past the item data. The cut-off box keeps 20 of its 36 bytes, up
    // to the method field, while its size still says 36, so its remaining fields would be taken
    // from the box that follows. The last row claims 32767 bytes but has 12.
    const std::vector<Case> cases{
        {"past the item data", PictureWith(LocationBox(1, 0, {{4, length}}), item, {})},
        {"length 0", PictureWith(LocationBox(1, 0, {{0, 0}}), item, {})},
        {"offsets that wrap around",
         PictureWith(LocationBox(0, kHuge, {{kHuge, length}}, 8), {}, item)},
        {"too long", PictureWith(LocationBox(0, 0, {{0, kLargestHeifExif + 1}}), {}, item)},
        {"through another item", PictureWith(LocationBox(2, 0, {{0, length}}), {}, item)},
        {"cut off location", PictureWith(LocationBox(1, 0, {{0, length}}).substr(0, 20), item, {})},
        {"location wider than meta",
         PictureWith(BigEndian(0x7FFF, 4) + "iloc" + BigEndian(0x01000000, 4), item, {})},
    };
    for (const Case& c : cases) {
        WriteFile(folder / "damaged.heic", c.bytes);
        const std::string bytes = ReadFile(folder / "damaged.heic");
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        // Checks the finder on bytes in memory and then the whole reader on the file, so a damaged
        // location may not yield a date by another route either.
        EXPECT_FALSE(FindHeifExifItem(data, bytes.size()).has_value()) << c.name;
        EXPECT_FALSE(DateOf(folder / "damaged.heic").has_value()) << c.name;
    }
    // Extents past the end of the file are found but not read.
    WriteFile(folder / "short.heic", PictureWith(LocationBox(0, 1 << 20, {{0, length}}), {}, item));
    const std::string bytes = ReadFile(folder / "short.heic");
    const auto place =
        FindHeifExifItem(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    ASSERT_TRUE(place.has_value());
    // The base offset is already added: the extent is given as a position in the file, 1048576,
    // with its length unchanged.
    EXPECT_EQ(*place, (std::vector<ItemExtent>{{1 << 20, length}}));
    EXPECT_FALSE(DateOf(folder / "short.heic").has_value());
}

}  // namespace
}  // namespace norvane
