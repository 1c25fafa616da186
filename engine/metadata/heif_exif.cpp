#include "engine/metadata/heif_exif.h"

#include <cstring>
#include <string_view>

namespace norvane {
namespace {

// A picture has its file type box, its meta box and its media data at the
// top level, and a few more at most.
constexpr std::size_t kMostTopLevelBoxes = 64;
// Boxes looked at inside the meta box, and item entries inside its item
// list: a grid picture of many tiles holds a few hundred.
constexpr std::size_t kMostInnerBoxes = 1 << 14;
// Items whose location is read: the same bound.
constexpr std::uint64_t kMostLocatedItems = 1 << 14;
// An Exif item is one stretch of the file, sometimes a few.
constexpr std::uint64_t kMostExtents = 64;
// A meta box larger than this is not read: real ones are a few KiB.
constexpr std::uint64_t kLargestMeta = 16 * 1024 * 1024;

std::uint64_t BigEndian(const unsigned char* at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = value << 8 | at[i];
    }
    return value;
}

bool IsType(const unsigned char* type, std::string_view name) {
    return std::memcmp(type, name.data(), 4) == 0;
}

// Fields read in order from the stretch [at, end); once one does not fit,
// every later read fails too.
class FieldReader {
public:
    FieldReader(const unsigned char* data, std::size_t at, std::size_t end)
        : m_data(data), m_at(at), m_end(end) {}

    // A big-endian number `width` bytes wide (0 reads nothing and gives 0).
    bool Read(std::size_t width, std::uint64_t& value) {
        value = 0;
        if (!Fits(width)) {
            return false;
        }
        value = BigEndian(m_data + m_at, width);
        m_at += width;
        return true;
    }

    bool Skip(std::size_t width) {
        if (!Fits(width)) {
            return false;
        }
        m_at += width;
        return true;
    }

    const unsigned char* here() const { return m_data + m_at; }
    std::size_t at() const { return m_at; }
    bool Fits(std::size_t width) { return m_ok = m_ok && m_end - m_at >= width; }

private:
    const unsigned char* m_data;
    std::size_t m_at;
    std::size_t m_end;
    bool m_ok = true;
};

struct Box {
    const unsigned char* type = nullptr;
    std::size_t content = 0;  // where its content begins
    std::size_t end = 0;
};

// The box whose header is at `at`, when it fits in [at, end): its size says
// where it ends (0: at `end`; 1: a 64-bit size follows).
bool ReadBox(const unsigned char* data, std::size_t at, std::size_t end, Box& box) {
    if (at > end || end - at < 8) {
        return false;
    }
    std::uint64_t size = BigEndian(data + at, 4);
    std::size_t header = 8;
    if (size == 1) {
        if (end - at < 16) {
            return false;
        }
        size = BigEndian(data + at + 8, 8);
        header = 16;
    } else if (size == 0) {
        size = end - at;
    }
    if (IsType(data + at + 4, "uuid")) {
        header += 16;
    }
    if (size < header || size > end - at) {
        return false;
    }
    box = {data + at + 4, at + header, at + static_cast<std::size_t>(size)};
    return true;
}

// The boxes in [at, end), one after the other, as many as `most`; calls
// `visit(box)` for each, which returns false to stop. False when a box does
// not fit in what holds it.
template <typename Visit>
bool ForEachBox(const unsigned char* data, std::size_t at, std::size_t end, std::size_t most,
                Visit visit) {
    for (std::size_t count = 0; at < end && count < most; ++count) {
        Box box;
        if (!ReadBox(data, at, end, box)) {
            return false;
        }
        if (!visit(box)) {
            return true;
        }
        at = box.end;
    }
    return true;
}

// The id of the first item of type "Exif" in the item list `iinf`.
std::optional<std::uint64_t> ExifItemId(const unsigned char* data, const Box& iinf) {
    FieldReader list(data, iinf.content, iinf.end);
    std::uint64_t version = 0;
    if (!list.Read(1, version) || !list.Skip(3) || !list.Skip(version == 0 ? 2 : 4)) {
        return std::nullopt;
    }
    std::optional<std::uint64_t> id;
    ForEachBox(data, list.at(), iinf.end, kMostInnerBoxes, [&](const Box& entry) {
        if (!IsType(entry.type, "infe")) {
            return true;
        }
        FieldReader fields(data, entry.content, entry.end);
        std::uint64_t entryVersion = 0;
        std::uint64_t itemId = 0;
        if (!fields.Read(1, entryVersion) || !fields.Skip(3) || entryVersion < 2 ||
            !fields.Read(entryVersion == 2 ? 2 : 4, itemId) || !fields.Skip(2) || !fields.Fits(4)) {
            return true;  // an older entry names no item type
        }
        if (IsType(fields.here(), "Exif")) {
            id = itemId;
            return false;
        }
        return true;
    });
    return id;
}

bool IsFieldWidth(std::uint64_t width) {
    return width == 0 || width == 4 || width == 8;
}

// One item's entry in the location box, read as far as its extents.
struct ItemLocation {
    std::uint64_t id = 0;
    std::uint64_t method = 0;  // 0: in the file; 1: in the meta box's item data; 2: in an item
    std::uint64_t dataReference = 0;  // 0: this file
    std::uint64_t baseOffset = 0;
    std::vector<ItemExtent> extents;  // relative to baseOffset
};

// The extents of item `id` as places in the file, or none when they are not
// all there: in another file or item, past the item data, of length 0 ("to
// the end"), or too much together.
std::optional<std::vector<ItemExtent>> PlaceExtents(const ItemLocation& item,
                                                    const std::optional<Box>& idat) {
    if (item.dataReference != 0 || item.method > 1 || (item.method == 1 && !idat)) {
        return std::nullopt;
    }
    std::vector<ItemExtent> placed;
    std::uint64_t total = 0;
    for (const ItemExtent& extent : item.extents) {
        std::uint64_t offset = 0;
        if (extent.length == 0 || extent.length > kLargestHeifExif - total ||
            __builtin_add_overflow(item.baseOffset, extent.offset, &offset)) {
            return std::nullopt;
        }
        total += extent.length;
        if (item.method == 1) {
            const std::uint64_t dataLength = idat->end - idat->content;
            if (offset > dataLength || extent.length > dataLength - offset) {
                return std::nullopt;
            }
            offset += idat->content;
        }
        placed.push_back({offset, extent.length});
    }
    if (placed.empty()) {
        return std::nullopt;
    }
    return placed;
}

std::optional<std::vector<ItemExtent>> LocateItem(const unsigned char* data, const Box& iloc,
                                                  std::uint64_t id,
                                                  const std::optional<Box>& idat) {
    FieldReader fields(data, iloc.content, iloc.end);
    std::uint64_t version = 0;
    std::uint64_t widths = 0;
    std::uint64_t moreWidths = 0;
    std::uint64_t itemCount = 0;
    if (!fields.Read(1, version) || version > 2 || !fields.Skip(3) || !fields.Read(1, widths) ||
        !fields.Read(1, moreWidths) || !fields.Read(version < 2 ? 2 : 4, itemCount) ||
        itemCount > kMostLocatedItems) {
        return std::nullopt;
    }
    const std::uint64_t offsetWidth = widths >> 4;
    const std::uint64_t lengthWidth = widths & 0xF;
    const std::uint64_t baseOffsetWidth = moreWidths >> 4;
    const std::uint64_t indexWidth = version >= 1 ? moreWidths & 0xF : 0;
    if (!IsFieldWidth(offsetWidth) || !IsFieldWidth(lengthWidth) ||
        !IsFieldWidth(baseOffsetWidth) || !IsFieldWidth(indexWidth)) {
        return std::nullopt;
    }
    for (std::uint64_t i = 0; i < itemCount; ++i) {
        ItemLocation item;
        std::uint64_t extentCount = 0;
        if (!fields.Read(version < 2 ? 2 : 4, item.id) ||
            (version >= 1 && !fields.Read(2, item.method)) || !fields.Read(2, item.dataReference) ||
            !fields.Read(baseOffsetWidth, item.baseOffset) || !fields.Read(2, extentCount)) {
            return std::nullopt;
        }
        item.method &= 0xF;
        const bool wanted = item.id == id;
        if (wanted && extentCount > kMostExtents) {
            return std::nullopt;
        }
        for (std::uint64_t e = 0; e < extentCount; ++e) {
            ItemExtent extent;
            if (!fields.Skip(indexWidth) || !fields.Read(offsetWidth, extent.offset) ||
                !fields.Read(lengthWidth, extent.length)) {
                return std::nullopt;
            }
            if (wanted) {
                item.extents.push_back(extent);
            }
        }
        if (wanted) {
            return PlaceExtents(item, idat);
        }
    }
    return std::nullopt;
}

std::optional<std::vector<ItemExtent>> ExifItemInMeta(const unsigned char* data, const Box& meta) {
    FieldReader version(data, meta.content, meta.end);
    if (!version.Skip(4)) {
        return std::nullopt;
    }
    std::optional<Box> iinf;
    std::optional<Box> iloc;
    std::optional<Box> idat;
    const bool whole =
        ForEachBox(data, version.at(), meta.end, kMostInnerBoxes, [&](const Box& box) {
            const auto keepFirst = [&box](std::string_view name, std::optional<Box>& kept) {
                if (IsType(box.type, name) && !kept) {
                    kept = box;
                }
            };
            keepFirst("iinf", iinf);
            keepFirst("iloc", iloc);
            keepFirst("idat", idat);
            return true;
        });
    if (!whole || !iinf || !iloc) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> id = ExifItemId(data, *iinf);
    if (!id) {
        return std::nullopt;
    }
    return LocateItem(data, *iloc, *id, idat);
}

// Where the top-level meta box ends, its boxes before it read through
// `bytes` header by header; none when there is no such box in reach.
std::optional<std::size_t> MetaBoxEnd(FileBytes& bytes) {
    std::uint64_t at = 0;
    for (std::size_t count = 0; count < kMostTopLevelBoxes; ++count) {
        if (at > SIZE_MAX - 16 || !bytes.Fill(static_cast<std::size_t>(at) + 16) ||
            bytes.size() < at + 8) {
            return std::nullopt;
        }
        const unsigned char* header = bytes.data() + at;
        std::uint64_t size = BigEndian(header, 4);
        if (size == 1 && bytes.size() >= at + 16) {
            size = BigEndian(header + 8, 8);
        }
        if (size < 8) {
            return std::nullopt;  // runs to the end of the file, or damaged
        }
        if (IsType(header + 4, "meta")) {
            if (size > kLargestMeta) {
                return std::nullopt;
            }
            return static_cast<std::size_t>(at + size);
        }
        if (__builtin_add_overflow(at, size, &at)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The TIFF data of an Exif item: after a 32-bit offset to its header, as
// the format has it; some writers count "Exif\0\0" in that offset, others
// put it before the header and count 0.
std::optional<std::vector<unsigned char>> TiffDataOf(const std::vector<unsigned char>& item) {
    if (item.size() < 4) {
        return std::nullopt;
    }
    const auto isTiffHeader = [&item](std::uint64_t at) {
        return item.size() >= 8 && at <= item.size() - 8 &&
               (std::memcmp(item.data() + at, "II*\0", 4) == 0 ||
                std::memcmp(item.data() + at, "MM\0*", 4) == 0);
    };
    std::uint64_t start = 4 + BigEndian(item.data(), 4);
    if (!isTiffHeader(start) && isTiffHeader(start + 6) && start <= item.size() - 6 &&
        std::memcmp(item.data() + start, "Exif\0\0", 6) == 0) {
        start += 6;
    }
    if (!isTiffHeader(start)) {
        return std::nullopt;
    }
    return std::vector<unsigned char>(item.begin() + static_cast<std::ptrdiff_t>(start),
                                      item.end());
}

}  // namespace

std::optional<std::vector<ItemExtent>> FindHeifExifItem(const unsigned char* data,
                                                        std::size_t size) {
    std::optional<std::vector<ItemExtent>> found;
    ForEachBox(data, 0, size, kMostTopLevelBoxes, [&](const Box& box) {
        if (!IsType(box.type, "meta")) {
            return true;
        }
        found = ExifItemInMeta(data, box);
        return false;
    });
    return found;
}

std::optional<std::vector<unsigned char>> ReadHeifExif(FileBytes& bytes) {
    const std::optional<std::size_t> metaEnd = MetaBoxEnd(bytes);
    if (!metaEnd || !bytes.Fill(*metaEnd) || bytes.size() < *metaEnd) {
        return std::nullopt;
    }
    const std::optional<std::vector<ItemExtent>> extents = FindHeifExifItem(bytes.data(), *metaEnd);
    if (!extents) {
        return std::nullopt;
    }
    std::vector<unsigned char> item;
    for (const ItemExtent& extent : *extents) {
        std::uint64_t end = 0;
        if (__builtin_add_overflow(extent.offset, extent.length, &end) || end > SIZE_MAX ||
            !bytes.Fill(static_cast<std::size_t>(end)) || bytes.size() < end) {
            return std::nullopt;  // past the end of the file, or of the read limit
        }
        item.insert(item.end(), bytes.data() + extent.offset, bytes.data() + end);
    }
    return TiffDataOf(item);
}

}  // namespace norvane
