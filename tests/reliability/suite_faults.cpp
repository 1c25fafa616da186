// Injected errors: the build with the fault seam makes the first, second and
// last call of each kind fail with ENOSPC, EIO, EACCES, EPERM, EROFS, EDQUOT,
// EEXIST and EINTR; then, as a check from outside the program, strace makes a
// handful of system calls of the normal build fail the same way.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/reliability/small_runs.h"

namespace norvane::reliability {
namespace {

// An error in both forms needed: the name goes into the fault setting or the strace option, the
// value into the record that CheckRun judges.
struct NamedError {
    const char* name;
    int value;
};

constexpr NamedError kErrors[] = {
    {"ENOSPC", ENOSPC}, {"EIO", EIO},       {"EACCES", EACCES}, {"EPERM", EPERM},
    {"EROFS", EROFS},   {"EDQUOT", EDQUOT}, {"EEXIST", EEXIST}, {"EINTR", EINTR},
};

// The last configuration is the one with a rename pattern, which makes SmallMaker add a sidecar
// and RecordOfRun mark the files as renamed.
std::vector<SortConfig> FaultConfigs() {
    return {
        {"same-recurse-backup", false, true, "recurse", "nested", "year", "keep-both"},
        {"cross-move-backup", true, true, "move", "nested", "year", "skip"},
        {"cross-recurse", true, false, "recurse", "nested", "day", "keep-both"},
        // Renamed by the second each file was written, a sidecar with its photo.
        {"same-move-renamed", false, false, "move", "nested", "year", "skip", "%Y%m%d-%H%M%S"},
    };
}

// Makes call number `when` of `syscall` fail with `error`, counting from 1.
struct StraceCase {
    const char* syscall;
    NamedError error;
    int when;
};

constexpr StraceCase kStraceCases[] = {
    {"renameat2", {"EIO", EIO}, 1},
    {"renameat2", {"ENOSPC", ENOSPC}, 4},
    {"copy_file_range", {"ENOSPC", ENOSPC}, 2},
    {"copy_file_range", {"EINTR", EINTR}, 1},
    {"fsync", {"EIO", EIO}, 3},
    {"mkdirat", {"EACCES", EACCES}, 1},
    {"openat", {"EROFS", EROFS}, 40},
    {"write", {"EINTR", EINTR}, 2},
    {"unlinkat", {"EPERM", EPERM}, 1},
    {"utimensat", {"EIO", EIO}, 2},
};

// The first, second and last call of a kind.
std::vector<std::uint64_t> PointsOf(std::uint64_t count) {
    // The set drops duplicates and keeps the points in ascending order. A count of 9 gives 1, 2
    // and 9, a count of 2 gives 1 and 2, a count of 1 gives only 1, and a count of 0 gives
    // nothing.
    std::set<std::uint64_t> points;
    for (const std::uint64_t k : {std::uint64_t{1}, std::uint64_t{2}, count}) {
        if (k >= 1 && k <= count) {
            points.insert(k);
        }
    }
    return {points.begin(), points.end()};
}

// One run to make: call number `k` of kind `op` fails with `error`. Its position in the list of
// points is the number that --k selects.
struct FaultPoint {
    std::string op;
    NamedError error;
    std::uint64_t k;
};

// Uses the clean run twice: its counts tell which calls exist to be failed, and its final tree and
// exit code are the reference for each faulty run. If the clean run gave no counts, there are no
// points and the summary shows 0.
void RunSeamFaults(const DriverOptions& options, Workspace& workspace, const SortConfig& config,
                   SuiteTally& tally, Reporter& reporter) {
    const CleanRun clean =
        RunClean(options, workspace, config, reporter, options.sortWithFaultsProgram, tally.name);
    std::vector<FaultPoint> points;
    for (const auto& [op, count] : clean.counts) {
        // The total is not a kind of call; its calls are already reached through the kinds listed
        // beside it.
        if (op == "any") {
            continue;
        }
        for (const std::uint64_t k : PointsOf(count)) {
            for (const NamedError& error : kErrors) {
                // A kind called three times or more adds 3 x 8 = 24 points, all errors of one call
                // before the next call. If it comes first, point 9 is its second call failing with
                // EIO. Reordering kErrors or the loops would change what a given --k means.
                points.push_back({op, error, k});
            }
        }
    }
    // Point numbers count from 0 in this order; --k=N runs only point N.
    std::vector<std::uint64_t> chosen;
    // Keeps the index into the full list even when --k leaves a single point, so the number
    // printed in a report is the same one that selects it.
    for (std::uint64_t index = 0; index < points.size(); ++index) {
        if (!options.onlyK || *options.onlyK == index) {
            chosen.push_back(index);
        }
    }
    // Atomic because the parallel workers below increment both counters.
    std::atomic<std::uint64_t> absorbed = 0;
    std::atomic<std::uint64_t> reported = 0;
    // 130 chosen points are run in batches of 60, 60 and 10, each with one fresh tree per point.
    for (std::size_t start = 0; start < chosen.size(); start += 60) {
        const std::size_t count = std::min<std::size_t>(60, chosen.size() - start);
        const auto batch = MakeAgedRuns(workspace, "fault-" + config.name, static_cast<int>(count),
                                        SmallMaker(options.seed, config), config.crossDevice);
        ForEachParallel(count, options.jobs, [&](std::size_t i) {
            // `i` counts within the batch and `start` shifts it into the chosen list: in the
            // second batch, i = 5 is chosen[65], which then gives the point's number in the full
            // list.
            const std::uint64_t index = chosen[start + i];
            const FaultPoint& point = points[index];
            const RunPaths& paths = batch[i];
            // The form is kind, call number and error name, so the second call of a kind failing
            // with EIO ends in ":2:EIO".
            const std::string fault =
                point.op + ":" + std::to_string(point.k) + ":" + point.error.name;
            std::string error;
            if (!Attach(workspace, paths, &error)) {
                std::printf("  %s: %s\n", config.name.c_str(), error.c_str());
                return;
            }
            // Must follow Attach and precede the run, since this is the state the result is
            // checked against.
            const Before before = Observe(paths);
            const ProcessResult result =
                RunProcess(Request(SortCommand(options.sortWithFaultsProgram, config, paths),
                                   SortEnvironment(paths, fault)));
            RunRecord record = RecordOfRun(paths, before, result, config);
            record.injectedError = point.error.value;
            // Only a pointer is stored; `clean` lives until this function returns, and the workers
            // just read it.
            record.cleanAfter = &clean.after;
            record.cleanExitCode = clean.exitCode;
            std::vector<Violation> violations = CheckRun(record);
            // The fault asks for an error, not a kill, so a death by SIGKILL is a violation here.
            // RunProcess also kills a program that overruns its timeout, so a hang ends up here
            // too.
            if (result.killed) {
                violations.push_back({"error", "the program died of SIGKILL"});
            }
            // This sorts runs for the summary line only. Whether a run is acceptable was settled
            // by CheckRun above, and ending differently from the clean run adds no violation.
            if (result.exitCode == clean.exitCode &&
                SameOutcome(record.after, clean.after, nullptr, true)) {
                ++absorbed;
            } else {
                ++reported;
            }
            // Comes after the record and the comparison are done, as the tree under "2019" is out
            // of reach once it is unmounted.
            Detach(workspace, paths);
            reporter.Report(std::move(violations), result,
                            "config " + config.name + ", NORVANE_FAULT=" + fault + " (point " +
                                std::to_string(index) + ")",
                            ReproduceCommand(tally.name, options, config.name, index), paths,
                            PointKind::Fault);
        });
    }
    std::printf(
        "  %s: %zu fault points, %llu ended as the clean run did (the engine retried "
        "or the call did not matter), %llu ended otherwise and were reported\n",
        config.name.c_str(), chosen.size(), static_cast<unsigned long long>(absorbed),
        static_cast<unsigned long long>(reported));
}

bool StraceAvailable() {
    // Tests the same fixed path that the command below starts, so a strace found elsewhere through
    // PATH does not count.
    return ::access("/usr/bin/strace", X_OK) == 0;
}

// strace marks each call it tampered with by "(INJECTED)" in its output. Adding the comparison
// counts a line once at most, and a trace file that cannot be opened gives 0.
std::uint64_t InjectedCount(const std::string& traceFile) {
    std::ifstream in(traceFile);
    std::string line;
    std::uint64_t injected = 0;
    while (std::getline(in, line)) {
        injected += line.find("(INJECTED)") != std::string::npos;
    }
    return injected;
}

// Repeats the idea on the program without the seam, one case after another. strace may never reach
// the chosen call, so each case first finds out whether the error was really injected and is
// judged accordingly.
void RunStraceFaults(const DriverOptions& options, Workspace& workspace, SuiteTally& tally,
                     Reporter& reporter) {
    const SortConfig config{
        "strace-cross-recurse-backup", true, true, "recurse", "nested", "year", "keep-both"};
    // The one configuration used here crosses file systems, so without mounts the whole part is
    // skipped and the reason is noted in the tally.
    if (!workspace.mountsUnavailableReason().empty()) {
        tally.skipped.push_back("strace checks: " + workspace.mountsUnavailableReason());
        return;
    }
    if (!StraceAvailable()) {
        tally.skipped.push_back("strace checks: /usr/bin/strace is not installed");
        return;
    }
    // Only the final tree and the exit code of this run are used; the points come from the fixed
    // table instead of counts.
    const CleanRun clean =
        RunClean(options, workspace, config, reporter, options.sortProgram, tally.name);
    // One tree per table row, so batch[i] belongs to kStraceCases[i].
    const auto batch = MakeAgedRuns(workspace, "strace", static_cast<int>(std::size(kStraceCases)),
                                    SmallMaker(options.seed, config), config.crossDevice);
    for (std::size_t i = 0; i < std::size(kStraceCases); ++i) {
        const StraceCase& fault = kStraceCases[i];
        const RunPaths& paths = batch[i];
        std::string error;
        if (!Attach(workspace, paths, &error)) {
            continue;
        }
        // Placed beside the run's folder rather than in it, so the trace is not among the run's
        // own files.
        const std::string trace = paths.dir + "/../strace-" + std::to_string(i) + ".txt";
        // The second row of the table becomes "inject=renameat2:error=ENOSPC:when=4".
        const std::string inject = std::string("inject=") + fault.syscall +
                                   ":error=" + fault.error.name +
                                   ":when=" + std::to_string(fault.when);
        // -f follows threads and child processes as well, and -o sends the trace to its own file,
        // which keeps it out of the program output that RunProcess captures. Tracing just the one
        // system call keeps the file short.
        std::vector<std::string> command = {"/usr/bin/strace",
                                            "-f",
                                            "-qq",
                                            "-o",
                                            trace,
                                            std::string("-e"),
                                            std::string("trace=") + fault.syscall,
                                            "-e",
                                            inject};
        const auto sort = SortCommand(options.sortProgram, config, paths);
        // The sort command has to come last, since strace takes what follows its own options as
        // the program to start.
        command.insert(command.end(), sort.begin(), sort.end());
        const Before before = Observe(paths);
        const ProcessResult result = RunProcess(Request(command, SortEnvironment(paths, "")));
        // RecordAfter is enough here because this configuration renames no files.
        RunRecord record = RecordAfter(paths, before, result, config.backup);
        // Has to be read before the trace file is deleted below. It is false when the program made
        // fewer such calls than `when`.
        const bool injected = InjectedCount(trace) > 0;
        record.injectedError = injected ? fault.error.value : 0;
        record.cleanAfter = &clean.after;
        record.cleanExitCode = clean.exitCode;
        // Without an injection the run was an ordinary one and must exit as the clean run did.
        // With one, the exit code is left open, since the program may either recover or report the
        // failure.
        record.expectedExitCode = injected ? std::nullopt : std::optional<int>(clean.exitCode);
        ::unlink(trace.c_str());
        Detach(workspace, paths);
        std::printf("  strace %s: %s (exit %d)\n", inject.c_str(),
                    injected ? "injected" : "never reached", result.exitCode);
        reporter.Report(CheckRun(record), result, "strace -e " + inject,
                        "strace -f -e " + inject + " norvane-sort ... (" +
                            ReproduceCommand(tally.name, options, config.name, std::nullopt) + ")",
                        paths, PointKind::Fault);
    }
}

}  // namespace

// Runs the seam faults for each selected configuration, then the strace cases. The tally gets its
// name first, because the reproduce commands are built from it.
SuiteTally RunInjectedErrors(const DriverOptions& options, Workspace& workspace) {
    SuiteTally tally;
    tally.name = "faults";
    Reporter reporter(options, tally);
    for (const SortConfig& config : FaultConfigs()) {
        if (!options.onlyConfig.empty() && options.onlyConfig != config.name) {
            continue;
        }
        // Configurations on a single file system still run where mounts are unavailable; the
        // others are listed as skipped with the reason.
        if (config.crossDevice && !workspace.mountsUnavailableReason().empty()) {
            tally.skipped.push_back(config.name + ": " + workspace.mountsUnavailableReason());
            continue;
        }
        RunSeamFaults(options, workspace, config, tally, reporter);
    }
    // No seam configuration is called "strace", so choosing that name passes over the whole loop
    // above and runs this part alone.
    if (options.onlyConfig.empty() || options.onlyConfig == "strace") {
        RunStraceFaults(options, workspace, tally, reporter);
    }
    return tally;
}

}  // namespace norvane::reliability
