// Kill at every step: the build with the fault seam ends itself with SIGKILL
// just before its K-th change to the file system, for every K from 1 to the
// number a clean run makes, on the small fixture; with and without backup, on
// one file system and across two (the earlier group folder "2019" is another
// file system, so moves into it copy and then remove).

#include <cstdio>

#include "tests/reliability/driver.h"
#include "tests/reliability/small_runs.h"

namespace norvane::reliability {
namespace {

constexpr int kBatch = 60;

std::vector<SortConfig> KillConfigs() {
    return {
        {"same-move", false, false, "move", "joined", "year", "skip"},
        {"same-recurse-backup", false, true, "recurse", "nested", "year", "keep-both"},
        {"cross-leave-backup", true, true, "leave", "nested", "month", "skip"},
        {"cross-move", true, false, "move", "nested", "year", "skip"},
    };
}

}  // namespace

SuiteTally RunKillSteps(const DriverOptions& options, Workspace& workspace) {
    SuiteTally tally;
    tally.name = "kill-steps";
    Reporter reporter(options, tally);
    for (const SortConfig& config : KillConfigs()) {
        if (!options.onlyConfig.empty() && options.onlyConfig != config.name) {
            continue;
        }
        if (config.crossDevice && !workspace.mountsUnavailableReason().empty()) {
            tally.skipped.push_back(config.name + ": " + workspace.mountsUnavailableReason());
            continue;
        }
        const CleanRun clean = RunClean(options, workspace, config, reporter,
                                        options.sortWithFaultsProgram, tally.name);
        if (clean.changes == 0) {
            tally.skipped.push_back(config.name + ": the clean run reported no changes");
            continue;
        }
        std::uint64_t first = 1;
        std::uint64_t last = clean.changes;
        if (options.onlyK) {
            first = last = *options.onlyK;
        }
        for (std::uint64_t start = first; start <= last; start += kBatch) {
            const int count = static_cast<int>(std::min<std::uint64_t>(kBatch, last - start + 1));
            const auto batch = MakeAgedRuns(workspace, "kill-" + config.name, count,
                                            SmallMaker(options.seed), config.crossDevice);
            ForEachParallel(batch.size(), options.jobs, [&](std::size_t i) {
                const std::uint64_t k = start + i;
                const RunPaths& paths = batch[i];
                const std::string context = "config " + config.name + ", seed " +
                                            std::to_string(options.seed) +
                                            ", K=" + std::to_string(k);
                std::string error;
                if (!Attach(workspace, paths, &error)) {
                    std::printf("  %s: %s\n", context.c_str(), error.c_str());
                    return;
                }
                const Before before = Observe(paths);
                const ProcessResult result = RunProcess(
                    Request(SortCommand(options.sortWithFaultsProgram, config, paths),
                            SortEnvironment(paths, "any:" + std::to_string(k) + ":kill")));
                const RunRecord record = RecordAfter(paths, before, result, config.backup);
                std::vector<Violation> violations = CheckRun(record);
                if (!result.killed) {
                    violations.push_back({"error", "the run was not killed at its change " +
                                                       std::to_string(k) + " (exit " +
                                                       std::to_string(result.exitCode) + ")"});
                }
                Detach(workspace, paths);
                reporter.Report(std::move(violations), result, context,
                                ReproduceCommand("kill-steps", options, config.name, k), paths,
                                PointKind::Kill);
            });
        }
    }
    return tally;
}

}  // namespace norvane::reliability
