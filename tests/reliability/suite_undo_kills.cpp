// Undo killed at every step: each small folder is sorted by the normal
// build, then taken back by the build with the fault seam, which ends itself
// with SIGKILL just before its K-th change, K = 1 ... the changes of a whole
// undo; then the normal build takes the run back again. The folder must then
// be as it was before the sort (every path, the bytes, mode and modification
// time of every file and link), with nothing outside it changed.

#include <algorithm>
#include <cstdio>
#include <optional>

#include "tests/reliability/driver.h"
#include "tests/reliability/small_runs.h"

namespace norvane::reliability {
namespace {

constexpr std::size_t kBatch = 40;

std::vector<SortConfig> UndoConfigs() {
    return {
        {"undo-move-nested", false, false, "move", "nested", "year", "keep-both"},
        {"undo-recurse-joined", false, false, "recurse", "joined", "month", "keep-both"},
        {"undo-cross-move", true, false, "move", "nested", "year", "keep-both"},
    };
}

std::vector<std::string> UndoCommand(const std::string& program, const RunPaths& paths) {
    return {program, "--undo", "--log=" + paths.log, paths.input};
}

// Whether the folder's one run is listed as taken back: an undo killed after
// its journal's end, while that journal was being compressed, has finished,
// and running it again finds nothing left to take back.
bool ListedAsTakenBack(const DriverOptions& options, const RunPaths& paths) {
    const ProcessResult listed = RunProcess(
        Request({options.sortProgram, "--list-runs", paths.input}, SortEnvironment(paths, "")));
    const std::string& out = listed.output;
    const std::string end = "  taken back\n";
    return listed.exitCode == 0 && std::count(out.begin(), out.end(), '\n') == 1 &&
           out.size() > end.size() && out.compare(out.size() - end.size(), end.size(), end) == 0;
}

struct UndoPoint {
    std::optional<std::uint64_t> k;  // none: a whole undo, counted
    std::uint64_t changes = 0;       // the whole undo's, when counted
};

// Sorts, takes back (killed at K, or whole with counts), takes back again and
// checks. False when the run could not be set up.
bool SortAndTakeBack(const DriverOptions& options, Workspace& workspace, const SortConfig& config,
                     const RunPaths& paths, UndoPoint& point, Reporter& reporter) {
    const std::string context =
        "config " + config.name + ", seed " + std::to_string(options.seed) +
        (point.k ? ", undo killed at K=" + std::to_string(*point.k) : ", undo counted");
    std::string error;
    if (!Attach(workspace, paths, &error)) {
        std::printf("  %s: %s\n", context.c_str(), error.c_str());
        return false;
    }
    const Before before = Observe(paths);
    std::vector<Violation> violations;
    const ProcessResult sorted = RunProcess(
        Request(SortCommand(options.sortProgram, config, paths), SortEnvironment(paths, "")));
    if (sorted.exitCode != 0 && sorted.exitCode != 1) {
        violations.push_back({"error", "the sort exited " + std::to_string(sorted.exitCode)});
    }
    const std::string counts = paths.dir + "/undo-counts";
    const std::string fault = point.k ? "any:" + std::to_string(*point.k) + ":kill" : "";
    const ProcessResult first =
        RunProcess(Request(UndoCommand(options.sortWithFaultsProgram, paths),
                           SortEnvironment(paths, fault, point.k ? "" : counts)));
    if (point.k && !first.killed) {
        violations.push_back({"error", "the undo was not killed at its change " +
                                           std::to_string(*point.k) + " (exit " +
                                           std::to_string(first.exitCode) + ")"});
    }
    ProcessResult last = first;
    if (point.k) {
        last = RunProcess(
            Request(UndoCommand(options.sortProgram, paths), SortEnvironment(paths, "")));
    } else {
        for (const auto& [name, count] : ReadCounts(counts)) {
            point.changes = name == "any" ? count : point.changes;
        }
    }
    if (last.exitCode != 0 && !(point.k && ListedAsTakenBack(options, paths))) {
        violations.push_back({"error", "the undo run to the end exited " +
                                           std::to_string(last.exitCode) + ": " + last.output});
    }
    for (Violation& violation : CompareWithBefore(before.input, TakeManifest(paths.input))) {
        violations.push_back(std::move(violation));
    }
    for (Violation& violation : CompareWithBefore(before.outside, TakeManifest(paths.outside))) {
        violation.detail = "outside the folder: " + violation.detail;
        violations.push_back(std::move(violation));
    }
    Detach(workspace, paths);
    reporter.Report(std::move(violations), last, context,
                    ReproduceCommand("undo-kill-steps", options, config.name, point.k), paths,
                    point.k ? PointKind::Kill : PointKind::None);
    return true;
}

}  // namespace

SuiteTally RunUndoKillSteps(const DriverOptions& options, Workspace& workspace) {
    SuiteTally tally;
    tally.name = "undo-kill-steps";
    Reporter reporter(options, tally);
    for (const SortConfig& config : UndoConfigs()) {
        if (!options.onlyConfig.empty() && options.onlyConfig != config.name) {
            continue;
        }
        if (config.crossDevice && !workspace.mountsUnavailableReason().empty()) {
            tally.skipped.push_back(config.name + ": " + workspace.mountsUnavailableReason());
            continue;
        }
        UndoPoint whole;
        const RunPaths counted = MakeAgedRuns(workspace, "undo-count-" + config.name, 1,
                                              SmallMaker(options.seed, config), config.crossDevice)
                                     .front();
        if (!SortAndTakeBack(options, workspace, config, counted, whole, reporter) ||
            whole.changes == 0) {
            tally.skipped.push_back(config.name + ": a whole undo reported no changes");
            continue;
        }
        std::printf("  %s: a whole undo makes %llu changes\n", config.name.c_str(),
                    static_cast<unsigned long long>(whole.changes));
        const std::vector<std::uint64_t> steps = KillSteps(options, whole.changes);
        for (std::size_t start = 0; start < steps.size(); start += kBatch) {
            const std::size_t count = std::min<std::size_t>(kBatch, steps.size() - start);
            const auto batch =
                MakeAgedRuns(workspace, "undo-kill-" + config.name, static_cast<int>(count),
                             SmallMaker(options.seed, config), config.crossDevice);
            ForEachParallel(batch.size(), options.jobs, [&](std::size_t i) {
                UndoPoint point{steps[start + i], 0};
                SortAndTakeBack(options, workspace, config, batch[i], point, reporter);
            });
        }
    }
    return tally;
}

}  // namespace norvane::reliability
