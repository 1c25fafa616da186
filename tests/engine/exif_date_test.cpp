// The Exif reader of our own takes the date from the one tag chain it knows
// and leaves everything out of the ordinary to the image library, so a photo
// never gets another date than the library would give it.

#include "engine/metadata/exif_date.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norvane {
namespace {

using Result = JpegExifDate::Result;
using Bytes = std::vector<unsigned char>;

// Builds TIFF blocks and JPEG headers in memory, byte by byte, and compares what the two readers
// make of them with the expected result and date. A block is laid out from a list of tags in
// either byte order, with optional damage to its pointer or entry count, and goes to the TIFF
// reader as it is or, wrapped in segments, to the JPEG reader. The last test feeds the JPEG reader
// each shorter beginning of one good header.
struct Tag {
    std::uint16_t tag;
    std::uint16_t type;
    std::string text;  // written with its NUL
};

// Overwrites two bytes in place, so the caller must have sized `out` beforehand. 0x8769 becomes 87
// 69 when `big`, else 69 87.
void Put16(Bytes& out, std::size_t at, std::uint32_t value, bool big) {
    out[at] = static_cast<unsigned char>(big ? value >> 8 : value);
    out[at + 1] = static_cast<unsigned char>(big ? value : value >> 8);
}

void Put32(Bytes& out, std::size_t at, std::uint32_t value, bool big) {
    for (int i = 0; i < 4; ++i) {
        // The shifts run 24, 16, 8, 0 for big-endian and 0, 8, 16, 24 for little-endian.
        out[at + static_cast<std::size_t>(i)] =
            static_cast<unsigned char>(value >> (big ? 24 - 8 * i : 8 * i));
    }
}

// A TIFF block: IFD0 with the Exif IFD pointer (unless `exifPointer` is
// false), then the Exif IFD with `tags`, their texts after it.
Bytes TiffBlock(const std::vector<Tag>& tags, bool big, bool exifPointer = true,
                std::uint32_t pointerPastEnd = 0, std::uint16_t claimedEntries = 0,
                const std::string& model = {}, std::uint16_t modelType = 2) {
    // The eight header bytes are the order mark, the magic number 42 and the offset of IFD0. Zero
    // for `pointerPastEnd` or `claimedEntries` means the true value is written; anything else
    // replaces it and leaves the layout as it was.
    Bytes out(8, 0);
    out[0] = out[1] = big ? 'M' : 'I';
    Put16(out, 2, 42, big);
    Put32(out, 4, 8, big);
    const std::size_t ifd0 = 8;
    const std::size_t ifd0Entries = (model.empty() ? 0u : 1u) + (exifPointer ? 1u : 0u);
    // An IFD is a two-byte count, twelve bytes per entry and a four-byte link to the next IFD,
    // left zero to end the chain. With the Exif pointer alone this makes 8 + 2 + 12 + 4 = 26,
    // which is where the Exif IFD starts.
    out.resize(ifd0 + 2 + 12 * ifd0Entries + 4, 0);
    Put16(out, ifd0, static_cast<std::uint32_t>(ifd0Entries), big);
    const std::size_t exifIfd = out.size();
    std::size_t entry0 = ifd0 + 2;
    std::size_t modelOffsetAt = 0;
    if (!model.empty()) {
        // The model goes before the pointer because TIFF wants entries in ascending tag order. Its
        // text is appended last of all, so the place of its offset is kept and filled in at the
        // end.
        Put16(out, entry0, 0x0110, big);
        Put16(out, entry0 + 2, modelType, big);
        Put32(out, entry0 + 4, static_cast<std::uint32_t>(model.size() + 1), big);
        modelOffsetAt = entry0 + 8;
        entry0 += 12;
    }
    // Without the pointer the Exif IFD is still written below, but nothing leads to it.
    if (exifPointer) {
        Put16(out, entry0, 0x8769, big);
        Put16(out, entry0 + 2, 4, big);
        Put32(out, entry0 + 4, 1, big);
        Put32(out, entry0 + 8,
              pointerPastEnd != 0 ? pointerPastEnd : static_cast<std::uint32_t>(exifIfd), big);
    }
    // All entries get their room before any text is appended, so the texts start right behind the
    // IFD: at 26 + 2 + 12 + 4 = 44 for a single tag.
    out.resize(exifIfd + 2 + 12 * tags.size() + 4, 0);
    Put16(out, exifIfd,
          claimedEntries != 0 ? claimedEntries : static_cast<std::uint32_t>(tags.size()), big);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const std::size_t entry = exifIfd + 2 + 12 * i;
        // The count of a text includes its NUL, so a date of 19 characters is written as 20.
        const std::string value = tags[i].text + '\0';
        Put16(out, entry, tags[i].tag, big);
        Put16(out, entry + 2, tags[i].type, big);
        Put32(out, entry + 4, static_cast<std::uint32_t>(value.size()), big);
        // The current end of the block is where the text is about to land, so the offset must be
        // taken before the insert.
        Put32(out, entry + 8, static_cast<std::uint32_t>(out.size()), big);
        out.insert(out.end(), value.begin(), value.end());
    }
    if (!model.empty()) {
        Put32(out, modelOffsetAt, static_cast<std::uint32_t>(out.size()), big);
        out.insert(out.end(), model.begin(), model.end());
        out.push_back(0);
    }
    return out;
}

void Segment(Bytes& jpeg, unsigned char marker, const std::string& signature, const Bytes& body) {
    // The length counts its own two bytes but not the marker: a 64-byte block behind the six-byte
    // Exif signature gives 72. It has to fit in 16 bits, as the higher ones are cut off.
    const std::size_t length = 2 + signature.size() + body.size();
    jpeg.insert(jpeg.end(), {0xFF, marker, static_cast<unsigned char>(length >> 8),
                             static_cast<unsigned char>(length)});
    jpeg.insert(jpeg.end(), signature.begin(), signature.end());
    jpeg.insert(jpeg.end(), body.begin(), body.end());
}

// A JPEG header: start of image, an Exif APP1 for each block, an XMP APP1
// when asked, then the start of the image data.
Bytes Jpeg(const std::vector<Bytes>& exifBlocks, bool xmp = false) {
    Bytes jpeg{0xFF, 0xD8};
    // The explicit size keeps the NUL inside the signature; built from the literal alone, the
    // string would end before it. The same holds for the signatures below.
    Segment(jpeg, 0xE0, std::string("JFIF\0", 5), Bytes(9, 1));
    for (const Bytes& block : exifBlocks) {
        Segment(jpeg, 0xE1, std::string("Exif\0\0", 6), block);
    }
    if (xmp) {
        Segment(jpeg, 0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29),
                Bytes{'<', 'x', '/', '>'});
    }
    jpeg.insert(jpeg.end(), {0xFF, 0xDA});
    return jpeg;
}

constexpr std::uint16_t kAscii = 2;
constexpr std::uint16_t kUndefined = 7;

// The offset is in minutes, so "+09:00" is expected as 540; none means that the photo states no
// offset.
TakenDate Date(int year, int month, int day, int hour, int minute, int second,
               std::optional<int> offset = std::nullopt, std::string model = {}) {
    TakenDate taken{{year, month, day, hour, minute, second}, offset};
    taken.cameraModel = std::move(model);
    return taken;
}

// `taken` holds a date only where `result` is Found.
struct Case {
    const char* what;
    Bytes header;
    Result result;
    std::optional<TakenDate> taken;
};

TEST(JpegExifDateTest, ReadsTheDateChainAndLeavesTheRestToTheLibrary) {
    const Tag original{0x9003, kAscii, "2011:03:14 09:05:07"};
    const Tag offset{0x9011, kAscii, "+09:00"};
    const Tag digitized{0x9004, kAscii, "2012:07:04 06:00:00"};
    // NoDate is for a well-formed header that simply lacks a date. Damage, a second Exif block or
    // a wrongly typed text must give NotHandled, and so must XMP even when the Exif part has no
    // date. The model is expected without its trailing spaces, and a zero original date gives way
    // to the digitized one.
    const std::vector<Case> cases = {
        {"little-endian, with offset", Jpeg({TiffBlock({original, offset}, false)}), Result::Found,
         Date(2011, 3, 14, 9, 5, 7, 9 * 60)},
        {"big-endian", Jpeg({TiffBlock({original}, true)}), Result::Found,
         Date(2011, 3, 14, 9, 5, 7)},
        {"with the camera's model", Jpeg({TiffBlock({original}, false, true, 0, 0, "EOS 80D  ")}),
         Result::Found, Date(2011, 3, 14, 9, 5, 7, std::nullopt, "EOS 80D")},
        {"a model not written as text",
         Jpeg({TiffBlock({original}, false, true, 0, 0, "EOS", kUndefined)}), Result::NotHandled,
         std::nullopt},
        {"zero original, digitized after it",
         Jpeg({TiffBlock({{0x9003, kAscii, "0000:00:00 00:00:00"}, digitized}, false)}),
         Result::Found, Date(2012, 7, 4, 6, 0, 0)},
        {"Exif IFD without dates", Jpeg({TiffBlock({{0xA420, kAscii, "id"}}, false)}),
         Result::NoDate, std::nullopt},
        {"no Exif IFD", Jpeg({TiffBlock({}, false, false)}), Result::NoDate, std::nullopt},
        {"no Exif at all", Jpeg({}), Result::NoDate, std::nullopt},
        {"XMP only", Jpeg({}, true), Result::NotHandled, std::nullopt},
        {"Exif without a date, and XMP", Jpeg({TiffBlock({}, false, false)}, true),
         Result::NotHandled, std::nullopt},
        {"a date not written as text",
         Jpeg({TiffBlock({{0x9003, kUndefined, "2011:03:14 09:05:07"}}, false)}),
         Result::NotHandled, std::nullopt},
        {"Exif IFD past the end", Jpeg({TiffBlock({original}, false, true, 60000)}),
         Result::NotHandled, std::nullopt},
        {"more entries than the block holds", Jpeg({TiffBlock({original}, false, true, 0, 900)}),
         Result::NotHandled, std::nullopt},
        {"two Exif blocks", Jpeg({TiffBlock({original}, false), TiffBlock({digitized}, false)}),
         Result::NotHandled, std::nullopt},
        {"not a TIFF header", Jpeg({Bytes{'X', 'X', 0, 42, 8, 0, 0, 0}}), Result::NotHandled,
         std::nullopt},
    };
    for (const Case& test : cases) {
        const JpegExifDate read = ReadJpegExifDate(test.header.data(), test.header.size());
        EXPECT_EQ(read.result, test.result) << test.what;
        // Compared for each result, so a date left behind by a reader that gave up also fails.
        EXPECT_EQ(read.taken, test.taken) << test.what;
    }
}

// A TIFF file holds the same structure from its first byte, its offsets
// counted from there.
TEST(JpegExifDateTest, ATiffIsReadByTheSameChain) {
    const Tag original{0x9003, kAscii, "2011:03:14 09:05:07"};
    // The chain behind the header stays whole, so only the changed magic number can cause the
    // refusal.
    Bytes orf = TiffBlock({original}, false);
    orf[2] = 'R';  // Olympus' raw: another magic number, left to the library
    orf[3] = 'O';
    // This block is 64 bytes long with its date text at 44 to 63. The case that drops the last
    // eight bytes therefore keeps the whole IFD and cuts into the text it points to.
    const Bytes whole = TiffBlock({original}, true);
    const std::vector<Case> cases = {
        {"with a date", whole, Result::Found, Date(2011, 3, 14, 9, 5, 7)},
        {"no Exif IFD", TiffBlock({}, false, false), Result::NoDate, std::nullopt},
        {"another raw's header", orf, Result::NotHandled, std::nullopt},
        {"the chain past what was read", Bytes(whole.begin(), whole.end() - 8), Result::NotHandled,
         std::nullopt},
    };
    for (const Case& test : cases) {
        const JpegExifDate read = ReadTiffExifDate(test.header.data(), test.header.size());
        EXPECT_EQ(read.result, test.result) << test.what;
        EXPECT_EQ(read.taken, test.taken) << test.what;
    }
}

TEST(JpegExifDateTest, AHeaderCutAnywhereIsNeverReadPastItsEnd) {
    const Bytes whole = Jpeg(
        {TiffBlock({{0x9003, kAscii, "2011:03:14 09:05:07"}, {0x9011, kAscii, "+01:00"}}, true)});
    // Starts with an empty header and stops one byte short of the whole one.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        // A copy of just `size` bytes, so that the sanitizer sees a read past it.
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        const JpegExifDate read = ReadJpegExifDate(cut.data(), cut.size());
        // Giving up on a cut header is fine, but a date that is found must be complete. The
        // offset's text lies behind the date's, so a cut can spare the date and lose the offset;
        // reporting Found without the 60 minutes would fail here.
        if (read.result == Result::Found) {
            EXPECT_EQ(read.taken, Date(2011, 3, 14, 9, 5, 7, 60)) << size;
        }
    }
}

}  // namespace
}  // namespace norvane
