/*
 * Makes small-fixture runs, carries out the fault-free run that others are measured against, and
 * compares trees before and after. RunClean ties the helpers together: it builds a tree, mounts
 * the earlier group if there is one, observes the state, runs the program, records the result and
 * unmounts. The mount must span everything from the first observation to the record, because both
 * have to see the same input tree.
 */
#include "tests/reliability/small_runs.h"

#include <cstdio>

#include "tests/reliability/fixtures.h"

namespace norvane::reliability {

std::function<void(const RunPaths&)> SmallMaker(std::uint64_t seed, const SortConfig& config) {
    const bool sidecar = !config.rename.empty();
    // Captures plain values rather than `config`, so the returned function does not depend on how
    // long the caller keeps it.
    return [seed, sidecar](const RunPaths& paths) {
        MakeSmallFixture({paths.input, paths.outside, paths.earlierGroup, seed, sidecar});
    };
}

RunRecord RecordOfRun(const RunPaths& paths, const Before& before, const ProcessResult& result,
                      const SortConfig& config) {
    RunRecord record = RecordAfter(paths, before, result, config.backup);
    record.renamesFiles = !config.rename.empty();
    return record;
}

std::vector<Violation> CompareWithBefore(const Manifest& before, const Manifest& after) {
    std::vector<Violation> violations;
    // Walks both ways: this loop finds entries that are gone or altered, the second one finds
    // entries that are new. Temporaries are excused only as new entries; one that was there before
    // must still be there.
    for (const auto& [path, entry] : before) {
        const auto found = after.find(path);
        if (found == after.end()) {
            violations.push_back({"loss", Printable(path) + " is not back"});
            continue;
        }
        const ManifestEntry& now = found->second;
        // For a folder the type alone decides, so a changed mode or time on it is not reported.
        const bool same = entry.type == now.type &&
                          (entry.type == EntryType::Folder ||
                           (ContentKey(entry) == ContentKey(now) && entry.mode == now.mode &&
                            entry.modifiedNs == now.modifiedNs));
        if (!same) {
            violations.push_back({"overwrite", Printable(path) + " was " + Describe(entry) +
                                                   ", is " + Describe(now)});
        }
    }
    for (const auto& [path, entry] : after) {
        if (before.count(path) == 0 && !IsTemporaryPath(path)) {
            violations.push_back({"leftover", Printable(path) + " (" + Describe(entry) +
                                                  ") was not there before the sort"});
        }
    }
    return violations;
}

bool Attach(Workspace& workspace, const RunPaths& paths, std::string* error) {
    // No earlier group means there is nothing to mount, which counts as success; Detach tests the
    // same condition, so the two stay paired.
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
                                        SmallMaker(options.seed, config), config.crossDevice)
                               .front();
    std::string error;
    // Returning here leaves `ran` false, `exitCode` at -1 and `counts` empty, so a caller that
    // builds its fault points from the counts gets none.
    if (!Attach(workspace, paths, &error)) {
        std::printf("  %s: %s\n", config.name.c_str(), error.c_str());
        return clean;
    }
    const Before before = Observe(paths);
    const std::string counts = paths.dir + "/counts";
    const ProcessResult result = RunProcess(
        Request(SortCommand(program, config, paths), SortEnvironment(paths, "", counts)));
    // Recorded before Detach, while the files under "2019" can still be reached through the input.
    const RunRecord record = RecordOfRun(paths, before, result, config);
    clean.after = record.after;
    clean.exitCode = result.exitCode;
    clean.counts = ReadCounts(counts);
    for (const auto& [name, count] : clean.counts) {
        // "any" is the total over all kinds of change, not a kind of its own.
        if (name == "any") {
            clean.changes = count;
        }
    }
    Detach(workspace, paths);
    clean.ran = true;
    reporter.Report(CheckRun(record), result, "clean run, config " + config.name,
                    ReproduceCommand(suite, options, config.name, 0), paths);
    // Without counts the number of changes is unknown rather than zero, so the message leaves it
    // out.
    if (clean.counts.empty()) {
        std::printf("  %s: a clean run exits %d\n", config.name.c_str(), clean.exitCode);
    } else {
        std::printf("  %s: a clean run exits %d after %llu changes\n", config.name.c_str(),
                    clean.exitCode, static_cast<unsigned long long>(clean.changes));
    }
    return clean;
}

}  // namespace norvane::reliability
