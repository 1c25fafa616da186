// Kill at every step: the build with the fault seam ends itself with SIGKILL
// just before its K-th change to the file system, for every K from 1 to the
// number a clean run makes, on the small fixture; with and without backup, on
// one file system and across two (the earlier group folder "2019" is another
// file system, so moves into it copy and then remove); and a run that renames
// its files by the day and a count, a sidecar following its photo, which is
// run again to the end after one kill and taken back after the next: the
// undo must give every file its old name.

#include <cstdio>
#include <optional>

#include "tests/reliability/driver.h"
#include "tests/reliability/small_runs.h"

namespace norvane::reliability {
namespace {

constexpr std::size_t kBatch = 60;

std::vector<SortConfig> KillConfigs() {
    return {
        {"same-move", false, false, "move", "joined", "year", "skip"},
        {"same-recurse-backup", false, true, "recurse", "nested", "year", "keep-both"},
        {"cross-leave-backup", true, true, "leave", "nested", "month", "skip"},
        {"cross-move", true, false, "move", "nested", "year", "skip"},
        {"same-move-renamed", false, false, "move", "nested", "year", "skip", "%Y%m%d-{n}"},
    };
}

struct KilledRun {
    std::uint64_t k = 0;
    Before original;
    Before afterKill;
};

std::string ContextOf(const SortConfig& config, const DriverOptions& options, std::uint64_t k) {
    return "config " + config.name + ", seed " + std::to_string(options.seed) +
           ", K=" + std::to_string(k);
}

// Kills the run before its K-th change and checks what it left. Returns what
// the resumed run needs when every invariant held.
std::optional<KilledRun> KillAt(const DriverOptions& options, Workspace& workspace,
                                const SortConfig& config, const RunPaths& paths, std::uint64_t k,
                                Reporter& reporter) {
    const std::string context = ContextOf(config, options, k);
    std::string error;
    if (!Attach(workspace, paths, &error)) {
        std::printf("  %s: %s\n", context.c_str(), error.c_str());
        return std::nullopt;
    }
    KilledRun run;
    run.k = k;
    run.original = Observe(paths);
    const ProcessResult result =
        RunProcess(Request(SortCommand(options.sortWithFaultsProgram, config, paths),
                           SortEnvironment(paths, "any:" + std::to_string(k) + ":kill")));
    const RunRecord record = RecordOfRun(paths, run.original, result, config);
    std::vector<Violation> violations = CheckRun(record);
    if (!result.killed) {
        violations.push_back({"error", "the run was not killed at its change " + std::to_string(k) +
                                           " (exit " + std::to_string(result.exitCode) + ")"});
    }
    if (!violations.empty()) {
        Detach(workspace, paths);
        reporter.Report(std::move(violations), result, context,
                        ReproduceCommand("kill-steps", options, config.name, k), paths,
                        PointKind::Kill);
        return std::nullopt;
    }
    reporter.Count(PointKind::Kill);
    run.afterKill = Observe(paths);
    return run;
}

// Runs the normal build to the end over what the killed run left (without a
// backup: one exists or was cut off) and checks against the tree as it was
// before the killed run.
void Resume(const DriverOptions& options, Workspace& workspace, const SortConfig& config,
            const RunPaths& paths, const KilledRun& killed, Reporter& reporter) {
    SortConfig resume = config;
    resume.backup = false;
    RunPaths resumePaths = paths;
    resumePaths.log = paths.dir + "/log-resumed.txt";
    const ProcessResult result = RunProcess(Request(
        SortCommand(options.sortProgram, resume, resumePaths), SortEnvironment(resumePaths, "")));
    RunRecord record = RecordOfRun(resumePaths, killed.original, result, resume);
    record.temporariesBefore = killed.afterKill.temporaries;
    record.besideTemporariesBefore = killed.afterKill.besideTemporaries;
    std::vector<Violation> violations;
    for (Violation& violation : CheckRun(record)) {
        if (violation.kind != "log") {
            violations.push_back(std::move(violation));
        }
    }
    // This run's log names the tree as this run found it.
    RunRecord fromKill = record;
    fromKill.before = killed.afterKill.input;
    for (Violation& violation : CheckRun(fromKill)) {
        if (violation.kind == "log") {
            violations.push_back(std::move(violation));
        }
    }
    Detach(workspace, paths);
    reporter.Report(std::move(violations), result,
                    ContextOf(config, options, killed.k) + ", run again to the end",
                    ReproduceCommand("kill-steps", options, config.name, killed.k), resumePaths);
}

// Takes the killed run back with the normal build: every file must be back
// under its old name, as it was before the killed run.
void TakeBack(const DriverOptions& options, Workspace& workspace, const SortConfig& config,
              const RunPaths& paths, const KilledRun& killed, Reporter& reporter) {
    RunPaths undoPaths = paths;
    undoPaths.log = paths.dir + "/log-undo.txt";
    const ProcessResult result =
        RunProcess(Request({options.sortProgram, "--undo", "--log=" + undoPaths.log, paths.input},
                           SortEnvironment(undoPaths, "")));
    std::vector<Violation> violations;
    // A run killed before its journal began has nothing to take back.
    const bool changedByTheKilledRun =
        !CompareWithBefore(killed.original.input, killed.afterKill.input).empty();
    if (result.exitCode != 0 && changedByTheKilledRun) {
        violations.push_back(
            {"error", "the undo exited " + std::to_string(result.exitCode) + ": " + result.output});
    }
    for (Violation& violation :
         CompareWithBefore(killed.original.input, TakeManifest(paths.input))) {
        violations.push_back(std::move(violation));
    }
    Detach(workspace, paths);
    reporter.Report(std::move(violations), result,
                    ContextOf(config, options, killed.k) + ", taken back",
                    ReproduceCommand("kill-steps", options, config.name, killed.k), undoPaths);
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
        const std::vector<std::uint64_t> steps = KillSteps(options, clean.changes);
        for (std::size_t start = 0; start < steps.size(); start += kBatch) {
            const std::size_t count = std::min<std::size_t>(kBatch, steps.size() - start);
            const auto batch =
                MakeAgedRuns(workspace, "kill-" + config.name, static_cast<int>(count),
                             SmallMaker(options.seed, config), config.crossDevice);
            std::vector<std::optional<KilledRun>> killed(batch.size());
            ForEachParallel(batch.size(), options.jobs, [&](std::size_t i) {
                killed[i] =
                    KillAt(options, workspace, config, batch[i], steps[start + i], reporter);
            });
            // The runs that kept every invariant are run again to the end, as
            // a person would after a crash, once the clock has moved past the
            // entries the killed run made.
            WaitPastThisSecond();
            ForEachParallel(batch.size(), options.jobs, [&](std::size_t i) {
                if (!killed[i]) {
                    return;
                }
                if (!config.rename.empty() && killed[i]->k % 2 == 0) {
                    TakeBack(options, workspace, config, batch[i], *killed[i], reporter);
                } else {
                    Resume(options, workspace, config, batch[i], *killed[i], reporter);
                }
            });
        }
    }
    return tally;
}

}  // namespace norvane::reliability
