#pragma once

// Photos and videos with chosen dates, made by the tests themselves: images
// written with Exiv2, videos with the ffmpeg program.

#include <optional>
#include <string>
#include <vector>

namespace norvane::testing {

enum class PhotoFormat { Jpeg, Tiff, Png };

// The date fields to write; an empty text is left out.
struct PhotoDates {
    std::string dateTimeOriginal;    // "2011:03:14 09:05:07"
    std::string offsetTimeOriginal;  // "+01:00"
    std::string createDate;          // Exif DateTimeDigitized
    std::string xmpDateCreated;      // photoshop:DateCreated, ISO 8601
    std::string xmpCreateDate;       // xmp:CreateDate, ISO 8601
};

// A small image of `format` at `path` with those dates; missing folders
// are made.
void MakePhoto(const std::string& path, PhotoFormat format, const PhotoDates& dates);

// Overwrites the TIFF header inside a JPEG's Exif block, so that the block
// can no longer be read.
void BreakExifBlock(const std::string& path);

struct VideoDates {
    std::string creationTime;       // "2011-03-14T08:05:07Z"
    std::string appleCreationDate;  // "2011-03-14T09:05:07+0100" (the MOV key)
};

// The path of a program on PATH, if there is one.
std::optional<std::string> FindProgram(const std::string& name);

// A 0.1-second video at `path` (its extension picks the container) made by
// ffmpeg. False when ffmpeg is not installed.
bool MakeVideo(const std::string& path, const VideoDates& dates);

// Runs `program` with `args`; its standard output, or nothing when it could
// not run or failed.
std::optional<std::string> RunForOutput(const std::string& program,
                                        const std::vector<std::string>& args);

}  // namespace norvane::testing
