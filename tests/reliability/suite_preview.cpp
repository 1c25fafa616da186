// Preview: what norvane-sort --dry-run says a sort would do is what the
// sort started right after it does, on the medium fixture and the hostile
// names, in every subfolder mode and both layouts: the same items to the
// same places, the same taken names, the same items that cannot be placed.

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "cli/quote_name.h"
#include "engine/journal/journal_reader.h"
#include "tests/reliability/driver.h"
#include "tests/reliability/fixtures.h"
#include "tests/reliability/manifest.h"
#include "tests/support/temp_tree.h"

namespace norvane::reliability {
namespace {

constexpr const char* kTaken = " (name taken)";
constexpr const char* kMerged = " (merged into the folder there)";
constexpr const char* kCannot = " (cannot be placed";
constexpr const char* kSummaryStart = "Dry run: nothing was changed.\n";

// The configurations that rename the files as well, by their month only:
// many are given one name between them, and the plan must find each such
// name taken just as the run does.
constexpr const char* kRenamedSuffix = "-renamed";
constexpr const char* kRenameOption = "--rename=month %Y-%m";

bool Renames(const SortConfig& config) {
    return config.name.ends_with(kRenamedSuffix);
}

std::vector<SortConfig> PreviewConfigs(const std::string& fixture) {
    std::vector<SortConfig> configs;
    for (const char* layout : {"nested", "joined"}) {
        for (const char* mode : {"move", "leave", "recurse"}) {
            configs.push_back({"preview-" + fixture + "-" + mode + "-" + layout, false, false, mode,
                               layout, "year", "skip"});
        }
    }
    for (const char* mode : {"move", "recurse"}) {
        configs.push_back({"preview-" + fixture + "-" + mode + kRenamedSuffix, false, false, mode,
                           "nested", "year", "skip"});
    }
    return configs;
}

std::vector<std::string> PreviewedSortCommand(const std::string& program, const SortConfig& config,
                                              const RunPaths& paths) {
    std::vector<std::string> command = SortCommand(program, config, paths);
    if (Renames(config)) {
        command.insert(command.begin() + 1, kRenameOption);
    }
    return command;
}

std::vector<std::string> DryRunCommand(const std::string& program, const SortConfig& config,
                                       const RunPaths& paths) {
    std::vector<std::string> command = PreviewedSortCommand(program, config, paths);
    command.insert(command.begin() + 1, "--dry-run");
    return command;
}

// The dry run's item lines, with the cause of an item that cannot be
// placed left out (the run words its causes its own way).
std::multiset<std::string> PlannedLines(const std::string& output, std::string* problem) {
    // A multiset, so that a line printed twice has to be matched twice.
    std::multiset<std::string> lines;
    const std::size_t end = output.find(kSummaryStart);
    if (end == std::string::npos) {
        *problem = "the dry run printed no summary";
        return lines;
    }
    std::size_t start = 0;
    // The condition also finds the end of the line; with no newline left, npos is greater than end
    // and stops the loop. For "a -> b\nDry run..." end is 7 and the newline is at 6, so one line
    // is taken and start becomes 7.
    for (std::size_t newline; start < end && (newline = output.find('\n', start)) <= end;
         start = newline + 1) {
        std::string line = output.substr(start, newline - start);
        // "a -> b (cannot be placed: cause)" becomes "a -> b (cannot be placed)", the form
        // JournaledLines gives a failed item.
        if (const std::size_t cannot = line.find(kCannot); cannot != std::string::npos) {
            line = line.substr(0, cannot) + kCannot + ")";
        }
        lines.insert(line);
    }
    return lines;
}

// The run's journal as the dry run would have printed it. An item that the
// run could not even begin to move (its group folder could not be made) has
// no record there.
std::multiset<std::string> JournaledLines(const RunPaths& paths, std::string* problem) {
    std::multiset<std::string> lines;
    const std::vector<journal::RunSummary> runs =
        journal::ListRuns(paths.dir + "/state/norvane/runs");
    if (runs.size() != 1) {
        *problem = "expected one journal, found " + std::to_string(runs.size());
        return lines;
    }
    journal::JournalContents contents;
    if (const std::error_code error = journal::ReadJournal(runs.front().path, contents)) {
        *problem = "cannot read the journal: " + error.message();
        return lines;
    }
    std::map<std::uint64_t, journal::Intent> intents;
    for (const journal::Record& record : contents.records) {
        if (const auto* intent = std::get_if<journal::Intent>(&record)) {
            intents[intent->seq] = *intent;
            continue;
        }
        const auto* outcome = std::get_if<journal::Outcome>(&record);
        if (outcome == nullptr) {
            continue;
        }
        const journal::Intent& begun = intents[outcome->seq];
        std::string line = cli::QuoteLikeLs(begun.from) + " -> " + cli::QuoteLikeLs(begun.to);
        switch (outcome->result) {
            case journal::Result::Placed:
                if (outcome->at != begun.to) {
                    line += " (placed at " + cli::QuoteLikeLs(outcome->at) + ")";
                }
                break;
            case journal::Result::Skipped:
                line += kTaken;
                break;
            case journal::Result::Merged:
                line += kMerged;
                break;
            case journal::Result::Failed:
                line += std::string(kCannot) + ")";
                break;
            default:
                line += std::string(" (") + journal::ResultName(outcome->result) + ")";
                break;
        }
        lines.insert(line);
    }
    return lines;
}

// What the files of a tree hold, wherever they are and whatever their names.
std::multiset<std::string> ContentsOf(const Manifest& manifest) {
    std::multiset<std::string> contents;
    for (const auto& [path, entry] : manifest) {
        if (entry.type != EntryType::Folder) {
            contents.insert(ContentKey(entry));
        }
    }
    return contents;
}

// The run's own count of failed items, from its summary.
std::size_t FailedCount(const std::string& output) {
    // The leading newline ties the match to the start of a line. The text is 9 characters long, so
    // at + 9 is the first digit; without such a line nothing failed.
    const std::size_t at = output.find("\nFailed: ");
    return at == std::string::npos ? 0 : std::stoul(output.substr(at + 9));
}

// Plan {x, x, y} against journal {x, z} reports z as not announced, and one x and y as not done.
std::vector<Violation> Compare(const std::multiset<std::string>& planned,
                               const std::multiset<std::string>& journaled, std::size_t runFailed) {
    std::vector<Violation> violations;
    std::multiset<std::string> unjournaled = planned;
    for (const std::string& line : journaled) {
        const auto found = unjournaled.find(line);
        if (found == unjournaled.end()) {
            violations.push_back({"preview", "the run did what the dry run did not say: " + line});
        } else {
            // Erasing by iterator removes one copy; erasing by value would strike off all equal
            // lines at once.
            unjournaled.erase(found);
        }
    }
    for (const std::string& line : unjournaled) {
        // An item the run could not begin to move is reported, not journaled.
        if (line.find(kCannot) == std::string::npos) {
            violations.push_back({"preview", "the dry run said what the run did not do: " + line});
        }
    }
    // Counts the whole plan, not just what is left over. With three items planned as impossible,
    // two journaled as failed and one never begun, the run's summary has to say 3; this covers the
    // leftovers let through above.
    std::size_t plannedFailures = 0;
    for (const std::string& line : planned) {
        plannedFailures += line.find(kCannot) != std::string::npos;
    }
    if (plannedFailures != runFailed) {
        violations.push_back({"preview", "the dry run said " + std::to_string(plannedFailures) +
                                             " items cannot be placed; the run failed " +
                                             std::to_string(runFailed)});
    }
    return violations;
}

// The size check lets both manifests be walked in step with one end test. Modes and times count as
// well as contents, so a file rewritten with the same bytes is still noticed through its new time.
bool SameTree(const Manifest& now, const Manifest& then) {
    if (now.size() != then.size()) {
        return false;
    }
    for (auto a = now.begin(), b = then.begin(); a != now.end(); ++a, ++b) {
        if (a->first != b->first || ContentKey(a->second) != ContentKey(b->second) ||
            a->second.mode != b->second.mode || a->second.modifiedNs != b->second.modifiedNs) {
            return false;
        }
    }
    return true;
}

// An earlier sort's group folder holding a file of the same name and year as
// one of the folder's own: a taken name for the sort.
void AddTakenName(const std::string& input) {
    DIR* folder = ::opendir(input.c_str());
    if (folder == nullptr) {
        return;
    }
    // readdir gives names in no fixed order; the sorted set makes the first one, and so the taken
    // name, the same for the same fixture.
    std::set<std::string> names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        // The length test keeps the subtraction from wrapping round and leaves out a file called
        // just ".dat".
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0) {
            names.insert(name);
        }
    }
    ::closedir(folder);
    if (names.empty()) {
        return;
    }
    const std::string& name = *names.begin();
    const struct stat status = norvane::testing::LStat(input + "/" + name);
    struct tm parts {};
    ::gmtime_r(&status.st_mtim.tv_sec, &parts);
    // tm_year counts from 1900, so 119 gives the folder "2019". The year is taken in UTC.
    const std::string group = input + "/" + std::to_string(parts.tm_year + 1900);
    norvane::testing::WriteFile(group + "/" + name, "an earlier sort's " + name);
    // Comes last because writing the file sets fresh times; the stamp puts the group back to the
    // time of the file it is named for.
    StampTree(group, status.st_mtim.tv_sec);
}

}  // namespace

SuiteTally RunPreview(const DriverOptions& options, Workspace& workspace) {
    SuiteTally tally;
    tally.name = "preview";
    Reporter reporter(options, tally);
    std::vector<SortConfig> configs = PreviewConfigs("medium");
    const std::size_t mediumConfigs = configs.size();
    for (SortConfig& config : PreviewConfigs("names")) {
        configs.push_back(std::move(config));
    }
    std::size_t next = 0;
    const auto runs = MakeAgedRuns(
        workspace, "preview", static_cast<int>(configs.size()),
        [&](const RunPaths& paths) {
            if (next++ < mediumConfigs) {
                // The bytes do not matter here; the names, stamps and folders do.
                MakeMediumFixture(paths.input, options.seed + 1, options.mediumFiles,
                                  options.mediumBytes / 16);
                AddTakenName(paths.input);
            } else {
                tally.names +=
                    MakeNamesFixture(paths.input, options.seed, options.names).files.size();
            }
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
        const ProcessResult dryRun = RunProcess(
            Request(DryRunCommand(options.sortProgram, config, paths), SortEnvironment(paths, "")));
        std::vector<Violation> violations;
        if (dryRun.exitCode != 0) {
            violations.push_back(
                {"preview", "the dry run exited " + std::to_string(dryRun.exitCode)});
        }
        if (!SameTree(TakeManifest(paths.input), before.input)) {
            violations.push_back({"preview", "the dry run changed the folder"});
        }
        struct stat state {};
        if (::lstat((paths.dir + "/state").c_str(), &state) == 0 ||
            ::lstat(paths.log.c_str(), &state) == 0) {
            violations.push_back({"preview", "the dry run wrote a journal or a log"});
        }
        std::string problem;
        const std::multiset<std::string> planned = PlannedLines(dryRun.output, &problem);

        const ProcessResult result = RunProcess(Request(
            PreviewedSortCommand(options.sortProgram, config, paths), SortEnvironment(paths, "")));
        const RunRecord record = RecordAfter(paths, before, result, config.backup);
        if (Renames(config)) {
            // The checker finds items by their names: a renamed item is
            // found by its contents instead.
            if (ContentsOf(TakeManifest(paths.input)) != ContentsOf(before.input)) {
                violations.push_back({"loss", "the renaming run lost or doubled an item"});
            }
        } else {
            for (Violation& violation : CheckRun(record)) {
                violations.push_back(std::move(violation));
            }
        }
        const std::multiset<std::string> journaled = JournaledLines(paths, &problem);
        if (!problem.empty()) {
            violations.push_back({"preview", problem});
        }
        for (Violation& violation : Compare(planned, journaled, FailedCount(result.output))) {
            violations.push_back(std::move(violation));
        }
        std::printf("  %s: %zu items planned, %zu journaled, exit %d\n", config.name.c_str(),
                    planned.size(), journaled.size(), result.exitCode);
        reporter.Report(std::move(violations), result, "config " + config.name,
                        ReproduceCommand(tally.name, options, config.name, std::nullopt), paths);
    }
    return tally;
}

}  // namespace norvane::reliability
