/*
 * Checks the structure check for HEIC-like files against a table of byte strings, each with the
 * verdict it should get. The helpers build every case from the same file type box plus a meta or
 * mdat box, so that a refusal comes from the part a case changes. Files that are merely cut short
 * pass; nesting, box counts and sizes that break the rules do not.
 */
#include "engine/metadata/iso_media_check.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/media_fixtures.h"

namespace norvane {
namespace {

using testing::IsoMediaBox;
using testing::IsoMediaFullBox;

// The length of 16 is given because the text holds zero bytes: without it the string would end
// after "heic".
const std::string kFileType = IsoMediaBox("ftyp", std::string("heic\0\0\0\0mif1heic", 16));

bool Safe(const std::string& bytes) {
    return IsSafeIsoMediaStructure(reinterpret_cast<const unsigned char*>(bytes.data()),
                                   bytes.size());
}

std::string Nested(const std::string& type, int levels,
                   testing::BoxKind kind = testing::BoxKind::Plain) {
    return kFileType + IsoMediaFullBox("meta", testing::NestedIsoMediaBoxes(type, levels, kind));
}

// Builds a correct box, then overwrites its first four bytes with the size, highest byte first: 64
// becomes 00 00 00 40. The content stays as it was, so the stated size and the real one can
// differ.
std::string WithSize(std::uint32_t size, const std::string& type, const std::string& content) {
    std::string box = IsoMediaBox(type, content);
    for (int i = 0; i < 4; ++i) {
        box[static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * (3 - i)) & 0xFF);
    }
    return box;
}

TEST(IsoMediaCheckTest, RealPhotosPassAndHostileStructuresDoNot) {
    const std::string photo = testing::IsoMediaPhotoBytes(testing::IsoMediaPhoto::Heic, "II*");
    std::string manyProperties;
    // These boxes alone reach the limit; the boxes around them take the count past it.
    for (std::size_t i = 0; i < kMostIsoMediaBoxes; ++i) {
        manyProperties += IsoMediaBox("free", "");
    }
    struct Case {
        const char* what;
        std::string bytes;
        bool safe;
    };
    // In the 64-bit case a size of 1 points to the eight bytes after the header: 0x14 is 20, for 8
    // of header, 8 of size and 4 of data.
    const Case cases[] = {
        {"a photo as phones write it", photo, true},
        {"the same photo cut off by the read", photo.substr(0, photo.size() - 9), true},
        {"cut off inside a box header", photo.substr(0, kFileType.size() + 5), true},
        // In meta, at the first level: the deepest box is as deep as allowed.
        {"nested as deep as allowed", Nested("ipco", kDeepestIsoMediaBox - 1), true},
        {"nested one level deeper", Nested("ipco", kDeepestIsoMediaBox), false},
        {"nested meta boxes", Nested("meta", 40000, testing::BoxKind::Full), false},
        {"nested item lists", Nested("iinf", 40000, testing::BoxKind::ItemList), false},
        {"nested property boxes", Nested("iprp", 40000), false},
        {"nested movie boxes", Nested("moov", 40000), false},
        {"too many boxes", kFileType + IsoMediaFullBox("meta", IsoMediaBox("ipco", manyProperties)),
         false},
        {"a box larger than the one holding it",
         kFileType + IsoMediaFullBox("meta", WithSize(64, "ipco", "") + IsoMediaBox("free", "")) +
             IsoMediaBox("mdat", ""),
         false},
        {"a size shorter than the header",
         kFileType + WithSize(4, "meta", "") + IsoMediaBox("mdat", ""), false},
        {"a size of 'to the end' inside a box",
         kFileType + IsoMediaFullBox("meta", WithSize(0, "ipco", "")) + IsoMediaBox("mdat", ""),
         false},
        {"a size of 'to the end' at the file's end", kFileType + WithSize(0, "mdat", "data"), true},
        {"a 64-bit size",
         kFileType + WithSize(1, "mdat", std::string("\0\0\0\0\0\0\0\x14", 8) + "data"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Safe(c.bytes), c.safe) << c.what;
    }
}

}  // namespace
}  // namespace norvane
