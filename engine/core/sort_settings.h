#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace norvane {

class FolderTemplate;

// Which time stamp of an item names its group.
enum class TimeStampKind : int {
    LastModified = 0,
    Created = 1,
    LastAccessed = 2,
    // The date a photo or video was taken, read from the file; files without
    // one go by their last write.
    DateTaken = 3,
};

// Where a run by date taken finds an item's date.
enum class DateSource : int {
    Embedded = 0,  // the photo's or video's own metadata
    Sidecar = 1,   // the JSON file a photo export wrote beside it
    Name = 2,      // a date in the file's name
    Modified = 3,  // the file's last write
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

// The answer chosen before a run for every name that is taken: ask each
// time, or always one decision.
enum class ConflictChoice {
    Ask,
    Skip,
    Replace,
    KeepBoth,
};

// A clock shift: `seconds` added to the embedded dates taken of the files
// of camera `cameraModel` (Exif's model, compared exactly), or of every file
// when it is empty.
struct ClockShift {
    std::string cameraModel;
    std::int64_t seconds = 0;

    friend bool operator==(const ClockShift&, const ClockShift&) = default;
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
    // A template of the user's own for the group folders' names; when it
    // is set, depth, layout and names are not used.
    std::shared_ptr<const FolderTemplate> folderTemplate;
    // A template of file names (FolderTemplate::ParseFileName): when it is
    // set, each placed file takes the name it writes, and its sidecars the
    // same name with their own endings.
    std::shared_ptr<const FolderTemplate> renameTemplate;
    // Whether a renamed file's extension is written in lower case.
    bool lowerExtension = false;
    SubfolderMode subfolderMode = SubfolderMode::Move;
    // In a run by date taken, the sources of an item's date in the order they
    // are tried: the first that gives a date within bounds wins, and an item
    // that none gives one goes by its last write.
    std::vector<DateSource> dateSources{DateSource::Embedded, DateSource::Sidecar, DateSource::Name,
                                        DateSource::Modified};
    // Junk (see IsJunkName) stays where it is unless this is turned off.
    bool leaveJunk = true;
    // The instant the run began: whole seconds since 1970-01-01 00:00:00
    // UTC (0 before the first run) and the nanoseconds within that second.
    // Entries created at or after it are left where they are.
    std::int64_t runStartTime = 0;
    std::int32_t runStartNanoseconds = 0;
    // Shifts of the embedded dates taken, in the order given.
    std::vector<ClockShift> clockShifts;
    // When a day begins, in minutes after midnight: a clock before it counts
    // for the day before.
    int dayStartMinutes = 0;
};

}  // namespace norvane
