#pragma once

// The date taken of a JPEG, read from its Exif block by a small reader of our
// own that follows one tag chain only: IFD0, its Exif IFD, DateTimeOriginal
// (with OffsetTimeOriginal) and then DateTimeDigitized (with
// OffsetTimeDigitized), and IFD0's camera model beside it. Anything it does not plainly understand
// it leaves to the image library, so that every photo gets the date it would get there.

#include <cstddef>
#include <optional>

#include "engine/core/calendar_time.h"

namespace norvane {

struct JpegExifDate {
    enum class Result {
        Found,       // `taken` is the date
        NoDate,      // neither Exif nor XMP can give one
        NotHandled,  // ask the image library (XMP, or a block out of the ordinary)
    };
    Result result = Result::NotHandled;
    std::optional<TakenDate> taken;
};

// `header` is a JPEG's segments up to its image data (`size` bytes).
JpegExifDate ReadJpegExifDate(const unsigned char* header, std::size_t size);

// The same for a TIFF file, as most raw formats are (CR2, NEF, ARW, DNG),
// whose first `size` bytes are at `tiff`: its IFD0 leads to the Exif IFD as
// a JPEG's block does, and XMP is a tag of IFD0. A chain that leads past
// `size` is not handled.
JpegExifDate ReadTiffExifDate(const unsigned char* tiff, std::size_t size);

}  // namespace norvane
