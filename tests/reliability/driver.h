#pragma once

// What the suites share: the programs under test, a work area (with a
// private mount namespace where the system allows one), fixtures aged past
// the run's start-time guard, one observed run of norvane-sort, and the
// tally each suite prints.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/reliability/checker.h"
#include "tests/reliability/manifest.h"
#include "tests/reliability/process.h"

namespace norvane::reliability {

struct DriverOptions {
    std::string sortProgram;            // the normal build
    std::string sortWithFaultsProgram;  // the build with the fault seam
    std::string workParent = "/dev/shm";
    std::uint64_t seed = 20261215;
    std::string onlyConfig;              // run one configuration only
    std::optional<std::uint64_t> onlyK;  // run one kill or fault point only
    // Kill at one step in `every` only (the seed picks which), where a
    // whole pass at every step costs too much (under the sanitizers).
    std::uint64_t every = 1;
    bool keepFailures = false;  // leave the folders of failed runs
    int randomKills = 100;
    int secondKills = 20;
    int mediumFiles = 1000;
    std::uint64_t mediumBytes = 64ull << 20;
    int names = 520;
    int jobs = 2;  // runs at a time
};

struct SuiteTally {
    std::string name;
    std::uint64_t runs = 0;
    std::uint64_t killPoints = 0;
    std::uint64_t faultPoints = 0;
    std::uint64_t names = 0;
    std::uint64_t violations = 0;
    std::vector<std::string> skipped;  // parts that could not run here, and why
};

// How norvane-sort is asked to sort.
struct SortConfig {
    std::string name;
    bool crossDevice = false;  // the earlier group folder "2019" is another file system
    bool backup = false;
    std::string subfolders = "move";
    std::string layout = "nested";
    std::string depth = "year";
    std::string onConflict = "skip";
    // A file name template (--rename); empty: the files keep their names.
    // The fixture then has a sidecar that goes with its photo.
    std::string rename = {};
};

// The folders of one run: dir holds input, outside, logs and the backup.
struct RunPaths {
    std::string dir;
    std::string input;
    std::string outside;
    std::string backup;
    std::string earlierGroup;  // the other file system's "2019", when crossing
    std::string log;
};

// The work area of the whole driver.
class Workspace {
public:
    explicit Workspace(const DriverOptions& options);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const std::string& root() const { return m_root; }
    // A fresh, empty folder below the root.
    std::string NewFolder(const std::string& hint);

    // A private mount namespace lets the suites mount file systems that
    // vanish with the process. Empty when available, otherwise why not.
    const std::string& mountsUnavailableReason() const { return m_mountsUnavailable; }
    bool MountTmpfs(const std::string& at, const std::string& size, std::string* error);
    bool BindMount(const std::string& from, const std::string& at, std::string* error);
    void Unmount(const std::string& at);

private:
    std::string m_root;
    std::string m_mountsUnavailable;
    std::vector<std::string> m_mounts;
    std::mutex m_mutex;
};

// Removes a tree by folder descriptors (paths may exceed the system's limit),
// opening unreadable folders first.
void RemoveTree(const std::string& path);

// Makes `count` run folders with `make`, then waits until the clock has
// passed the second in which they were made, so that the run's start-time
// guard (entries created at or after the run start stay) treats them as old.
std::vector<RunPaths> MakeAgedRuns(Workspace& workspace, const std::string& hint, int count,
                                   const std::function<void(const RunPaths&)>& make,
                                   bool crossDevice);
// Waits until the clock's whole second has moved on.
void WaitPastThisSecond();
// The run folder's layout without making anything.
RunPaths PathsIn(const std::string& dir, const std::string& earlierGroup);

// Everything a check needs from before the run.
struct Before {
    Manifest input;
    Manifest outside;
    std::vector<std::string> besideTemporaries;
    std::vector<std::string> temporaries;  // inside the input folder
};
Before Observe(const RunPaths& paths);
std::vector<std::string> TemporariesBeside(const RunPaths& paths);

// The command line for one run.
std::vector<std::string> SortCommand(const std::string& program, const SortConfig& config,
                                     const RunPaths& paths);
// The environment every run gets; `fault` is a NORVANE_FAULT value or empty.
std::vector<std::string> SortEnvironment(const RunPaths& paths, const std::string& fault,
                                         const std::string& countsFile = {});

// After the run: the record the checker reads.
RunRecord RecordAfter(const RunPaths& paths, const Before& before, const ProcessResult& result,
                      bool backupRequested);

// The counts of a clean run of the build with the fault seam: "any" and one
// per kind of call.
std::vector<std::pair<std::string, std::uint64_t>> ReadCounts(const std::string& file);

// Calls body(0) ... body(count - 1), `jobs` at a time; rethrows the first
// exception a call threw.
// The steps K = 1 ... changes at which the kill suites end a run: every
// step, one in `options.every`, or only `options.onlyK`.
std::vector<std::uint64_t> KillSteps(const DriverOptions& options, std::uint64_t changes);

void ForEachParallel(std::size_t count, int jobs, const std::function<void(std::size_t)>& body);

// What a run tried, for the tally.
enum class PointKind {
    None,
    Kill,
    Fault,
};

// Prints violations with what reproduces them, counts them in the tally and
// keeps or removes the run folder. Sanitizer reports in the output count too.
class Reporter {
public:
    Reporter(const DriverOptions& options, SuiteTally& tally)
        : m_options(options), m_tally(tally) {}
    // True when the run kept every invariant.
    // Counts a run whose check is reported later.
    void Count(PointKind point);
    // Safe to call from several threads.
    bool Report(std::vector<Violation> violations, const ProcessResult& result,
                const std::string& context, const std::string& reproduce, const RunPaths& paths,
                PointKind point = PointKind::None);

private:
    std::mutex m_mutex;
    const DriverOptions& m_options;
    SuiteTally& m_tally;
};

// The seed and the point that reproduce a failure, as a command line.
std::string ReproduceCommand(const std::string& suite, const DriverOptions& options,
                             const std::string& config, std::optional<std::uint64_t> point);

SuiteTally RunKillSteps(const DriverOptions& options, Workspace& workspace);
SuiteTally RunRandomKills(const DriverOptions& options, Workspace& workspace);
SuiteTally RunInjectedErrors(const DriverOptions& options, Workspace& workspace);
SuiteTally RunRealConditions(const DriverOptions& options, Workspace& workspace);
SuiteTally RunNames(const DriverOptions& options, Workspace& workspace);
SuiteTally RunRaces(const DriverOptions& options, Workspace& workspace);
SuiteTally RunUndoKillSteps(const DriverOptions& options, Workspace& workspace);
SuiteTally RunPreview(const DriverOptions& options, Workspace& workspace);
SuiteTally RunImportKillSteps(const DriverOptions& options, Workspace& workspace);
SuiteTally RunImportFaults(const DriverOptions& options, Workspace& workspace);
SuiteTally RunImportUndoKillSteps(const DriverOptions& options, Workspace& workspace);
SuiteTally RunImportRandomKills(const DriverOptions& options, Workspace& workspace);

}  // namespace norvane::reliability
