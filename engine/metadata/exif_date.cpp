#include "engine/metadata/exif_date.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/metadata/date_text.h"

namespace norvane {
namespace {

using Result = JpegExifDate::Result;

constexpr unsigned char kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::string_view kXmpSignature = "http://ns.adobe.com/xap/1.0/";

constexpr std::uint16_t kModel = 0x0110;
constexpr std::uint16_t kXmlPacket = 0x02BC;  // a TIFF's XMP
constexpr std::uint16_t kExifIfdPointer = 0x8769;
constexpr std::uint16_t kDateTimeOriginal = 0x9003;
constexpr std::uint16_t kDateTimeDigitized = 0x9004;
constexpr std::uint16_t kOffsetTimeOriginal = 0x9011;
constexpr std::uint16_t kOffsetTimeDigitized = 0x9012;
constexpr std::uint16_t kAscii = 2;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kIfd = 13;
// More entries than any camera writes in one IFD: a block that claims more
// is left to the library.
constexpr std::uint16_t kMostEntries = 1024;
// A date text is 20 bytes with its NUL; an offset 7.
constexpr std::uint32_t kLongestText = 64;

// The Exif block (a TIFF structure) of a JPEG, read with its byte order and
// bounds checked at every step; any step that fails says "not handled".
class TiffBlock {
public:
    TiffBlock(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}

    bool ReadHeader(std::uint32_t& firstIfd) {
        if (m_size < 8) {
            return false;
        }
        if (m_data[0] == 'I' && m_data[1] == 'I') {
            m_bigEndian = false;
        } else if (m_data[0] == 'M' && m_data[1] == 'M') {
            m_bigEndian = true;
        } else {
            return false;
        }
        std::uint16_t magic = 0;
        return Read16(2, magic) && magic == 42 && Read32(4, firstIfd);
    }

    // The first entry with `tag` in the IFD at `offset`: its type, count and
    // value field's position. False when the IFD cannot be read; `found`
    // says whether the tag is there.
    struct Entry {
        std::uint16_t type = 0;
        std::uint32_t count = 0;
        std::uint32_t valueAt = 0;  // the 4-byte value field
    };
    bool Find(std::uint32_t offset, std::uint16_t tag, Entry& entry, bool& found) const {
        found = false;
        std::uint16_t entries = 0;
        if (!Read16(offset, entries) || entries > kMostEntries ||
            std::uint64_t{offset} + 2 + std::uint64_t{entries} * 12 > m_size) {
            return false;
        }
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint32_t at = offset + 2 + i * 12;
            std::uint16_t entryTag = 0;
            Read16(at, entryTag);
            if (entryTag != tag) {
                continue;
            }
            Read16(at + 2, entry.type);
            Read32(at + 4, entry.count);
            entry.valueAt = at + 8;
            found = true;
            return true;
        }
        return true;
    }

    bool Read32(std::uint32_t at, std::uint32_t& value) const {
        if (std::uint64_t{at} + 4 > m_size) {
            return false;
        }
        const unsigned char* p = m_data + at;
        value = m_bigEndian ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                               std::uint32_t{p[2]} << 8 | p[3])
                            : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                               std::uint32_t{p[1]} << 8 | p[0]);
        return true;
    }

    // An ASCII value up to its first NUL, as the library shows it.
    bool Text(const Entry& entry, std::string_view& text) const {
        if (entry.type != kAscii || entry.count > kLongestText) {
            return false;
        }
        std::uint32_t at = entry.valueAt;
        if (entry.count > 4 && !Read32(entry.valueAt, at)) {
            return false;
        }
        if (std::uint64_t{at} + entry.count > m_size) {
            return false;
        }
        const char* begin = reinterpret_cast<const char*>(m_data + at);
        const void* nul = std::memchr(begin, 0, entry.count);
        text = std::string_view(begin, nul == nullptr ? entry.count
                                                      : static_cast<std::size_t>(
                                                            static_cast<const char*>(nul) - begin));
        return true;
    }

private:
    bool Read16(std::uint32_t at, std::uint16_t& value) const {
        if (std::uint64_t{at} + 2 > m_size) {
            return false;
        }
        const unsigned char* p = m_data + at;
        value = static_cast<std::uint16_t>(m_bigEndian ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
        return true;
    }

    const unsigned char* m_data;
    std::size_t m_size;
    bool m_bigEndian = false;
};

// The text of `tag` in the IFD at `ifd`: empty when it is not there. False
// when it is there in a form the library may read otherwise.
bool TagText(const TiffBlock& block, std::uint32_t ifd, std::uint16_t tag, std::string_view& text) {
    text = {};
    TiffBlock::Entry entry;
    bool found = false;
    if (!block.Find(ifd, tag, entry, found)) {
        return false;
    }
    return !found || block.Text(entry, text);
}

// A date and its offset field as the library's reading gives them.
std::optional<TakenDate> DateOf(std::string_view dateText, std::string_view offsetText) {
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

JpegExifDate FromExifBlock(const unsigned char* data, std::size_t size, bool hasXmp) {
    const JpegExifDate notHandled{};
    const JpegExifDate noDate{hasXmp ? Result::NotHandled : Result::NoDate, std::nullopt};
    TiffBlock block(data, size);
    std::uint32_t ifd0 = 0;
    if (!block.ReadHeader(ifd0)) {
        return notHandled;
    }
    TiffBlock::Entry pointer;
    bool found = false;
    if (!block.Find(ifd0, kExifIfdPointer, pointer, found)) {
        return notHandled;
    }
    if (!found) {
        return noDate;
    }
    std::uint32_t exifIfd = 0;
    if ((pointer.type != kLong && pointer.type != kIfd) || pointer.count != 1 ||
        !block.Read32(pointer.valueAt, exifIfd)) {
        return notHandled;
    }
    static constexpr std::uint16_t kDates[][2] = {{kDateTimeOriginal, kOffsetTimeOriginal},
                                                  {kDateTimeDigitized, kOffsetTimeDigitized}};
    for (const auto& [dateTag, offsetTag] : kDates) {
        std::string_view date;
        std::string_view offset;
        if (!TagText(block, exifIfd, dateTag, date) ||
            !TagText(block, exifIfd, offsetTag, offset)) {
            return notHandled;
        }
        if (std::optional<TakenDate> taken = DateOf(date, offset)) {
            // The camera's model, for the shifts of one camera's clock.
            std::string_view model;
            if (!TagText(block, ifd0, kModel, model)) {
                return notHandled;
            }
            while (!model.empty() && model.back() == ' ') {
                model.remove_suffix(1);
            }
            taken->cameraModel = std::string(model);
            return {Result::Found, taken};
        }
    }
    return noDate;
}

}  // namespace

JpegExifDate ReadTiffExifDate(const unsigned char* tiff, std::size_t size) {
    TiffBlock block(tiff, size);
    std::uint32_t ifd0 = 0;
    TiffBlock::Entry xmp;
    bool hasXmp = false;
    if (!block.ReadHeader(ifd0) || !block.Find(ifd0, kXmlPacket, xmp, hasXmp)) {
        return {};
    }
    return FromExifBlock(tiff, size, hasXmp);
}

JpegExifDate ReadJpegExifDate(const unsigned char* header, std::size_t size) {
    const JpegExifDate notHandled{};
    const unsigned char* exif = nullptr;
    std::size_t exifSize = 0;
    bool hasXmp = false;
    // The segments from the start of image to the image data: a marker, and
    // for most a two-byte length that counts itself.
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (header[at] != 0xFF) {
            return notHandled;
        }
        const unsigned char marker = header[at + 1];
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) {
            break;
        }
        const std::size_t length = std::size_t{header[at + 2]} << 8 | header[at + 3];
        if (length < 2 || at + 2 + length > size) {
            return notHandled;
        }
        const unsigned char* body = header + at + 4;
        const std::size_t bodySize = length - 2;
        if (marker == 0xE1) {
            if (bodySize >= sizeof kExifSignature &&
                std::memcmp(body, kExifSignature, sizeof kExifSignature) == 0) {
                if (exif != nullptr) {
                    return notHandled;  // which one counts is the library's business
                }
                exif = body + sizeof kExifSignature;
                exifSize = bodySize - sizeof kExifSignature;
            } else if (bodySize >= kXmpSignature.size() &&
                       std::memcmp(body, kXmpSignature.data(), kXmpSignature.size()) == 0) {
                hasXmp = true;
            }
        }
        at += 2 + length;
    }
    if (exif == nullptr) {
        return {hasXmp ? Result::NotHandled : Result::NoDate, std::nullopt};
    }
    return FromExifBlock(exif, exifSize, hasXmp);
}

}  // namespace norvane
