// Real conditions: a small tmpfs that fills up during the backup and during
// a move across file systems; a run as an unprivileged user over an
// unreadable subfolder and a read-only destination; and another process
// appending to files in the folder every millisecond while the run goes on.

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "tests/reliability/driver.h"
#include "tests/reliability/fixtures.h"
#include "tests/reliability/relocation.h"
#include "tests/support/temp_tree.h"

namespace norvane::reliability {
namespace {

using norvane::testing::LocalSeconds;
using norvane::testing::WriteFile;

// The numbers given to setpriv in Unprivileged must equal this one, or the sort would run as a
// user who does not own the tree.
constexpr uid_t kNobody = 65534;

// The time is set after the contents, because writing would replace it with the present.
void WriteStamped(const std::string& path, std::size_t size, std::int64_t stamp,
                  SeededRandom& random) {
    WriteFile(path, random.Bytes(size));
    norvane::testing::SetTimes(path, stamp);
}

// Files of 2019 and of other years, `size` bytes each.
void MakeYearFiles(const std::string& input, int of2019, int others, std::size_t size,
                   std::uint64_t seed) {
    // One generator serves both loops, so the contents depend on the seed and on the order in
    // which the files are made.
    SeededRandom random(seed);
    norvane::testing::MakeFolders(input);
    // The month runs from 1 for i = 0 to 12 for i = 11 and then starts again, so the stamps spread
    // over the year without leaving it.
    for (int i = 0; i < of2019; ++i) {
        WriteStamped(input + "/y2019-" + std::to_string(i) + ".bin", size,
                     LocalSeconds(2019, 1 + i % 12, 3), random);
    }
    for (int i = 0; i < others; ++i) {
        WriteStamped(input + "/y2020-" + std::to_string(i) + ".bin", size,
                     LocalSeconds(2020, 1 + i % 12, 5), random);
    }
}

// The scenarios below fill this by position, so a new member belongs at the end or each
// initializer must change.
struct Scenario {
    std::string name;
    SortConfig config;
    std::optional<int> expectedExit;
    std::vector<std::string> prefix;  // e.g. setpriv ...
    bool inputMustStay = false;       // nothing may move
    std::string causeInOutput;        // text the output must hold
};

// Expects a tree that is fully built and mounted. The caller unmounts only after this returns,
// since the tree is walked again after the run.
void RunScenario(const DriverOptions& options, const Scenario& scenario, const RunPaths& paths,
                 SuiteTally& tally, Reporter& reporter) {
    const Before before = Observe(paths);
    // The prefix goes first, so its program is the one started and the sort command becomes its
    // arguments.
    std::vector<std::string> command = scenario.prefix;
    const auto sort = SortCommand(options.sortProgram, scenario.config, paths);
    command.insert(command.end(), sort.begin(), sort.end());
    const ProcessResult result = RunProcess(Request(command, SortEnvironment(paths, "")));
    RunRecord record = RecordAfter(paths, before, result, scenario.config.backup);
    // Set before CheckRun, which gets nothing but the record.
    record.expectedExitCode = scenario.expectedExit;
    std::vector<Violation> violations = CheckRun(record);
    std::string difference;
    // Stricter than CheckRun's own verdict: even a permitted move counts as a violation here,
    // because a failed backup has to leave the input as it was.
    if (scenario.inputMustStay && !SameOutcome(record.after, record.before, &difference)) {
        violations.push_back({"backup", "items moved although the backup failed: " + difference});
    }
    if (!scenario.causeInOutput.empty() &&
        result.output.find(scenario.causeInOutput) == std::string::npos) {
        violations.push_back(
            {"error", "the output does not name the cause \"" + scenario.causeInOutput + "\""});
    }
    std::printf("  %s: exit %d\n", scenario.name.c_str(), result.exitCode);
    reporter.Report(std::move(violations), result, scenario.name,
                    ReproduceCommand(tally.name, options, scenario.name, std::nullopt), paths);
}

// Twelve files of 256 KiB take 3 MiB of a 4 MiB file system that also holds the run's folder, so a
// second full copy in it would need 6 MiB and cannot fit.
void FullDuringBackup(const DriverOptions& options, Workspace& workspace, SuiteTally& tally,
                      Reporter& reporter) {
    const std::string mount = workspace.NewFolder("full-backup");
    std::string error;
    // A mount that is refused counts as a skipped test with its reason, not as a failure.
    if (!workspace.MountTmpfs(mount, "4m", &error)) {
        tally.skipped.push_back("tmpfs full during the backup: " + error);
        return;
    }
    const RunPaths paths = PathsIn(mount + "/run", "");
    norvane::testing::MakeFolders(paths.dir);
    MakeYearFiles(paths.input, 6, 6, 256 * 1024, options.seed);
    WriteFile(paths.outside + "/sentinel", "left alone");
    WaitPastThisSecond();
    // Exit code 3 is expected and nothing may move. The empty last field turns off the search for
    // a cause in the output.
    Scenario scenario{"tmpfs full during the backup",
                      {"full-backup", false, true, "move", "nested", "year", "skip"},
                      3,
                      {},
                      true,
                      ""};
    RunScenario(options, scenario, paths, tally, reporter);
    workspace.Unmount(mount);
}

// Twelve files of 300 KiB need 3600 KiB, but the tmpfs on "2019" holds 2048 KiB. At most six fit,
// so the space runs out partway through the moves.
void FullDuringCrossMove(const DriverOptions& options, Workspace& workspace, SuiteTally& tally,
                         Reporter& reporter) {
    const RunPaths paths = PathsIn(workspace.NewFolder("full-move"), "");
    MakeYearFiles(paths.input, 12, 3, 300 * 1024, options.seed);
    // The folder must exist before the mount. Being a separate file system, it cannot be reached
    // by a plain rename, so file data has to be copied into it.
    norvane::testing::MakeFolders(paths.input + "/2019");
    WriteFile(paths.outside + "/sentinel", "left alone");
    std::string error;
    if (!workspace.MountTmpfs(paths.input + "/2019", "2m", &error)) {
        tally.skipped.push_back("tmpfs full during a move: " + error);
        return;
    }
    WaitPastThisSecond();
    // Files moved before the space ran out may stay moved, hence false for `inputMustStay`. The
    // text is the system's message for ENOSPC.
    Scenario scenario{"tmpfs full during a move across file systems",
                      {"full-move", false, false, "move", "nested", "year", "skip"},
                      3,
                      {},
                      false,
                      "No space left on device"};
    RunScenario(options, scenario, paths, tally, reporter);
    workspace.Unmount(paths.input + "/2019");
}

// Gives the whole tree to the unprivileged user. lchown changes a link itself and leaves its
// target alone.
void OwnTree(const std::string& path) {
    ::lchown(path.c_str(), kNobody, kNobody);
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        for (const std::string& entry : norvane::testing::ListTree(path)) {
            // Turns a listing line back into a path: "a -> b" becomes "a", and "2019/" becomes
            // "2019".
            std::string relative = entry.substr(0, entry.find(" -> "));
            if (!relative.empty() && relative.back() == '/') {
                relative.pop_back();
            }
            ::lchown((path + "/" + relative).c_str(), kNobody, kNobody);
        }
    }
}

void Unprivileged(const DriverOptions& options, Workspace& workspace, SuiteTally& tally,
                  Reporter& reporter) {
    // Only root can give files away and switch to another user, so other users skip both runs.
    if (::geteuid() != 0) {
        tally.skipped.push_back("unprivileged runs: the suite is not root, cannot switch user");
        return;
    }
    if (::access("/usr/bin/setpriv", X_OK) != 0) {
        tally.skipped.push_back("unprivileged runs: /usr/bin/setpriv is not installed");
        return;
    }
    // Without a backup the run is expected to do what it can and exit 1. With one, the unreadable
    // folder makes the backup fail, so it must exit 3 and move nothing.
    for (const bool backup : {false, true}) {
        const RunPaths paths = PathsIn(workspace.NewFolder("nobody"), "");
        SeededRandom random(options.seed);
        MakeYearFiles(paths.input, 3, 3, 5000, options.seed);
        WriteStamped(paths.input + "/locked/secret.txt", 100, LocalSeconds(2018, 1, 1), random);
        WriteStamped(paths.input + "/locked/more.txt", 200, LocalSeconds(2018, 1, 1), random);
        WriteStamped(paths.input + "/2019/earlier.txt", 300, LocalSeconds(2019, 5, 5), random);
        WriteFile(paths.outside + "/sentinel", "left alone");
        // The user owns the tree, so only the modes set next stand in the way: 0 keeps even the
        // owner out of "locked", while 0555 lets "2019" be listed but not added to.
        OwnTree(paths.dir);
        ::chmod((paths.input + "/locked").c_str(), 0);
        ::chmod((paths.input + "/2019").c_str(), 0555);
        // Creating files inside gave both folders the present time, so their stamps are put back
        // once their contents are complete.
        norvane::testing::SetTimes(paths.input + "/locked", LocalSeconds(2018, 1, 1));
        norvane::testing::SetTimes(paths.input + "/2019", LocalSeconds(2019, 5, 5));
        WaitPastThisSecond();
        Scenario scenario{backup ? "unprivileged, backup of an unreadable folder"
                                 : "unprivileged, unreadable subfolder and read-only destination",
                          {"nobody", false, backup, "recurse", "nested", "year", "skip"},
                          backup ? 3 : 1,
                          {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"},
                          backup,
                          "Permission denied"};
        RunScenario(options, scenario, paths, tally, reporter);
    }
}

// Another process appends one '+' to one of `files` every millisecond, by
// path, without creating anything; it counts what it appended to each.
class Appender {
public:
    // The counters live in a shared mapping because fork gives the child its own copy of ordinary
    // memory, where the parent would not see them change. A new anonymous mapping is zero-filled,
    // so counting starts at 0.
    Appender(std::vector<std::string> files) : m_files(std::move(files)) {
        void* shared = ::mmap(nullptr, sizeof(std::uint64_t) * m_files.size(),
                              PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        m_counts = static_cast<std::uint64_t*>(shared);
        m_child = ::fork();
        if (m_child == 0) {
            // The child never leaves this loop, so it runs none of the parent's later code;
            // SIGKILL from Stop ends it. With 20 files, each one gets its turn after at least 20
            // milliseconds.
            for (std::size_t i = 0;; i = (i + 1) % m_files.size()) {
                // The path is opened anew each time and without O_CREAT, so once a file has moved
                // away the open fails and nothing is counted. O_NOFOLLOW refuses a link left in
                // its place.
                const int fd = ::open(m_files[i].c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW);
                if (fd >= 0) {
                    if (::write(fd, "+", 1) == 1) {
                        // Counted only after the write succeeded. A kill between the two leaves
                        // the file one byte ahead of the count, never behind it.
                        __atomic_add_fetch(&m_counts[i], 1, __ATOMIC_SEQ_CST);
                    }
                    ::close(fd);
                }
                ::usleep(1000);
            }
        }
    }
    ~Appender() { Stop(); }
    // A copy would hold the same child and try to stop it a second time.
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    // Waiting for the child makes the counts final on return. Resetting the id makes a second call
    // do nothing, so the destructor may follow an explicit Stop.
    void Stop() {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
            m_child = -1;
        }
    }
    // The index is the file's position in the list given to the constructor. The atomic load
    // matches the child's atomic add.
    std::uint64_t Count(std::size_t i) const {
        return __atomic_load_n(&m_counts[i], __ATOMIC_SEQ_CST);
    }

private:
    std::vector<std::string> m_files;
    std::uint64_t* m_counts = nullptr;
    pid_t m_child = -1;
};

void ConcurrentAppends(const DriverOptions& options, Workspace& workspace, SuiteTally& tally,
                       Reporter& reporter, bool crossDevice, int round) {
    const RunPaths paths = PathsIn(workspace.NewFolder("append"), "");
    // The round changes the seed, so the file contents differ from round to round.
    MakeYearFiles(paths.input, 20, 40, 60 * 1024, options.seed + static_cast<unsigned>(round));
    WriteFile(paths.outside + "/sentinel", "left alone");
    if (crossDevice) {
        norvane::testing::MakeFolders(paths.input + "/2019");
        std::string error;
        // The 20 files of 2019 need only 1200 KiB, so 64 MiB leaves ample room and a full disk
        // does not disturb this test.
        if (!workspace.MountTmpfs(paths.input + "/2019", "64m", &error)) {
            tally.skipped.push_back("appends during a move across file systems: " + error);
            return;
        }
    }
    WaitPastThisSecond();
    // Even numbers from 0 to 18 give ten files of 2019, which are due to move, and ten of 2020: 20
    // paths in all. The order of `hot` is also the order of the counters.
    std::vector<std::string> hot;
    std::map<std::string, std::string> growing;
    for (int i = 0; i < 20; i += 2) {
        const std::string name = "y2019-" + std::to_string(i) + ".bin";
        hot.push_back(paths.input + "/" + name);
        // Read before the appender starts, so these are the contents and sizes from which growth
        // is measured.
        growing[name] = norvane::testing::ReadFile(hot.back());
        const std::string other = "y2020-" + std::to_string(i) + ".bin";
        hot.push_back(paths.input + "/" + other);
        growing[other] = norvane::testing::ReadFile(hot.back());
    }
    // The two variants differ in more than the mount: the run across file systems has no backup,
    // the other has one.
    const SortConfig config{"append", crossDevice, !crossDevice, "move", "nested", "year", "skip"};
    // Taken while the files are still quiet; once the appender runs, sizes change between any two
    // looks.
    const Before before = Observe(paths);
    Appender appender(hot);
    // Gives the child time to start, so that appends are likely to be under way when the sort
    // begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const ProcessResult result = RunProcess(
        Request(SortCommand(options.sortProgram, config, paths), SortEnvironment(paths, "")));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Must come before RecordAfter: the files have to be still while they are recorded, and the
    // counts final when they are compared.
    appender.Stop();
    RunRecord record = RecordAfter(paths, before, result, config.backup);
    // Tells CheckRun which files were growing and what they held at the start, since their final
    // contents differ from `before`.
    record.growing = growing;
    std::vector<Violation> violations = CheckRun(record);
    // Every byte the other process managed to append is in the one copy of
    // the file that the run kept.
    std::size_t index = 0;
    std::uint64_t appendedInAll = 0;
    for (const std::string& path : hot) {
        const std::string name = path.substr(paths.input.size() + 1);
        // The largest growth among the files that could be this one. A start of 61440 bytes and a
        // final size of 61452 give 12.
        std::uint64_t best = 0;
        for (const auto& [afterPath, entry] : record.after) {
            // A file smaller than the start is left out, which also keeps the unsigned subtraction
            // below from wrapping around.
            if (entry.type == EntryType::File && IsAllowedRelocation(name, afterPath) &&
                entry.size >= growing[name].size()) {
                best = std::max<std::uint64_t>(best, entry.size - growing[name].size());
            }
        }
        const std::uint64_t appended = appender.Count(index++);
        appendedInAll += appended;
        // A file may hold one byte more than was counted, so only a shortfall is a loss: with 12
        // bytes found, a count of 12 passes and 13 is reported.
        if (best < appended) {
            violations.push_back({"loss", Printable(name) + ": " + std::to_string(appended) +
                                              " bytes were appended during the run, the file "
                                              "that is left holds " +
                                              std::to_string(best)});
        }
    }
    // Only now, because unmounting discards the tmpfs and the moved files in it; `record` already
    // has what the checks needed.
    if (crossDevice) {
        workspace.Unmount(paths.input + "/2019");
    }
    std::printf("  appends during a run%s, round %d: %llu bytes appended, exit %d\n",
                crossDevice ? " across file systems" : " with backup", round,
                static_cast<unsigned long long>(appendedInAll), result.exitCode);
    reporter.Report(std::move(violations), result,
                    std::string("concurrent appends") + (crossDevice ? ", across" : ", backup") +
                        ", round " + std::to_string(round),
                    ReproduceCommand(tally.name, options, "", std::nullopt), paths);
}

}  // namespace

// Runs the scenarios one after another with a shared reporter and tally. One that cannot be set up
// adds a skip reason and the next still runs.
SuiteTally RunRealConditions(const DriverOptions& options, Workspace& workspace) {
    SuiteTally tally;
    tally.name = "conditions";
    Reporter reporter(options, tally);
    FullDuringBackup(options, workspace, tally, reporter);
    FullDuringCrossMove(options, workspace, tally, reporter);
    Unprivileged(options, workspace, tally, reporter);
    for (int round = 0; round < 3; ++round) {
        ConcurrentAppends(options, workspace, tally, reporter, false, round);
        if (workspace.mountsUnavailableReason().empty()) {
            ConcurrentAppends(options, workspace, tally, reporter, true, round);
        }
    }
    // Noted once after the loop, so that missing mounts give one skip entry and not one for each
    // of the three rounds.
    if (!workspace.mountsUnavailableReason().empty()) {
        tally.skipped.push_back("appends during a move across file systems: " +
                                workspace.mountsUnavailableReason());
    }
    return tally;
}

}  // namespace norvane::reliability
