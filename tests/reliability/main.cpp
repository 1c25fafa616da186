// norvane_reliability: runs the reliability suites against norvane-sort and
// prints, per suite, the runs, kill points, fault points and names tried and
// the invariant violations found. Exits 1 when any invariant was broken.

#include <limits.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "tests/reliability/driver.h"
#include "tests/support/private_state.h"

namespace {

using namespace norvane::reliability;

constexpr const char* kUsage =
    "usage: norvane_reliability --sort=PATH --sort-with-faults=PATH [options] SUITE...\n"
    "suites: kill-steps random-kills faults conditions names races undo-kill-steps preview\n"
    "        import-kill-steps import-faults import-undo-kill-steps import-random-kills all\n"
    "options: --work=DIR (default /dev/shm) --seed=N --config=NAME --k=K --every=N --keep\n"
    "         --random-kills=N --second-kills=N --medium-files=N --medium-mib=N --names=N "
    "--jobs=N\n";

// Leaves value untouched when the name does not match. Names are passed with their "=", which
// keeps "--sort=" from matching "--sort-with-faults=...".
bool TakeOption(std::string_view argument, std::string_view name, std::string& value) {
    if (argument.substr(0, name.size()) != name) {
        return false;
    }
    value = std::string(argument.substr(name.size()));
    return true;
}

void PrintTally(const SuiteTally& tally) {
    // The casts make the arguments fit %llu whatever integer type the counters have.
    std::printf(
        "suite %-13s runs %6llu  kill points %5llu  fault points %5llu  names %5llu  "
        "violations %llu\n",
        tally.name.c_str(), static_cast<unsigned long long>(tally.runs),
        static_cast<unsigned long long>(tally.killPoints),
        static_cast<unsigned long long>(tally.faultPoints),
        static_cast<unsigned long long>(tally.names),
        static_cast<unsigned long long>(tally.violations));
    for (const std::string& reason : tally.skipped) {
        std::printf("  skipped: %s\n", reason.c_str());
    }
}

}  // namespace

// Reads the options, settles the paths and the time zone, then runs the named suites in the order
// given within one shared Workspace. Returns 0 when no suite found a violation, 1 when one did or
// an exception stopped the run, and 2 for a bad option, a missing program or an unknown suite.
int main(int argc, char** argv) {
    // The runs get state folders of their own; this keeps anything else the
    // suite starts off the person's too.
    const norvane::testing::PrivateStateFolders privateState;
    DriverOptions options;
    std::vector<std::string> suites;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string value;
        // Text options are stored straight into options, and || stops at the first that matches.
        // Numeric ones go through value below, where text that is not a number reads as 0.
        if (TakeOption(argument, "--sort=", options.sortProgram) ||
            TakeOption(argument, "--sort-with-faults=", options.sortWithFaultsProgram) ||
            TakeOption(argument, "--work=", options.workParent) ||
            TakeOption(argument, "--config=", options.onlyConfig)) {
            continue;
        }
        if (TakeOption(argument, "--seed=", value)) {
            options.seed = std::strtoull(value.c_str(), nullptr, 10);
        } else if (TakeOption(argument, "--k=", value)) {
            options.onlyK = std::strtoull(value.c_str(), nullptr, 10);
        } else if (TakeOption(argument, "--random-kills=", value)) {
            options.randomKills = std::atoi(value.c_str());
        } else if (TakeOption(argument, "--second-kills=", value)) {
            options.secondKills = std::atoi(value.c_str());
        } else if (TakeOption(argument, "--medium-files=", value)) {
            options.mediumFiles = std::atoi(value.c_str());
        } else if (TakeOption(argument, "--medium-mib=", value)) {
            // The shift turns MiB into bytes: 64 becomes 67108864.
            options.mediumBytes = std::strtoull(value.c_str(), nullptr, 10) << 20;
        } else if (TakeOption(argument, "--every=", value)) {
            // Zero, or text that is not a number, becomes 1 here, and the same holds for --jobs.
            options.every = std::max<std::uint64_t>(1, std::strtoull(value.c_str(), nullptr, 10));
        } else if (TakeOption(argument, "--jobs=", value)) {
            options.jobs = std::max(1, std::atoi(value.c_str()));
        } else if (TakeOption(argument, "--names=", value)) {
            options.names = std::atoi(value.c_str());
        } else if (argument == "--keep") {
            options.keepFailures = true;
        } else if (!argument.empty() && argument[0] != '-') {
            // Any word without a leading dash is taken as a suite; whether it exists is only found
            // out when its turn comes.
            suites.emplace_back(argument);
        } else {
            std::fprintf(stderr, "unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (suites.empty() || options.sortProgram.empty() || options.sortWithFaultsProgram.empty()) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    // Fixtures live on tmpfs where there is one.
    if (::access(options.workParent.c_str(), W_OK) != 0) {
        // An empty TMPDIR counts as unset.
        const char* tmp = std::getenv("TMPDIR");
        options.workParent = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    }
    // Absolute, so that nothing the runs do to the working folder matters.
    for (std::string* program : {&options.sortProgram, &options.sortWithFaultsProgram}) {
        // With a null buffer realpath allocates the result, which is freed after the copy. If the
        // path cannot be resolved it returns null and the path stays as given.
        if (char* resolved = ::realpath(program->c_str(), nullptr)) {
            *program = resolved;
            std::free(resolved);
        }
    }
    // "all" is expanded only when it stands alone. Next to another suite it reaches the dispatch
    // below as an ordinary name and is rejected as unknown.
    if (suites.size() == 1 && suites[0] == "all") {
        suites = {"kill-steps",
                  "random-kills",
                  "faults",
                  "conditions",
                  "names",
                  "races",
                  "undo-kill-steps",
                  "preview",
                  "import-kill-steps",
                  "import-faults",
                  "import-undo-kill-steps", "import-random-kills"};
    }
    // Group folders are named from local time; every run here uses UTC.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // Output to a pipe or file would otherwise be held back in blocks; with line buffering each
    // progress line appears as soon as it is complete.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::vector<SuiteTally> tallies;
    try {
        // Built inside the try so that a failure to set it up is reported like one from a suite.
        // It is destroyed before the summary is printed.
        Workspace workspace(options);
        std::printf("reliability suites, seed %llu, work folder %s\n",
                    static_cast<unsigned long long>(options.seed), workspace.root().c_str());
        if (!workspace.mountsUnavailableReason().empty()) {
            std::printf("note: %s; the parts that mount file systems are skipped\n",
                        workspace.mountsUnavailableReason().c_str());
        }
        for (const std::string& suite : suites) {
            std::printf("== %s\n", suite.c_str());
            if (suite == "kill-steps") {
                tallies.push_back(RunKillSteps(options, workspace));
            } else if (suite == "random-kills") {
                tallies.push_back(RunRandomKills(options, workspace));
            } else if (suite == "faults") {
                tallies.push_back(RunInjectedErrors(options, workspace));
            } else if (suite == "conditions") {
                tallies.push_back(RunRealConditions(options, workspace));
            } else if (suite == "names") {
                tallies.push_back(RunNames(options, workspace));
            } else if (suite == "races") {
                tallies.push_back(RunRaces(options, workspace));
            } else if (suite == "undo-kill-steps") {
                tallies.push_back(RunUndoKillSteps(options, workspace));
            } else if (suite == "preview") {
                tallies.push_back(RunPreview(options, workspace));
            } else if (suite == "import-kill-steps") {
                tallies.push_back(RunImportKillSteps(options, workspace));
            } else if (suite == "import-faults") {
                tallies.push_back(RunImportFaults(options, workspace));
            } else if (suite == "import-undo-kill-steps") {
                tallies.push_back(RunImportUndoKillSteps(options, workspace));
            } else if (suite == "import-random-kills") {
                tallies.push_back(RunImportRandomKills(options, workspace));
            } else {
                // The suites named before this one have already run and printed their tallies, but
                // the summary is left out.
                std::fprintf(stderr, "unknown suite %s\n%s", suite.c_str(), kUsage);
                return 2;
            }
            PrintTally(tallies.back());
        }
    } catch (const std::exception& error) {
        // The exit status is 1 even if no violation was counted, since the remaining suites did
        // not run.
        std::printf("the suite could not go on: %s\n", error.what());
        return 1;
    }

    std::printf("== summary (seed %llu)\n", static_cast<unsigned long long>(options.seed));
    std::uint64_t violations = 0;
    // Each tally was already printed when its suite ended; they are repeated so that the results
    // stand together after the progress lines.
    for (const SuiteTally& tally : tallies) {
        PrintTally(tally);
        violations += tally.violations;
    }
    // The count itself would not do as an exit status: only its low eight bits reach the parent,
    // so 256 violations would read as success.
    return violations == 0 ? 0 : 1;
}
