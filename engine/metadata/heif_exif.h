#pragma once

// The Exif block of a HEIC or AVIF picture, found through its item boxes
// (meta, iinf, iloc, idat) by a reader of our own. Tools that add Exif after
// the camera often write it as an item the image library does not find; the
// item's own bytes are read here and handed to the library as Exif.
//
// The reader is bounded: boxes are walked in a loop, never by recursion;
// only so many boxes, items and extents are looked at; every size and
// offset is checked against what holds it before it is used; and the Exif
// block read is limited in size.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/metadata/file_bytes.h"

namespace norvane {

// No Exif block larger than this is read (cameras write tens of KiB).
inline constexpr std::uint64_t kLargestHeifExif = 4 * 1024 * 1024;

// One stretch of the file that holds part of an item, from the file's start.
struct ItemExtent {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;

    friend bool operator==(const ItemExtent&, const ItemExtent&) = default;
};

// Where the first item of type "Exif" lies, found in the `size` bytes at
// `data` (a file's start, as far as it was read; the meta box must lie
// inside it): its extents in order, in file offsets, together no longer
// than kLargestHeifExif. None when there is no such item, when its place is
// given in a way not read here (through another item), or when any box on
// the way is damaged. Whether the extents lie inside the file is for the
// caller to see.
std::optional<std::vector<ItemExtent>> FindHeifExifItem(const unsigned char* data,
                                                        std::size_t size);

// The Exif item's TIFF data (from its "II*" or "MM*" header on), read
// through `bytes`: the file's boxes up to its meta box, then as far as the
// item's extents need, within the read limit of `bytes`. None when the file
// has no readable Exif item.
std::optional<std::vector<unsigned char>> ReadHeifExif(FileBytes& bytes);

}  // namespace norvane
