#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/folder_entry.h"
#include "engine/core/sort_settings.h"

namespace norvane {

// Whole seconds since 1970-01-01 00:00:00 UTC of a stamp, rounded down. A
// stamp that could not be read counts as second 0. Never fails: stamps before
// 1970 or after 3000 keep their true value.
std::int64_t FileTimeToSeconds(const std::optional<TimeStamp>& stamp);

// The clock time an entry groups by: its chosen stamp in local time (under
// the time-zone rules of the stamp's own date); for DateTaken its date taken,
// or its last write where it has none.
CalendarTime GroupingClock(const FolderEntry& entry, TimeStampKind kind);

// The group folder of an entry relative to the folder that holds it: the
// calendar parts of its grouping clock (on the day before when its time of
// day is before the day's start), depth + 1 of them, in decimal, plain
// or zero-padded (two digits, the year at least four). Nested ("2011/3/14/",
// ending in '/') or joined ("2011314"); empty for NoSelection.
std::string BuildGroupPath(const FolderEntry& entry, const SortSettings& settings);

// The name a file takes in its group folder: its own, or with a rename
// template the one the template writes from the same clock as its group
// (a name that has the template's shape for that date already is kept).
// With a counter {n} in the template, the count goes up from 1 while
// `taken` says the name is taken where the file goes, up to kLastCounter
// (that name is then asked about as any taken one).
using NameTaken = std::function<bool(const std::string& name)>;
inline constexpr std::uint64_t kLastCounter = 9999;
std::string RenamedFileName(const FolderEntry& entry, const SortSettings& settings,
                            const NameTaken& taken = {});

// Whether `name` could be one level of a group path BuildGroupPath makes, at
// any depth, in either layout, plain or padded: decimal digits, after a '-'
// when the year lies before year 1 ("2011", "3", "20110314", "-249",
// "-2491231", "12345"). A folder named so counts as a group folder, which a
// run neither moves nor walks into.
bool IsGroupFolderName(std::string_view name);

// The template the settings name: the user's own, or the built-in one of
// depth, layout and names.
const FolderTemplate& GroupTemplate(const SortSettings& settings);

// Whether a folder named `name`, found where a run places items, counts as a
// group folder under `settings`: one its template could have made as a first
// level (for the built-in templates, IsGroupFolderName).
bool IsGroupFolderNameFor(std::string_view name, const SortSettings& settings);

}  // namespace norvane
