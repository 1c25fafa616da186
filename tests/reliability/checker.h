#pragma once

// The invariants every run must keep, whatever happened to it: no file lost,
// none torn, none overwritten, the backup complete before the first move, a
// run log that parses and names real files, and errors that are reported
// rather than swallowed.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/reliability/manifest.h"

namespace norvane::reliability {

struct RunRecord {
    std::string inputPath;  // as given to the sort, no trailing '/'
    Manifest before;        // the input folder before the run
    Manifest after;         // and after it
    // Everything beside the input folder that the run must leave alone (link
    // targets, a sentinel), before and after.
    Manifest outsideBefore;
    Manifest outsideAfter;

    bool backupRequested = false;
    std::string backupPath;               // input path + "backup"
    std::optional<Manifest> backupAfter;  // when the backup folder exists after the run
    // Temporary entries beside the input folder before and after the run.
    std::vector<std::string> besideTemporariesBefore;
    std::vector<std::string> besideTemporariesAfter;
    // Temporary entries inside the input folder before the run (left by an
    // earlier run that was cut off).
    std::vector<std::string> temporariesBefore;

    std::string logBytes;  // what this run appended to its log
    bool killed = false;
    int exitCode = 0;
    std::string output;  // what the program printed

    int injectedError = 0;  // the errno one call was made to fail with, 0 for none
    // The result of the same run without a fault, for "absorbed" errors.
    const Manifest* cleanAfter = nullptr;
    int cleanExitCode = 0;
    std::optional<int> expectedExitCode;  // for runs whose outcome is known

    // Files that another process appended '+' bytes to during the run: the
    // relative path and the contents it had before.
    std::map<std::string, std::string> growing;

    // The run renamed files by a template: a file may arrive under any name.
    bool renamesFiles = false;
};

struct Violation {
    std::string kind;  // "loss", "torn", "overwrite", "backup", "log", "error", "leftover"
    std::string detail;
};

std::vector<Violation> CheckRun(const RunRecord& run);

// Non-folder entries with contents, mode and modification time, and the set
// of folders: what two runs that ended the same way have in common.
bool SameOutcome(const Manifest& left, const Manifest& right, std::string* firstDifference,
                 bool ignoreFolders = false);

}  // namespace norvane::reliability
