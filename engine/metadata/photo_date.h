#pragma once

// The date a photo was taken, read from its Exif and XMP metadata.

#include <cstddef>
#include <optional>
#include <string>

#include "engine/core/calendar_time.h"
#include "engine/metadata/exif_date.h"
#include "engine/metadata/file_bytes.h"

namespace norvane {

// Reads only the header of a JPEG, the chunks before a PNG's image data, the
// start of any other image (and the whole of it, up to the limit of `bytes`,
// when the start holds no date).
// First DateTimeOriginal (with OffsetTimeOriginal where written), then
// CreateDate (DateTimeDigitized), then XMP photoshop:DateCreated and
// xmp:CreateDate. No date when none is readable; never throws.
std::optional<TakenDate> ReadPhotoDate(FileBytes& bytes) noexcept;

// The date of a JPEG (its header filled as it needs) or a TIFF-based raw
// (as far as `bytes` holds it) as our own Exif reader finds it, before
// anything else is known of the file; says "not handled" for anything
// else, which ReadPhotoDate then reads.
JpegExifDate ReadOwnExifDate(FileBytes& bytes) noexcept;

// The camera's maker and model as the Exif says them, untidied.
struct CameraModel {
    std::string make;
    std::string model;
};

// The Exif Make and Model of a photo, read as the date is; none when the
// photo names neither.
std::optional<CameraModel> ReadPhotoCamera(FileBytes& bytes) noexcept;

// Apple's content identifier of a Live Photo's still (ContentIdentifier in
// Apple's MakerNote), read as the date is; none where it carries none.
std::optional<std::string> ReadPhotoContentIdentifier(FileBytes& bytes) noexcept;

// The content identifier in the `size` bytes of an Apple MakerNote at `data`;
// none where they are no such note or hold none.
std::optional<std::string> AppleContentIdentifier(const unsigned char* data,
                                                  std::size_t size) noexcept;

}  // namespace norvane
