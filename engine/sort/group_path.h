#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/sort/folder_entry.h"
#include "engine/sort/sort_settings.h"

namespace norvane {

// Whole seconds since 1970-01-01 00:00:00 UTC of a stamp, rounded down. A
// stamp that could not be read counts as second 0. Never fails: stamps before
// 1970 or after 3000 keep their true value.
std::int64_t FileTimeToSeconds(const std::optional<TimeStamp>& stamp);

// The group folder of an entry relative to the folder that holds it: the
// calendar parts of its chosen stamp in local time (under the time-zone rules
// of the stamp's own date), depth + 1 of them, unpadded decimal. Nested
// ("2011/3/14/", ending in '/') or joined ("2011314"); empty for NoSelection.
std::string BuildGroupPath(const FolderEntry& entry, const SortSettings& settings);

}  // namespace norvane
