#pragma once

// How each item of a run was grouped: which clock named its group, and, for a
// sidecar, which main file it followed.

#include <cstdint>
#include <string_view>

#include "engine/core/sort_settings.h"

namespace norvane {

enum class GroupClock {
    FileStamp,     // the chosen file clock: modified, created or accessed
    DateTaken,     // the date the photo or video was taken: see dateSource
    ModifiedTime,  // a run by date taken, but the item has none: its last write
    MainFile,      // a sidecar: the group of its main file
};

struct Grouping {
    GroupClock clock = GroupClock::FileStamp;
    // For a sidecar: the main file it followed (the first in name order) and,
    // when another main file of that name went to another group, that one.
    std::string_view mainFile;
    std::string_view otherMainFile;
    // In a run by date taken, where the date came from (for a sidecar, its
    // main file's).
    DateSource dateSource = DateSource::Modified;
    // For a date taken: the clock shift applied to it, in seconds (0: none).
    std::int64_t clockShiftSeconds = 0;
};

}  // namespace norvane
