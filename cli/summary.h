#pragma once

// What norvane-sort says when a run has ended, and the exit status.

#include <optional>
#include <string>

#include "engine/asker/asker.h"
#include "engine/sort/sort_run.h"

namespace norvane::cli {

inline constexpr int kExitAllPlaced = 0;
inline constexpr int kExitSomeNotPlaced = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitStopped = 3;

// Leaving entries alone that are newer than the run is not a failure.
int ExitCode(const RunReport& report);

// The counts and where the log (and the backup) are; one "Name: value" line each.
// A run by date taken also says which clock grouped the placed items.
std::string SummaryText(const RunReport& report, bool backupWanted,
                        bool groupedByDateTaken = false);

// Why a run that did not complete ended, as the lines to print (empty for a
// completed run).
struct StopContext {
    bool nobodyToAsk = false;
    bool interrupted = false;  // by Ctrl-C or SIGTERM
    std::optional<ErrorReport> lastError;
};
std::string StopText(const RunReport& report, const StopContext& context);

// "Disk full while accessing %1." or "<cause> while accessing %1.", as the
// dialog says it.
std::string LogFailureText(std::error_code cause, const std::string& logPath);

}  // namespace norvane::cli
