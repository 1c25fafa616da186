// Names: hostile names through every subfolder mode and both layouts. Every
// file reaches its group folder byte for byte or, where the group folder
// would make its path longer than the system allows, stays where it was
// with an error; the run log names each placed file on one line that decodes
// back to its bytes.

#include <cstdio>
#include <set>
#include <string_view>

#include "tests/reliability/driver.h"
#include "tests/reliability/fixtures.h"
#include "tests/reliability/log_codec.h"
#include "tests/reliability/relocation.h"
#include "tests/support/temp_tree.h"

namespace norvane::reliability {
namespace {

std::vector<SortConfig> NameConfigs() {
    std::vector<SortConfig> configs;
    for (const char* layout : {"nested", "joined"}) {
        for (const char* mode : {"move", "leave", "recurse"}) {
            configs.push_back({std::string("names-") + mode + "-" + layout, false, false, mode,
                               layout, "year", "keep-both"});
        }
    }
    return configs;
}

bool IsInside(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// May this file stay where it was? Files in subfolders that are left alone;
// in the Recursive mode, the file whose path the group folder pushes past the
// system's limit; in the joined Move mode, the files of the folder whose
// 255-byte name cannot take a group prefix.
bool MayStay(const std::string& file, const SortConfig& config, const NamesFixture& fixture) {
    const bool inSubfolder = file.find('/') != std::string::npos;
    if (config.subfolders == "leave") {
        return inSubfolder;
    }
    if (config.subfolders == "recurse") {
        return file.find("/too-long-") != std::string::npos;
    }
    if (config.layout == "joined") {
        for (const std::string& folder : fixture.folders) {
            if (folder.size() >= 255 && folder.find('/') == std::string::npos &&
                IsInside(file, folder)) {
                return true;
            }
        }
    }
    return false;
}

// Files that PlaceFile moves (and so must have a placement line).
bool PlacedOnItsOwn(const std::string& file, const SortConfig& config) {
    return config.subfolders == "recurse" || file.find('/') == std::string::npos;
}

std::string_view BaseName(std::string_view path) {
    return path.substr(path.rfind('/') + 1);
}

// The file is below its folder's group folders under exactly its own name
// and bytes.
bool ArrivedByteForByte(const RunRecord& record, const std::string& file) {
    const ManifestEntry& before = record.before.at(file);
    for (const auto& [path, entry] : record.after) {
        if (path != file && BaseName(path) == BaseName(file) &&
            ContentKey(entry) == ContentKey(before) && IsAllowedRelocation(file, path)) {
            return true;
        }
    }
    return false;
}

std::vector<Violation> CheckNames(const RunRecord& record, const SortConfig& config,
                                  const NamesFixture& fixture) {
    std::vector<Violation> violations;
    std::set<std::string> logged;
    for (const LogLine& line : ParseLog(record.logBytes).lines) {
        for (const auto& [source, destination] : PlacementSplits(line.text)) {
            logged.insert(source);
        }
    }
    bool someStayed = false;
    std::size_t stayedCount = 0;
    for (const std::string& file : fixture.files) {
        const auto before = record.before.find(file);
        const auto after = record.after.find(file);
        const bool stayed = after != record.after.end() && before != record.before.end() &&
                            ContentKey(after->second) == ContentKey(before->second);
        if (stayed && !MayStay(file, config, fixture)) {
            violations.push_back({"names", Printable(file) + " was not placed"});
        }
        someStayed = someStayed || (stayed && config.subfolders != "leave");
        stayedCount += stayed;
        if (!stayed && !ArrivedByteForByte(record, file)) {
            violations.push_back(
                {"names", Printable(file) + " is not in a group folder under its own name"});
        }
        if (!stayed && PlacedOnItsOwn(file, config) &&
            !logged.count(EncodeLogName(record.inputPath + "/" + file))) {
            violations.push_back(
                {"names", "no log line names " + Printable(file) + " as it is on disk"});
        }
    }
    std::printf("  %s: %zu of %zu files stayed where they were\n", config.name.c_str(), stayedCount,
                fixture.files.size());
    if (someStayed && record.exitCode == 0) {
        violations.push_back({"names", "items stayed where they were but the run exited 0"});
    }
    return violations;
}

}  // namespace

SuiteTally RunNames(const DriverOptions& options, Workspace& workspace) {
    SuiteTally tally;
    tally.name = "names";
    Reporter reporter(options, tally);
    const auto configs = NameConfigs();
    std::vector<NamesFixture> made(configs.size());
    std::size_t next = 0;
    const auto runs = MakeAgedRuns(
        workspace, "names", static_cast<int>(configs.size()),
        [&](const RunPaths& paths) {
            made[next++] = MakeNamesFixture(paths.input, options.seed, options.names);
            norvane::testing::WriteFile(paths.outside + "/sentinel", "left alone");
        },
        false);
    for (std::size_t i = 0; i < configs.size(); ++i) {
        const SortConfig& config = configs[i];
        const RunPaths& paths = runs[i];
        if (!options.onlyConfig.empty() && options.onlyConfig != config.name) {
            RemoveTree(paths.dir);
            continue;
        }
        const Before before = Observe(paths);
        const ProcessResult result = RunProcess(
            Request(SortCommand(options.sortProgram, config, paths), SortEnvironment(paths, "")));
        const RunRecord record = RecordAfter(paths, before, result, config.backup);
        std::vector<Violation> violations = CheckRun(record);
        for (Violation& violation : CheckNames(record, config, made[i])) {
            violations.push_back(std::move(violation));
        }
        tally.names += made[i].files.size() + made[i].folders.size();
        std::printf("  %s: %zu files and %zu folders, exit %d\n", config.name.c_str(),
                    made[i].files.size(), made[i].folders.size(), result.exitCode);
        reporter.Report(std::move(violations), result, "config " + config.name,
                        ReproduceCommand(tally.name, options, config.name, std::nullopt), paths);
    }
    return tally;
}

}  // namespace norvane::reliability
