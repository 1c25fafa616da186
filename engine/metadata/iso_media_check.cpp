#include "engine/metadata/iso_media_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace norvane {
namespace {

std::uint32_t BigEndian32(const unsigned char* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
           at[3];
}

std::uint64_t BigEndian64(const unsigned char* at) {
    return std::uint64_t{BigEndian32(at)} << 32 | BigEndian32(at + 4);
}

bool IsType(const unsigned char* type, std::string_view name) {
    return std::memcmp(type, name.data(), 4) == 0;
}

// Boxes whose content is more boxes, wherever the library (or a later one)
// may descend into them.
bool IsPlainContainer(const unsigned char* type) {
    static constexpr std::array<std::string_view, 18> kContainers{
        "moov", "trak", "mdia", "minf", "stbl", "dinf", "udta", "edts", "mvex",
        "moof", "traf", "mfra", "iprp", "ipco", "sinf", "schi", "ipro", "grpl"};
    return std::any_of(kContainers.begin(), kContainers.end(),
                       [type](std::string_view known) { return IsType(type, known); });
}

// One stretch of boxes: the content of a box, or the file itself.
struct Stretch {
    std::size_t at = 0;
    std::size_t end = 0;
    int depth = 1;  // of the boxes in it
};

// Whether the stretch holds nothing but boxes, end to end (a shallow look,
// for boxes whose content is boxes only in some files).
bool HoldsOnlyBoxes(const unsigned char* data, std::size_t at, std::size_t end) {
    if (at >= end) {
        return false;
    }
    while (at < end) {
        if (end - at < 8) {
            return false;
        }
        const std::uint32_t size = BigEndian32(data + at);
        if (size < 8 || size > end - at) {
            return false;
        }
        for (std::size_t i = 4; i < 8; ++i) {
            if (data[at + i] < 0x20 || data[at + i] > 0x7E) {
                return false;
            }
        }
        at += size;
    }
    return true;
}

// Where the boxes inside the box at `at` (its header `header` bytes long,
// ending at `end`) begin; `end` when it holds none to look at.
std::size_t ContentStart(const unsigned char* data, std::size_t at, std::size_t header,
                         std::size_t end) {
    const unsigned char* type = data + at + 4;
    const std::size_t content = at + header;
    if (IsPlainContainer(type)) {
        return content;
    }
    if (IsType(type, "meta")) {
        // A full box (version and flags, zero) in ISO files; QuickTime's
        // has its first box right there instead.
        if (end - content >= 4 && BigEndian32(data + content) == 0) {
            return content + 4;
        }
        return content;
    }
    if (IsType(type, "iinf")) {
        // Version and flags, then a count of 16 bits (version 0) or 32.
        if (end - content < 4) {
            return end;
        }
        return std::min(end, content + 4 + (data[content] == 0 ? 2 : 4));
    }
    if (IsType(type, "uuid") && HoldsOnlyBoxes(data, content, end)) {
        return content;  // a maker's box of boxes (CR3's)
    }
    return end;
}

}  // namespace

bool IsSafeIsoMediaStructure(const unsigned char* data, std::size_t size) {
    std::vector<Stretch> open{{0, size, 1}};
    std::size_t boxes = 0;
    while (!open.empty()) {
        Stretch& stretch = open.back();
        if (stretch.at == stretch.end) {
            open.pop_back();
            continue;
        }
        const bool cutByTheRead = stretch.end == size;
        const std::size_t left = stretch.end - stretch.at;
        if (left < 8) {
            return cutByTheRead;  // a header cut off by the read, or damage
        }
        const std::size_t at = stretch.at;
        std::uint64_t boxSize = BigEndian32(data + at);
        std::size_t header = 8;
        if (boxSize == 1) {
            if (left < 16) {
                return cutByTheRead;
            }
            boxSize = BigEndian64(data + at + 8);
            header = 16;
        } else if (boxSize == 0) {
            if (stretch.depth != 1) {
                return false;  // "to the end of the file" is for a file's own boxes
            }
            boxSize = left;
        }
        if (IsType(data + at + 4, "uuid")) {
            header += 16;
        }
        if (boxSize < header) {
            return false;
        }
        if (boxSize > left && !cutByTheRead) {
            return false;  // larger than the box that holds it
        }
        if (++boxes > kMostIsoMediaBoxes) {
            return false;
        }
        const std::size_t end =
            at + static_cast<std::size_t>(std::min<std::uint64_t>(boxSize, left));
        const int depth = stretch.depth;
        stretch.at = end;
        if (header > end - at) {
            continue;  // cut off inside its own header
        }
        const std::size_t content = ContentStart(data, at, header, end);
        if (content < end) {
            if (depth + 1 > kDeepestIsoMediaBox) {
                return false;
            }
            open.push_back({content, end, depth + 1});
        }
    }
    return true;
}

}  // namespace norvane
