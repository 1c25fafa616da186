// Random kills: SIGKILL the normal norvane-sort (no seam) at a random moment
// of a run over the medium fixture, then kill a second run over some of the
// results, and check each against the tree as it was before the first run.

#include <algorithm>
#include <chrono>
#include <cstdio>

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

    // How long a whole run takes, per configuration.
    std::vector<std::chrono::microseconds> durations;
    for (const SortConfig& config : configs) {
        const RunPaths paths = MakeAgedRuns(workspace, "timing", 1, maker, false).front();
        const Before before = Observe(paths);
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

    // First runs, killed at a random moment; some results get a second run.
    std::vector<std::pair<RunPaths, Before>> forSecondRuns;
    for (int done = 0; done < options.randomKills;) {
        const int count = std::min(kBatch, options.randomKills - done);
        for (const RunPaths& paths : MakeAgedRuns(workspace, "random", count, maker, false)) {
            const std::size_t which = static_cast<std::size_t>(done) % configs.size();
            const SortConfig& config = configs[which];
            const auto delay = std::chrono::microseconds(
                random.Below(static_cast<std::uint64_t>(durations[which].count()) + 1));
            const std::uint64_t point = static_cast<std::uint64_t>(done);
            ++done;
            if (options.onlyK && *options.onlyK != point) {
                RemoveTree(paths.dir);
                continue;
            }
            const Before before = Observe(paths);
            const ProcessResult result =
                RunProcess(Request(SortCommand(options.sortProgram, config, paths),
                                   SortEnvironment(paths, ""), delay));
            const RunRecord record = RecordAfter(paths, before, result, config.backup);
            const std::string context =
                "config " + config.name + ", seed " + std::to_string(options.seed) + ", kill " +
                std::to_string(point) + " after " + std::to_string(delay.count()) + " us";
            const bool keepForSecond =
                static_cast<int>(forSecondRuns.size()) < options.secondKills && result.killed;
            std::vector<Violation> violations = CheckRun(record);
            if (keepForSecond && violations.empty()) {
                reporter.Count(PointKind::Kill);
                forSecondRuns.emplace_back(paths, before);
                continue;
            }
            reporter.Report(std::move(violations), result, context,
                            ReproduceCommand(tally.name, options, "", point), paths,
                            PointKind::Kill);
        }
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
