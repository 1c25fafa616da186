#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/calendar_time.h"
#include "engine/core/sort_settings.h"
#include "engine/core/time_stamp.h"

namespace norvane {

// One entry of a folder listing. Stamps are read without following links; a
// stamp the file system does not record (or that cannot be read) has no value.
struct FolderEntry {
    std::string fullPath;  // the listed folder's path with its trailing '/', then the name
    std::string name;
    bool isFolder = false;  // a real directory; a symbolic link never is one
    bool isDots = false;    // "." or ".."
    std::optional<TimeStamp> created;
    std::optional<TimeStamp> lastWritten;
    std::optional<TimeStamp> lastAccessed;
    // Set by the walk in a run by date taken: the clock time the item
    // groups by (its date taken, or for a sidecar its main file's clock);
    // in a run by a file clock, for a file that travels with another (a
    // raw file's JPEG), that one's clock.
    std::optional<CalendarTime> taken;
    // Set with it: where that date came from, the last write included.
    std::optional<DateSource> dateSource;
    // Set by the walk when the folder template names the camera: the
    // camera of this photo, or for a sidecar of its main file.
    std::optional<std::string> camera;
    // Set by the walk when the folder template names the kind and the
    // extension names none: the kind the file's first bytes show ("Photos"),
    // empty when they show none.
    std::string_view kindByContent;
    // Set by the walk for a sidecar in a run by date taken, and for a file
    // that travels with another in any run: the name of its main file, whose
    // kind and extension a folder template writes for it.
    std::optional<std::string> groupsAs;
    // Set by the walk for a sidecar that follows its main file in a run by
    // a file clock that renames files: the clock its main file grouped by.
    std::optional<CalendarTime> mainFileClock;
    // The lstat the listing took. Its type, identity, size and last write
    // are always read, whatever stamps were wanted: they name the item in
    // the run journal, and a move takes them for what it moves.
    struct stat status {};
};

}  // namespace norvane
