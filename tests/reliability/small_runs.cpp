/*
 * Prepares and performs one fault-free run over the small fixture, so that its outcome and call
 * counts can serve other runs as a reference. RunClean makes the folders, attaches the earlier
 * group if there is one, observes the tree, runs the program, records the result and detaches
 * again. The mount has to be in place for both observations.
 */
#include "tests/reliability/small_runs.h"

#include <cstdio>

#include "tests/reliability/fixtures.h"

namespace norvane::reliability {

// The seed is captured by value, so the returned function may outlive this call and makes its
// fixture from the same seed each time.
std::function<void(const RunPaths&)> SmallMaker(std::uint64_t seed) {
    return [seed](const RunPaths& paths) {
        MakeSmallFixture({paths.input, paths.outside, paths.earlierGroup, seed});
    };
}

// An empty `earlierGroup` means there is nothing to mount and counts as success; Detach applies
// the same test, so the two stay paired.
bool Attach(Workspace& workspace, const RunPaths& paths, std::string* error) {
    if (paths.earlierGroup.empty()) {
        return true;
    }
    return workspace.BindMount(paths.earlierGroup, paths.input + "/2019", error);
}

void Detach(Workspace& workspace, const RunPaths& paths) {
    if (!paths.earlierGroup.empty()) {
        workspace.Unmount(paths.input + "/2019");
    }
}

CleanRun RunClean(const DriverOptions& options, Workspace& workspace, const SortConfig& config,
                  Reporter& reporter, const std::string& program, const std::string& suite) {
    CleanRun clean;
    const RunPaths paths = MakeAgedRuns(workspace, "clean-" + config.name, 1,
                                        SmallMaker(options.seed), config.crossDevice)
                               .front();
    std::string error;
    if (!Attach(workspace, paths, &error)) {
        std::printf("  %s: %s\n", config.name.c_str(), error.c_str());
        // `ran` is still false here, which tells the caller that the other fields hold only their
        // defaults.
        return clean;
    }
    const Before before = Observe(paths);
    const std::string counts = paths.dir + "/counts";
    const ProcessResult result = RunProcess(
        Request(SortCommand(program, config, paths), SortEnvironment(paths, "", counts)));
    const RunRecord record = RecordAfter(paths, before, result, config.backup);
    clean.after = record.after;
    clean.exitCode = result.exitCode;
    clean.counts = ReadCounts(counts);
    // The "any" entry becomes the number of changes; without it the number stays 0.
    for (const auto& [name, count] : clean.counts) {
        if (name == "any") {
            clean.changes = count;
        }
    }
    // Unmounting comes after RecordAfter, because items under "2019" on the other file system
    // would no longer be found below the input.
    Detach(workspace, paths);
    clean.ran = true;
    reporter.Report(CheckRun(record), result, "clean run, config " + config.name,
                    ReproduceCommand(suite, options, config.name, 0), paths);
    if (clean.counts.empty()) {
        std::printf("  %s: a clean run exits %d\n", config.name.c_str(), clean.exitCode);
    } else {
        std::printf("  %s: a clean run exits %d after %llu changes\n", config.name.c_str(),
                    clean.exitCode, static_cast<unsigned long long>(clean.changes));
    }
    return clean;
}

}  // namespace norvane::reliability
