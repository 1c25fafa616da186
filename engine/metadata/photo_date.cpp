#include "engine/metadata/photo_date.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/metadata/date_text.h"
#include "engine/metadata/exif_date.h"
#include "engine/metadata/heif_exif.h"
#include "engine/metadata/iso_media_check.h"

namespace norvane {
namespace {

// Enough for most JPEG headers and small images in one read.
constexpr std::size_t kFirstRead = 64 * 1024;
// Where the date of a raw, TIFF, PNG or HEIC file normally is.
constexpr std::size_t kImageStart = 256 * 1024;

bool IsPng(const FileBytes& bytes) {
    return bytes.size() >= 4 && bytes.data()[0] == 0x89 && bytes.data()[1] == 'P' &&
           bytes.data()[2] == 'N' && bytes.data()[3] == 'G';
}

// A TIFF file, as most raw formats are: "II*\0" or "MM\0*".
bool IsTiff(const FileBytes& bytes) {
    const unsigned char* data = bytes.data();
    return bytes.size() >= 4 &&
           ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
            (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42));
}

bool IsJpeg(const FileBytes& bytes) {
    return bytes.size() >= 3 && bytes.data()[0] == 0xFF && bytes.data()[1] == 0xD8 &&
           bytes.data()[2] == 0xFF;
}

// The length of a JPEG's header: its segments up to the start of the image
// data, which is all that holds metadata. A broken header ends where it
// breaks.
std::size_t JpegHeaderLength(FileBytes& bytes) {
    std::size_t at = 2;
    for (;;) {
        if (!bytes.Fill(at + 4) || bytes.size() < at + 4) {
            return bytes.size();
        }
        const unsigned char* data = bytes.data();
        if (data[at] != 0xFF) {
            return at;
        }
        const unsigned char marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;  // no length follows
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) {
            return at + 2;
        }
        at += 2 + (std::size_t{data[at + 2]} << 8 | data[at + 3]);
    }
}

std::uint32_t BigEndian32(const unsigned char* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
           at[3];
}

// A PNG's chunks before its image data, where its metadata is, closed by an
// end chunk so that the image library reads them as a whole file.
std::vector<unsigned char> PngMetadataPart(FileBytes& bytes) {
    std::size_t at = 8;  // the signature
    for (;;) {
        if (!bytes.Fill(at + 8) || bytes.size() < at + 8) {
            break;
        }
        const unsigned char* chunk = bytes.data() + at;
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0 || std::memcmp(chunk + 4, "IEND", 4) == 0) {
            break;
        }
        at += 12 + std::size_t{BigEndian32(chunk)};  // length, type, data, check
    }
    at = std::min(at, bytes.size());
    std::vector<unsigned char> part(bytes.data(), bytes.data() + at);
    static constexpr unsigned char kEnd[] = {0,   0,   0,    0,    'I',  'E',
                                             'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    part.insert(part.end(), std::begin(kEnd), std::end(kEnd));
    return part;
}

std::optional<TakenDate> FromTexts(const std::string& dateText, const std::string& offsetText) {
    const std::optional<WrittenDate> written = ParseDateText(dateText);
    if (!written) {
        return std::nullopt;
    }
    TakenDate taken{written->clock, written->utcOffsetMinutes};
    if (!taken.utcOffsetMinutes && !offsetText.empty()) {
        taken.utcOffsetMinutes = ParseUtcOffset(offsetText);
    }
    return taken;
}

std::string ExifText(const Exiv2::ExifData& exif, const char* key) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found == exif.end() ? std::string() : found->toString();
}

std::string XmpText(const Exiv2::XmpData& xmp, const char* key) {
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    return found == xmp.end() ? std::string() : found->toString();
}

// Exif's model with the blanks and NULs some cameras pad it with dropped.
std::string ModelOfCamera(const Exiv2::ExifData& exif) {
    std::string model = ExifText(exif, "Exif.Image.Model");
    while (!model.empty() && (model.back() == ' ' || model.back() == '\0')) {
        model.pop_back();
    }
    return model;
}

std::optional<TakenDate> DateWrittenIn(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp) {
    struct Source {
        const char* date;
        const char* offset;
    };
    static constexpr Source kExifSources[] = {
        {"Exif.Photo.DateTimeOriginal", "Exif.Photo.OffsetTimeOriginal"},
        {"Exif.Photo.DateTimeDigitized", "Exif.Photo.OffsetTimeDigitized"},
    };
    for (const Source& source : kExifSources) {
        if (auto taken = FromTexts(ExifText(exif, source.date), ExifText(exif, source.offset))) {
            return taken;
        }
    }
    for (const char* key : {"Xmp.photoshop.DateCreated", "Xmp.xmp.CreateDate"}) {
        if (auto taken = FromTexts(XmpText(xmp, key), {})) {
            return taken;
        }
    }
    return std::nullopt;
}

std::optional<TakenDate> DateFromMetadata(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp) {
    std::optional<TakenDate> taken = DateWrittenIn(exif, xmp);
    if (taken) {
        taken->cameraModel = ModelOfCamera(exif);
    }
    return taken;
}

// Exiv2's numbers for the video containers it knows (its video headers do
// not compile on their own).
constexpr int kExiv2Riff = 20;
constexpr int kExiv2Matroska = 21;
constexpr int kExiv2QuickTime = 22;
constexpr int kExiv2Asf = 24;

// Video containers are read elsewhere, never by the image library.
bool IsImageType(int type) {
    return type != Exiv2::ImageType::none && type != kExiv2Riff && type != kExiv2Matroska &&
           type != kExiv2QuickTime && type != kExiv2Asf;
}

// What `read` finds in the metadata of the image in the `size` bytes at
// `data`; none for anything that is no image the library may be given.
template <typename Result, typename Read>
std::optional<Result> FromImage(const unsigned char* data, std::size_t size, Read read) noexcept {
    try {
        const auto length = static_cast<long>(size);
        const int type = Exiv2::ImageFactory::getType(data, length);
        if (!IsImageType(type)) {
            return std::nullopt;
        }
        // The library walks ISO media boxes by calling itself per level:
        // it is given only a structure that cannot take it too deep.
        if (type == Exiv2::ImageType::bmff && !IsSafeIsoMediaStructure(data, size)) {
            return std::nullopt;
        }
        auto image = Exiv2::ImageFactory::open(data, length);
        if (image.get() == nullptr) {
            return std::nullopt;
        }
        image->readMetadata();
        return read(image->exifData(), image->xmpData());
    } catch (...) {
        // A damaged file, or one too large to take in: nothing is read.
        return std::nullopt;
    }
}

// A HEIC or AVIF picture: an ISO media file type box with a picture brand.
bool IsIsoMediaPicture(const FileBytes& bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data() + 4, "ftyp", 4) != 0) {
        return false;
    }
    for (const char* brand :
         {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis"}) {
        if (std::memcmp(bytes.data() + 8, brand, 4) == 0) {
            return true;
        }
    }
    return false;
}

// What `read` finds in an Exif block found outside the image library (TIFF
// data from its byte order mark on).
template <typename Result, typename Read>
std::optional<Result> FromExifBlock(const std::vector<unsigned char>& tiff, Read read) noexcept {
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, tiff.data(), static_cast<std::uint32_t>(tiff.size()));
        return read(exif, Exiv2::XmpData());
    } catch (...) {
        return std::nullopt;
    }
}

// Reads only the header of a JPEG, the chunks before a PNG's image data, the
// start of any other image, and the whole of it (up to the limit of `bytes`)
// when the start gave nothing.
template <typename Result, typename Read>
std::optional<Result> FromPhoto(FileBytes& bytes, Read read) noexcept {
    try {
        if (!bytes.Fill(kFirstRead)) {
            return std::nullopt;
        }
        if (IsJpeg(bytes)) {
            const std::size_t header = JpegHeaderLength(bytes);
            return FromImage<Result>(bytes.data(), std::min(header, bytes.size()), read);
        }
        if (IsPng(bytes)) {
            // Its metadata comes before its image data: a large screenshot
            // costs no more than a small one.
            const std::vector<unsigned char> part = PngMetadataPart(bytes);
            return FromImage<Result>(part.data(), part.size(), read);
        }
        if (!bytes.Fill(kImageStart)) {
            return std::nullopt;
        }
        if (auto found = FromImage<Result>(bytes.data(), bytes.size(), read)) {
            return found;
        }
        if (IsIsoMediaPicture(bytes)) {
            // Exif that other tools added after the camera is an item the
            // image library may not find; its place is in the item boxes.
            if (const auto tiff = ReadHeifExif(bytes)) {
                if (auto found = FromExifBlock<Result>(*tiff, read)) {
                    return found;
                }
            }
        }
        if (bytes.complete()) {
            return std::nullopt;
        }
        // The metadata of other formats may lie anywhere, as far as the end
        // (WebP keeps it after the image data).
        if (!bytes.Fill(SIZE_MAX)) {
            return std::nullopt;
        }
        return FromImage<Result>(bytes.data(), bytes.size(), read);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<CameraModel> CameraFromMetadata(const Exiv2::ExifData& exif, const Exiv2::XmpData&) {
    CameraModel camera{ExifText(exif, "Exif.Image.Make"), ExifText(exif, "Exif.Image.Model")};
    if (camera.make.empty() && camera.model.empty()) {
        return std::nullopt;
    }
    return camera;
}

std::optional<std::string> ContentIdentifierFromMetadata(const Exiv2::ExifData& exif,
                                                         const Exiv2::XmpData&) {
    // Apple's notes are a few kilobytes; the identifier is near their start.
    constexpr long kLargestNote = 1024 * 1024;
    const auto note = exif.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote"));
    if (note == exif.end() || note->size() <= 0 || note->size() > kLargestNote) {
        return std::nullopt;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(note->size()));
    note->copy(bytes.data(), Exiv2::bigEndian);
    return AppleContentIdentifier(bytes.data(), bytes.size());
}

std::uint32_t BigEndianAt(const unsigned char* data, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        value = value << 8 | data[at + static_cast<std::size_t>(i)];
    }
    return value;
}

}  // namespace

std::optional<std::string> AppleContentIdentifier(const unsigned char* data,
                                                  std::size_t size) noexcept {
    // "Apple iOS", a NUL, a version, "MM", then one big-endian directory
    // whose offsets count from the note's start.
    constexpr std::size_t kDirectory = 14;
    constexpr std::uint32_t kContentIdentifierTag = 0x0011;
    constexpr std::uint32_t kAsciiType = 2;
    constexpr std::size_t kLongestIdentifier = 256;
    if (size < kDirectory + 2 || std::memcmp(data, "Apple iOS\0", 10) != 0 ||
        std::memcmp(data + 12, "MM", 2) != 0) {
        return std::nullopt;
    }
    const std::uint32_t entries = BigEndianAt(data, kDirectory, 2);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = kDirectory + 2 + std::size_t{i} * 12;
        if (entry + 12 > size) {
            return std::nullopt;
        }
        if (BigEndianAt(data, entry, 2) != kContentIdentifierTag ||
            BigEndianAt(data, entry + 2, 2) != kAsciiType) {
            continue;
        }
        const std::size_t count = BigEndianAt(data, entry + 4, 4);
        const std::size_t at = count <= 4 ? entry + 8 : BigEndianAt(data, entry + 8, 4);
        if (count == 0 || count > kLongestIdentifier || at > size || count > size - at) {
            return std::nullopt;
        }
        std::string identifier(reinterpret_cast<const char*>(data + at), count);
        identifier.erase(std::find(identifier.begin(), identifier.end(), '\0'), identifier.end());
        return identifier.empty() ? std::nullopt : std::optional<std::string>(identifier);
    }
    return std::nullopt;
}

std::optional<std::string> ReadPhotoContentIdentifier(FileBytes& bytes) noexcept {
    return FromPhoto<std::string>(bytes, ContentIdentifierFromMetadata);
}

JpegExifDate ReadOwnExifDate(FileBytes& bytes) noexcept {
    try {
        if (bytes.Fill(4) && IsTiff(bytes)) {
            return ReadTiffExifDate(bytes.data(), bytes.size());
        }
        if (bytes.Fill(3) && IsJpeg(bytes)) {
            // Most photos are read by our own reader of the one tag chain
            // that holds the date; the library takes the rest.
            const std::size_t header = std::min(JpegHeaderLength(bytes), bytes.size());
            return ReadJpegExifDate(bytes.data(), header);
        }
    } catch (...) {
        return {JpegExifDate::Result::NoDate, std::nullopt};  // out of memory: no date
    }
    return {};
}

std::optional<TakenDate> ReadPhotoDate(FileBytes& bytes) noexcept {
    JpegExifDate own = ReadOwnExifDate(bytes);
    if (own.result == JpegExifDate::Result::NotHandled && IsTiff(bytes) &&
        bytes.Fill(kImageStart)) {
        // A raw file's Exif IFD may lie past the first block read.
        own = ReadOwnExifDate(bytes);
    }
    if (own.result != JpegExifDate::Result::NotHandled) {
        return own.taken;
    }
    return FromPhoto<TakenDate>(bytes, DateFromMetadata);
}

std::optional<CameraModel> ReadPhotoCamera(FileBytes& bytes) noexcept {
    return FromPhoto<CameraModel>(bytes, CameraFromMetadata);
}

}  // namespace norvane
