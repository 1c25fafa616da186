#pragma once

// Runs over the small fixture, shared by the suites that kill or fail the
// program at chosen calls.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/reliability/driver.h"

namespace norvane::reliability {

// The small fixture, with a sidecar when `config` renames the files.
std::function<void(const RunPaths&)> SmallMaker(std::uint64_t seed, const SortConfig& config);

// The record of a run of `config` for the checker: renamed files are found
// by their contents under any name in their group folders.
RunRecord RecordOfRun(const RunPaths& paths, const Before& before, const ProcessResult& result,
                      const SortConfig& config);

// What an undo must give back: folders by their paths, everything else with
// its contents, mode and time. A folder's own time changes as items leave it.
std::vector<Violation> CompareWithBefore(const Manifest& before, const Manifest& after);

// Mounts the other file system's "2019" over the input's, for one run.
bool Attach(Workspace& workspace, const RunPaths& paths, std::string* error);
void Detach(Workspace& workspace, const RunPaths& paths);

struct CleanRun {
    std::uint64_t changes = 0;                                  // calls that change the file system
    std::vector<std::pair<std::string, std::uint64_t>> counts;  // per kind of call
    Manifest after;
    int exitCode = -1;
    bool ran = false;
};

// One run without a fault of `program`, checked like every other run; with
// the seam's counts when the program has the seam.
CleanRun RunClean(const DriverOptions& options, Workspace& workspace, const SortConfig& config,
                  Reporter& reporter, const std::string& program, const std::string& suite);

}  // namespace norvane::reliability
