#pragma once

#include <cstdint>
#include <string>

namespace norvane {

// Which time stamp of an item names its group.
enum class TimeStampKind : int {
    LastModified = 0,
    Created = 1,
    LastAccessed = 2,
    // The date a photo or video was taken, read from the file; files without
    // one go by their last write.
    DateTaken = 3,
};

// How many calendar parts name a group: depth + 1, year first. NoSelection
// (the dialog's depth box with nothing selected) gives no parts at all.
enum class FolderDepth : int {
    NoSelection = -1,
    Year = 0,
    Month = 1,
    Day = 2,
    Hour = 3,
    Minute = 4,
    Second = 5,
};

// One folder per calendar part, or all parts joined into one folder name.
// Every value other than MultipleLevel counts as single level.
enum class FolderLayout : int {
    MultipleLevel = 0,
    SingleLevel = 1,
};

// How the calendar parts of a group folder's name are written: plain
// ("2011/3/14", "2011314") or zero-padded ("2011/03/14", "20110314"), which
// file managers sort in date order and whose joined form is unambiguous.
enum class GroupNames : int {
    Plain = 0,
    Padded = 1,
};

// What the walk does with a subfolder of the walked folder.
enum class SubfolderMode : int {
    Move = 0,
    DontMove = 1,
    Recursive = 2,
};

// The settings of one run.
struct SortSettings {
    // The folder as the front end settled it (CheckInputFolder gives it
    // whole, without trailing slashes). The run adds the '/' the backup, the
    // walk and the sweep take.
    std::string inputPath;
    TimeStampKind timeStampKind = TimeStampKind::LastModified;
    FolderDepth depth = FolderDepth::Year;
    FolderLayout layout = FolderLayout::MultipleLevel;
    GroupNames names = GroupNames::Plain;
    SubfolderMode subfolderMode = SubfolderMode::Move;
    // Junk (see IsJunkName) stays where it is unless this is turned off.
    bool leaveJunk = true;
    // The instant the run began: whole seconds since 1970-01-01 00:00:00
    // UTC (0 before the first run) and the nanoseconds within that second.
    // Entries created at or after it are left where they are.
    std::int64_t runStartTime = 0;
    std::int32_t runStartNanoseconds = 0;
};

}  // namespace norvane
