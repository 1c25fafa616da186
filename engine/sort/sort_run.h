#pragma once

// One run of the sort, from the backup offer to the sweep: what the Start
// button and norvane-sort both do once the input folder is settled.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/asker/asker.h"
#include "engine/core/sort_settings.h"
#include "engine/core/time_stamp.h"
#include "engine/sort/sort_counts.h"

namespace norvane {

inline constexpr const char* kContinueWithoutBackupText = "Continue Without Backup?";
inline constexpr const char* kContinueWithoutBackupCaption =
    "We strongly recommended you backup before start!";

struct RunOptions {
    bool makeBackup = true;
    std::string logPath;  // the run log; LogFilePath() unless told otherwise
    // Where the run's journal goes; JournalFolder() unless told otherwise.
    std::string journalFolder;
    // The run start time; the current time when none is given (tests set it),
    // and with it the nanoseconds within that second.
    std::optional<std::int64_t> runStartTime;
    std::int32_t runStartNanoseconds = 0;
    // An import's sources and "copy" or "move", which its journal names.
    std::vector<std::string> importSources;
    std::string importMode;
};

enum class RunEnding {
    Completed,       // walk and sweep done (items may have been skipped or failed)
    BackupDeclined,  // the backup failed and "Continue Without Backup?" was answered No
    Stopped,         // stopped before the end; see stopReason
};

enum class StopReason {
    None,
    Cancelled,       // a cancel was requested, or Cancel answered to a conflict
    StopAnswered,    // Stop answered to any other error; see stopError
    DeviceError,     // Stop answered to a device error (as nobody-to-ask does); see stopError
    LogFailure,      // the run log could not be opened or written
    JournalFailure,  // the run journal could not be made or written; see journalError
};

// The counts come first, as the run kept them (see SortCounts).
struct RunReport : SortCounts {
    RunEnding ending = RunEnding::Completed;
    StopReason stopReason = StopReason::None;
    bool backupAsked = false;     // the run was told to make a backup
    bool backupComplete = false;  // a backup was made and every item arrived
    // Input path + "backup", or the first free "Photosbackup (2)", "(3)", ...
    // when an earlier backup or another item has that name. Empty when no
    // backup was asked for, or its copy was refused before anything arrived.
    std::string backupPath;
    std::error_code logError;      // set when the ending is LogFailure
    std::error_code journalError;  // set when the ending is JournalFailure
    std::string journalPath;       // the run's journal
    std::string runId;             // what --undo=RUN takes
    // The error answered with Stop (StopAnswered, DeviceError).
    std::error_code stopError;
    std::string logPath;
    // The input path as the walk gives it (with its trailing '/'): what the
    // caller opens in the file manager.
    std::string folderToOpen;
    // The instant the sort began, after the backup: entries born at or after
    // it were left where they are. Zero when the run stopped before it.
    TimeStamp runStart;
    // The junk left where it is (leftJunk counts it all): the first
    // RunContext::kJunkListed paths.
    std::vector<std::string> junkPaths;
    // An import's backups, one beside each source it moved from, and
    // whether every item of it arrived.
    struct SourceBackup {
        std::string path;
        bool complete = false;
    };
    std::vector<SourceBackup> sourceBackups;
};

// Runs steps from the backup to the sweep on `settings`, which it leaves as
// they are: the run start it takes comes back in the report. Questions and
// progress go through `asker`; the run never prints or shows anything.
// The caller settles the input folder first: an empty inputPath runs nothing.
// A stop answered to a device error (ENOSPC, EDQUOT, EROFS, EIO) is reported
// as DeviceError, any other as StopAnswered.
RunReport RunSort(const SortSettings& settings, Asker& asker, const RunOptions& options);

class RunContext;

// The same run without a backup (options.makeBackup is not looked at),
// whose items `walk` places: for a run whose items come from elsewhere into
// the group folders of `settings.inputPath`, which the sweep then tidies.
RunReport RunWithoutBackup(const SortSettings& settings, Asker& asker, const RunOptions& options,
                           const std::function<void(RunContext&)>& walk);

}  // namespace norvane
