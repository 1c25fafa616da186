// Random kills: SIGKILL the normal norvane-sort (no seam) at a random moment
// of a run over the medium fixture, then kill a second run over some of the
// results, and check each against the tree as it was before the first run.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "tests/reliability/driver.h"
#include "tests/reliability/fixtures.h"
#include "tests/support/temp_tree.h"

namespace norvane::reliability {
namespace {

constexpr int kBatch = 8;

std::vector<SortConfig> RandomConfigs() {
    return {
        {"medium-move", false, false, "move", "nested", "day", "skip"},
        {"medium-recurse-backup", false, true, "recurse", "joined", "month", "keep-both"},
    };
}

}  // namespace

SuiteTally RunRandomKills(const DriverOptions& options, Workspace& workspace) {
    SuiteTally tally;
    tally.name = "random-kills";
    Reporter reporter(options, tally);
    SeededRandom random(options.seed);
    const std::uint64_t fixtureSeed = options.seed + 1;
    const auto maker = [&](const RunPaths& paths) {
        MakeMediumFixture(paths.input, fixtureSeed, options.mediumFiles, options.mediumBytes);
        norvane::testing::WriteFile(paths.outside + "/sentinel", "left alone");
    };
    const auto configs = RandomConfigs();

    // How long a whole run takes, per configuration. Every medium fixture is
    // made alike from one seed, so the first one's manifest serves them all.
    std::vector<std::chrono::microseconds> durations;
    Manifest medium;
    for (const SortConfig& config : configs) {
        const RunPaths paths = MakeAgedRuns(workspace, "timing", 1, maker, false).front();
        const Before before = Observe(paths);
        medium = before.input;
        const ProcessResult result = RunProcess(
            Request(SortCommand(options.sortProgram, config, paths), SortEnvironment(paths, "")));
        durations.push_back(result.elapsed);
        std::printf("  %s: a whole run over %d files takes %.3f s, exit %d\n", config.name.c_str(),
                    options.mediumFiles, static_cast<double>(result.elapsed.count()) / 1e6,
                    result.exitCode);
        reporter.Report(CheckRun(RecordAfter(paths, before, result, config.backup)), result,
                        "whole run, config " + config.name,
                        ReproduceCommand(tally.name, options, config.name, std::nullopt), paths);
    }

    // First runs, killed at a random moment (drawn in order from the seed);
    // some results get a second run.
    struct Kill {
        std::uint64_t point;
        std::size_t config;
        std::chrono::microseconds delay;
    };
    std::vector<Kill> kills;
    for (int i = 0; i < options.randomKills; ++i) {
        const std::size_t which = static_cast<std::size_t>(i) % configs.size();
        const auto delay = std::chrono::microseconds(
            random.Below(static_cast<std::uint64_t>(durations[which].count()) + 1));
        if (!options.onlyK || *options.onlyK == static_cast<std::uint64_t>(i)) {
            kills.push_back({static_cast<std::uint64_t>(i), which, delay});
        }
    }
    std::mutex secondMutex;
    std::vector<std::pair<RunPaths, Before>> forSecondRuns;
    for (std::size_t start = 0; start < kills.size(); start += kBatch) {
        const std::size_t count = std::min<std::size_t>(kBatch, kills.size() - start);
        const auto batch = MakeAgedRuns(workspace, "random", static_cast<int>(count), maker, false);
        ForEachParallel(count, options.jobs, [&](std::size_t i) {
            const Kill& kill = kills[start + i];
            const RunPaths& paths = batch[i];
            const SortConfig& config = configs[kill.config];
            Before before;
            before.input = medium;
            before.outside = TakeManifest(paths.outside);
            const ProcessResult result =
                RunProcess(Request(SortCommand(options.sortProgram, config, paths),
                                   SortEnvironment(paths, ""), kill.delay));
            const RunRecord record = RecordAfter(paths, before, result, config.backup);
            const std::string context =
                "config " + config.name + ", seed " + std::to_string(options.seed) + ", kill " +
                std::to_string(kill.point) + " after " + std::to_string(kill.delay.count()) + " us";
            std::vector<Violation> violations = CheckRun(record);
            if (violations.empty() && result.killed) {
                std::lock_guard lock(secondMutex);
                if (static_cast<int>(forSecondRuns.size()) < options.secondKills) {
                    reporter.Count(PointKind::Kill);
                    forSecondRuns.emplace_back(paths, before);
                    return;
                }
            }
            reporter.Report(std::move(violations), result, context,
                            ReproduceCommand(tally.name, options, "", kill.point), paths,
                            PointKind::Kill);
        });
    }

    // Second runs over what the killed first runs left, killed in their turn.
    const SortConfig second = configs[0];
    std::uint64_t index = 0;
    for (auto& [paths, original] : forSecondRuns) {
        const Before now = Observe(paths);
        const auto delay = std::chrono::microseconds(
            random.Below(static_cast<std::uint64_t>(durations[0].count()) + 1));
        RunPaths secondPaths = paths;
        secondPaths.log = paths.dir + "/log-second.txt";
        const ProcessResult result =
            RunProcess(Request(SortCommand(options.sortProgram, second, secondPaths),
                               SortEnvironment(secondPaths, ""), delay));
        RunRecord record = RecordAfter(secondPaths, original, result, false);
        record.temporariesBefore = now.temporaries;
        record.besideTemporariesBefore = now.besideTemporaries;
        // Nothing of the tree from before the first run may be lost; this
        // run's log names the tree as this run found it.
        std::vector<Violation> violations;
        for (Violation& violation : CheckRun(record)) {
            if (violation.kind != "log") {
                violations.push_back(std::move(violation));
            }
        }
        RunRecord fromNow = record;
        fromNow.before = now.input;
        for (Violation& violation : CheckRun(fromNow)) {
            if (violation.kind == "log") {
                violations.push_back(std::move(violation));
            }
        }
        reporter.Report(std::move(violations), result,
                        "second run " + std::to_string(index) + " killed after " +
                            std::to_string(delay.count()) + " us",
                        ReproduceCommand(tally.name, options, "", std::nullopt), secondPaths,
                        PointKind::Kill);
        ++index;
    }
    return tally;
}

}  // namespace norvane::reliability
