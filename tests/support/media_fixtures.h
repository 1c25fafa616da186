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

// The Exif Make and Model to write; an empty text is left out.
struct PhotoCamera {
    std::string make;
    std::string model;
};

// The same, taken by `camera` (MakePhoto's photos are by the make "Norvane
// test").
void MakePhotoBy(const std::string& path, PhotoFormat format, const PhotoDates& dates,
                 const PhotoCamera& camera);

// The kinds of ISO media photo made below: HEIC (an HEVC image item) and
// AVIF (an AV1 one).
enum class IsoMediaPhoto { Heic, Avif };

// The boxes of a small ISO media photo whose Exif item holds `exifTiff` (an
// Exif block, as a TIFF file holds it), the way cameras and phones write
// them: ftyp, then meta (hdlr, pitm, iinf, iloc, iprp) and mdat. Only the
// image data is a stand-in.
std::string IsoMediaPhotoBytes(IsoMediaPhoto kind, const std::string& exifTiff);

// Such a photo at `path` with those dates.
void MakeIsoMediaPhoto(const std::string& path, IsoMediaPhoto kind, const PhotoDates& dates);

// An ISO media box: its size, its type, then `content`; a full box has its
// version and flags first.
std::string IsoMediaBox(const std::string& type, const std::string& content);
std::string IsoMediaFullBox(const std::string& type, const std::string& content,
                            unsigned char version = 0);

enum class BoxKind {
    Plain,
    Full,      // version and flags first
    ItemList,  // a full box with a count of one item, as iinf
};

// `levels` boxes of `type` each inside the one before, as a crafted file
// holds them to take a reader that calls itself per level too deep.
std::string NestedIsoMediaBoxes(const std::string& type, int levels, BoxKind kind);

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

// The same for a Live Photo's motion whose com.apple.quicktime.content.identifier
// is `contentIdentifier` (none when empty).
bool MakeLivePhotoMotion(const std::string& path, const std::string& contentIdentifier);

// Runs `program` with `args`; its standard output, or nothing when it could
// not run or failed.
std::optional<std::string> RunForOutput(const std::string& program,
                                        const std::vector<std::string>& args);

}  // namespace norvane::testing
