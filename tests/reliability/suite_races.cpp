// Races with another process, made repeatable: at the K-th call of one kind
// the build with the fault seam runs a shell command that swaps something in
// the folder (NORVANE_SWAP), as someone else writing there could at any
// moment. Every run must leave the folder outside the input exactly as it was,
// end by itself, and never file a swapped-in item by the old item's stamp.

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/reliability/driver.h"
#include "tests/support/temp_tree.h"

namespace norvane::reliability {
namespace {

using norvane::testing::LocalSeconds;
using norvane::testing::SetTimes;
using norvane::testing::WriteFile;

struct Race {
    std::string name;
    SortConfig config;
    std::string op;  // the kind of call the swap comes before
    int points = 6;  // how many calls of that kind it is tried at, from the first
    std::function<void(const RunPaths&)> make;
    std::function<std::string(const RunPaths&)> swap;  // the shell command
    // Extra checks after the run; each failure is a violation's detail.
    std::function<std::vector<std::string>(const RunPaths&)> check;
};

std::string Quoted(const std::string& path) {
    std::string quoted = "'";
    for (const char c : path) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

void MakeStamped(const std::string& path, const std::string& contents, std::int64_t seconds) {
    WriteFile(path, contents);
    SetTimes(path, seconds);
}

// A subfolder whose placements meet taken names, and outside a folder of the
// same shape that a link put in its place would lead to.
Race SubfolderBecomesALink() {
    Race race;
    race.name = "subfolder swapped for a link to outside";
    race.config = {"link-swap", false, false, "recurse", "nested", "year", "replace"};
    race.op = "rename";
    race.make = [](const RunPaths& paths) {
        for (const std::string& root : {paths.input + "/sub", paths.outside}) {
            for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
                MakeStamped(root + "/" + name, root + name, LocalSeconds(2011, 3, 14));
                MakeStamped(root + "/2011/" + std::string(name), "taken", LocalSeconds(2012, 1, 1));
            }
        }
    };
    race.swap = [](const RunPaths& paths) {
        return "mv " + Quoted(paths.input + "/sub") + " " + Quoted(paths.input + "/sub.moved") +
               " && ln -s " + Quoted(paths.outside) + " " + Quoted(paths.input + "/sub");
    };
    return race;
}

// An editor's save: new content under a temporary name, renamed over the
// file, stamped in another year.
Race FileReplacedByASave() {
    Race race;
    race.name = "file replaced by an editor's save";
    race.config = {"editor-save", false, false, "move", "nested", "year", "skip"};
    race.op = "any";
    race.make = [](const RunPaths& paths) {
        MakeStamped(paths.input + "/a.jpg", "old", LocalSeconds(2011, 3, 14));
        MakeStamped(paths.input + "/b.jpg", "other", LocalSeconds(2011, 3, 14));
        MakeStamped(paths.outside + "/sentinel", "left alone", LocalSeconds(2011, 3, 14));
    };
    race.swap = [](const RunPaths& paths) {
        const std::string saved = Quoted(paths.input + "/.saving");
        return "printf new > " + saved + " && touch -d 2020-06-01T12:00:00Z " + saved + " && mv " +
               saved + " " + Quoted(paths.input + "/a.jpg");
    };
    race.check = [](const RunPaths& paths) {
        std::vector<std::string> problems;
        bool found = false;
        for (const auto& [path, entry] : TakeManifest(paths.input)) {
            if (entry.type != EntryType::File || entry.size != 3 ||
                norvane::testing::ReadFile(paths.input + "/" + path) != "new") {
                continue;
            }
            found = true;
            if (path.rfind("2011/", 0) == 0) {
                problems.push_back("the saved file went to the old file's group: " + path);
            }
        }
        if (!found) {
            problems.push_back("the saved file is gone");
        }
        return problems;
    };
    return race;
}

// A file of the backup swapped for a FIFO that nobody writes to.
Race FileBecomesAFifo() {
    Race race;
    race.name = "file swapped for a FIFO during the backup";
    race.config = {"fifo-swap", false, true, "move", "nested", "year", "skip"};
    race.op = "open";
    // The opens that read the files come after those that find the folders.
    race.points = 24;
    race.make = [](const RunPaths& paths) {
        MakeStamped(paths.input + "/a.jpg", "a", LocalSeconds(2011, 3, 14));
        MakeStamped(paths.input + "/b.jpg", "b", LocalSeconds(2012, 3, 14));
        MakeStamped(paths.outside + "/sentinel", "left alone", LocalSeconds(2011, 3, 14));
    };
    race.swap = [](const RunPaths& paths) {
        const std::string file = Quoted(paths.input + "/b.jpg");
        return "rm -f " + file + " && mkfifo " + file;
    };
    return race;
}

void TryRace(const DriverOptions& options, Workspace& workspace, const Race& race,
             SuiteTally& tally, Reporter& reporter) {
    if (!options.onlyConfig.empty() && options.onlyConfig != race.config.name) {
        return;
    }
    const std::vector<RunPaths> runs =
        MakeAgedRuns(workspace, race.config.name, race.points, race.make, false);
    int swapped = 0;
    for (int k = 1; k <= race.points; ++k) {
        if (options.onlyK && *options.onlyK != static_cast<std::uint64_t>(k)) {
            continue;
        }
        const RunPaths& paths = runs[static_cast<std::size_t>(k - 1)];
        const Before before = Observe(paths);
        std::vector<std::string> environment = SortEnvironment(paths, "");
        const std::string marker = paths.dir + "/swapped";
        environment.push_back("NORVANE_SWAP=" + race.op + ":" + std::to_string(k) + ":" +
                              race.swap(paths) + " ; touch " + Quoted(marker));
        ProcessRequest request =
            Request(SortCommand(options.sortWithFaultsProgram, race.config, paths), environment);
        request.timeout = std::chrono::seconds(30);
        const ProcessResult result = RunProcess(request);

        std::vector<Violation> violations;
        const Manifest outsideAfter = TakeManifest(paths.outside);
        std::string difference;
        if (!SameOutcome(before.outside, outsideAfter, &difference)) {
            violations.push_back(
                {"outside", "the folder outside the input changed: " + difference});
        }
        if (result.timedOut || result.signal != 0) {
            violations.push_back({"hang", result.timedOut ? "the run did not end by itself"
                                                          : "the run ended by a signal"});
        }
        if (race.check) {
            for (std::string& problem : race.check(paths)) {
                violations.push_back({"race", std::move(problem)});
            }
        }
        swapped += ::access(marker.c_str(), F_OK) == 0 ? 1 : 0;
        reporter.Report(
            std::move(violations), result,
            race.name + ", swap at " + race.op + " " + std::to_string(k),
            ReproduceCommand(tally.name, options, race.config.name, static_cast<std::uint64_t>(k)),
            paths, PointKind::Fault);
    }
    std::printf("  %s: swapped in %d of %d runs\n", race.name.c_str(), swapped, race.points);
}

}  // namespace

SuiteTally RunRaces(const DriverOptions& options, Workspace& workspace) {
    SuiteTally tally;
    tally.name = "races";
    Reporter reporter(options, tally);
    for (const Race& race : {SubfolderBecomesALink(), FileReplacedByASave(), FileBecomesAFifo()}) {
        TryRace(options, workspace, race, tally, reporter);
    }
    return tally;
}

}  // namespace norvane::reliability
