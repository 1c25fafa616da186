#pragma once

// The date a photo or video was taken, read from the file itself.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/calendar_time.h"
#include "engine/metadata/photo_date.h"

namespace norvane {

// Whether the name's extension is one of the photo, raw or video formats
// whose date taken can be read. Other files are never opened for it.
bool MayHoldDateTaken(std::string_view name);

// The date taken of the regular file `name` in the open folder `folderFd`.
// The file is opened without following a link and without changing its
// access time where the system allows, read through that descriptor only as
// far as the metadata needs, and closed. No date for anything else: a link,
// a folder, an unreadable or damaged file, a format without one.
std::optional<TakenDate> ReadDateTakenAt(int folderFd, const char* name);

// The same for a file already open as `fd`.
std::optional<TakenDate> ReadDateTaken(int fd);

// The Exif maker and model of the photo `name` in the open folder, opened
// and read as for its date taken; none for a video, a link, anything that
// is no photo or names no camera.
std::optional<CameraModel> ReadCameraAt(int folderFd, const char* name);

// Apple's content identifier of the Live Photo still or motion `name` in
// the open folder, opened and read as for its date taken; none where it
// carries none.
std::optional<std::string> ReadContentIdentifierAt(int folderFd, const char* name);

}  // namespace norvane
