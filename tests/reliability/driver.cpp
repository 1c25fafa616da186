/*
 * Gives the suites what they need around one run of the sort program: a scratch area with optional
 * private mounts, fixture folders old enough to be sorted, the command line and environment, and
 * the snapshots taken before and after. Paths made for a run are passed to the fixture maker, then
 * observed, and after the process ends they are observed again into a record for the checker. The
 * resulting violations go to the reporter, which removes the run's folder or keeps it. Mount
 * bookkeeping and tally updates are guarded by mutexes, so runs can proceed in parallel once the
 * workspace exists.
 */
#include "tests/reliability/driver.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace norvane::reliability {
namespace {

// Empties the folder behind dirFd depth first and leaves the descriptor for the caller to close.
// Each level works on names relative to its own descriptor, which stays open during the recursion.
// Errors are ignored, so whatever cannot be removed simply remains.
void RemoveInside(int dirFd) {
    for (const std::string& name : NamesIn(dirFd)) {
        struct stat info {};
        // Looks at a link itself, not its target: a link to a folder must be unlinked as an entry,
        // or the recursion would empty the folder it points to.
        if (::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            ::fchmodat(dirFd, name.c_str(), 0700, 0);
            const int childFd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (childFd >= 0) {
                RemoveInside(childFd);
                ::close(childFd);
            }
            ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(dirFd, name.c_str(), 0);
        }
    }
}

// Makes one level only, so the parent must exist. A path that is already there is accepted.
void MakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        throw std::runtime_error("cannot make " + path + ": " + std::strerror(errno));
    }
}

// A missing or unreadable file gives an empty string, the same as an empty file. Binary mode keeps
// the bytes as they are.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compares whole seconds: for madeDuring 100 it sleeps through 100.0 to 100.99 and returns once
// the clock reads 101.
void WaitForTheNextSecond(std::time_t madeDuring) {
    while (std::time(nullptr) <= madeDuring) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

// Throws only when the root folder cannot be made. Failing to get private mounts is merely
// recorded as a reason, and the mount methods then refuse with that text.
Workspace::Workspace(const DriverOptions& options) {
    // mkdtemp replaces the X's inside this buffer, so afterwards the pattern holds the real folder
    // name.
    std::string pattern = options.workParent + "/norvane-reliability-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a work folder in " + options.workParent);
    }
    m_root = pattern;
    ::chmod(m_root.c_str(), 0755);  // runs as another user go through it
    // On Linux this moves only the calling thread to a new mount namespace, and threads started
    // later inherit it. Construct the workspace before starting workers. Marking the mounts
    // private then stops later ones from spreading back to the namespace the process came from.
    if (::unshare(CLONE_NEWNS) != 0) {
        m_mountsUnavailable =
            std::string("no private mount namespace (unshare: ") + std::strerror(errno) + ")";
    } else if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        m_mountsUnavailable =
            std::string("cannot make mounts private (mount: ") + std::strerror(errno) + ")";
    }
}

Workspace::~Workspace() {
    // Newest first, so a mount placed inside another goes before its host. This has to precede
    // RemoveTree, which would otherwise walk into a bind mount and delete the files of its source.
    for (auto it = m_mounts.rbegin(); it != m_mounts.rend(); ++it) {
        ::umount2(it->c_str(), MNT_DETACH);
    }
    RemoveTree(m_root);
}

std::string Workspace::NewFolder(const std::string& hint) {
    // One counter serves all workspaces and hints, and the atomic increment keeps names distinct
    // across threads: the hint "kill" may give "kill-1" and the next call with "move" gives
    // "move-2".
    static std::atomic<int> serial = 0;
    const std::string path = m_root + "/" + hint + "-" + std::to_string(++serial);
    MakeFolder(path);
    return path;
}

// The folder at `at` must exist already. `error` is written only on failure and must not be null
// then. A successful mount is listed for the destructor to detach.
bool Workspace::MountTmpfs(const std::string& at, const std::string& size, std::string* error) {
    if (!m_mountsUnavailable.empty()) {
        *error = m_mountsUnavailable;
        return false;
    }
    const std::string options = "size=" + size + ",mode=0755";
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        *error = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_mounts.push_back(at);
    return true;
}

// Shows the folder `from` at a second path. Linux refuses a rename between two mounts with EXDEV,
// even when both lie on the same file system.
bool Workspace::BindMount(const std::string& from, const std::string& at, std::string* error) {
    if (!m_mountsUnavailable.empty()) {
        *error = m_mountsUnavailable;
        return false;
    }
    if (::mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        *error = std::string("cannot bind-mount: ") + std::strerror(errno);
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_mounts.push_back(at);
    return true;
}

void Workspace::Unmount(const std::string& at) {
    ::umount2(at.c_str(), MNT_DETACH);
    std::lock_guard lock(m_mutex);
    // Drops one entry per call, matching the one mount detached, and leaves the loop at once
    // because erase invalidates the iterator.
    for (auto it = m_mounts.begin(); it != m_mounts.end(); ++it) {
        if (*it == at) {
            m_mounts.erase(it);
            break;
        }
    }
}

void RemoveTree(const std::string& path) {
    // Fails for a plain file, a link or a missing path. The first two are then unlinked as single
    // entries, and for the last the unlink does nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) {
        ::unlink(path.c_str());
        return;
    }
    RemoveInside(fd);
    ::close(fd);
    ::rmdir(path.c_str());
}

void WaitPastThisSecond() {
    WaitForTheNextSecond(std::time(nullptr));
}

RunPaths PathsIn(const std::string& dir, const std::string& earlierGroup) {
    RunPaths paths;
    paths.dir = dir;
    paths.input = dir + "/in";
    paths.outside = dir + "/outside";
    paths.backup = dir + "/inbackup";
    paths.log = dir + "/log.txt";
    paths.earlierGroup = earlierGroup;
    return paths;
}

std::vector<RunPaths> MakeAgedRuns(Workspace& workspace, const std::string& hint, int count,
                                   const std::function<void(const RunPaths&)>& make,
                                   bool crossDevice) {
    std::vector<RunPaths> runs;
    std::string pool;
    if (crossDevice) {
        pool = workspace.root() + "/xpool";
        struct stat info {};
        // The pool is shared by all calls that cross devices, so it is mounted only when its
        // folder does not exist yet.
        if (::stat(pool.c_str(), &info) != 0) {
            MakeFolder(pool);
            std::string error;
            if (!workspace.MountTmpfs(pool, "4g", &error)) {
                throw std::runtime_error(error);
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        const std::string dir = workspace.NewFolder(hint);
        std::string earlier;
        if (crossDevice) {
            // Reuses the last part of the run folder's name to keep runs apart in the pool:
            // ".../move-3" gets "xpool/move-3/2019". Only the parent of "2019" is made here.
            earlier = pool + "/" + dir.substr(dir.rfind('/') + 1);
            MakeFolder(earlier);
            earlier += "/2019";
        }
        runs.push_back(PathsIn(dir, earlier));
        make(runs.back());
    }
    // One wait after the last fixture covers all the earlier ones too, instead of up to a second
    // for each run.
    WaitForTheNextSecond(std::time(nullptr));
    return runs;
}

std::vector<std::string> TemporariesBeside(const RunPaths& paths) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(paths.dir.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        // rfind with position 0 can match only at the start, which makes it a prefix test that
        // does not scan the rest of the name.
        if (name.rfind(std::string(kTemporaryPrefix), 0) == 0) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    return names;
}

// Call it after the fixture is complete and before the program starts, since RecordAfter copies
// these snapshots as the "before" side.
Before Observe(const RunPaths& paths) {
    Before before;
    before.input = TakeManifest(paths.input);
    before.outside = TakeManifest(paths.outside);
    before.besideTemporaries = TemporariesBeside(paths);
    for (const auto& [path, entry] : before.input) {
        if (IsTemporaryPath(path)) {
            before.temporaries.push_back(path);
        }
    }
    return before;
}

std::vector<std::string> SortCommand(const std::string& program, const SortConfig& config,
                                     const RunPaths& paths) {
    std::vector<std::string> command{program,
                                     "--time=modified",
                                     "--depth=" + config.depth,
                                     "--layout=" + config.layout,
                                     "--subfolders=" + config.subfolders,
                                     config.backup ? "--backup" : "--no-backup",
                                     "--on-conflict=" + config.onConflict,
                                     "--log=" + paths.log};
    // The option is left out entirely for an empty template, rather than passed with an empty
    // value.
    if (!config.rename.empty()) {
        command.push_back("--rename=" + config.rename);
    }
    command.push_back(paths.input);
    return command;
}

std::vector<std::string> SortEnvironment(const RunPaths& paths, const std::string& fault,
                                         const std::string& countsFile) {
    // Fixed zone and locale make dates and messages independent of the machine, and the state
    // folder lies within the run's own folder, so parallel runs do not share it.
    std::vector<std::string> environment = {
        "TZ=UTC",
        "LC_ALL=C",
        "LANG=C",
        "XDG_STATE_HOME=" + paths.dir + "/state",
        "NORVANE_COPY_PIECE=65536",
        "NORVANE_FAULT=" + fault,
        "NORVANE_FAULT_COUNTS=" + countsFile,
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0",
        "UBSAN_OPTIONS=print_stacktrace=1",
    };
    return environment;
}

RunRecord RecordAfter(const RunPaths& paths, const Before& before, const ProcessResult& result,
                      bool backupRequested) {
    // Fields about injected errors, the clean run, the expected exit code, growing files and
    // renaming keep their defaults here. A caller that needs them sets them before the check.
    RunRecord record;
    record.inputPath = paths.input;
    record.before = before.input;
    record.after = TakeManifest(paths.input);
    record.outsideBefore = before.outside;
    record.outsideAfter = TakeManifest(paths.outside);
    record.backupRequested = backupRequested;
    record.backupPath = paths.backup;
    struct stat info {};
    // Without a backup folder the optional stays unset, which differs from a backup that exists
    // but is empty.
    if (::lstat(paths.backup.c_str(), &info) == 0) {
        record.backupAfter = TakeManifest(paths.backup);
    }
    record.besideTemporariesBefore = before.besideTemporaries;
    record.besideTemporariesAfter = TemporariesBeside(paths);
    record.temporariesBefore = before.temporaries;
    // Reads the log from its start, so this equals the run's own part only if the log was absent
    // or empty beforehand.
    record.logBytes = ReadWholeFile(paths.log);
    record.killed = result.killed;
    record.exitCode = result.exitCode;
    record.output = result.output;
    return record;
}

std::vector<std::pair<std::string, std::uint64_t>> ReadCounts(const std::string& file) {
    std::vector<std::pair<std::string, std::uint64_t>> counts;
    std::ifstream in(file);
    std::string name;
    std::uint64_t count = 0;
    // Takes name and number pairs separated by white space, in file order, and stops at the first
    // pair that does not parse. A missing file gives an empty list.
    while (in >> name >> count) {
        counts.emplace_back(name, count);
    }
    return counts;
}

void Reporter::Count(PointKind point) {
    std::lock_guard lock(m_mutex);
    ++m_tally.runs;
    // The comparison adds 1 or 0, so PointKind::None raises only the number of runs.
    m_tally.killPoints += point == PointKind::Kill;
    m_tally.faultPoints += point == PointKind::Fault;
}

bool Reporter::Report(std::vector<Violation> violations, const ProcessResult& result,
                      const std::string& context, const std::string& reproduce,
                      const RunPaths& paths, PointKind point) {
    // Held to the end, so the lines of one failure are not mixed with those of another thread.
    std::lock_guard lock(m_mutex);
    ++m_tally.runs;
    m_tally.killPoints += point == PointKind::Kill;
    m_tally.faultPoints += point == PointKind::Fault;
    // Adds at most one sanitizer violation per run, however many markers the output contains. This
    // and the time limit come before the empty test, so a run the checker passed can still fail.
    for (const char* marker : {"AddressSanitizer", "LeakSanitizer", "runtime error:"}) {
        if (result.output.find(marker) != std::string::npos) {
            violations.push_back({"sanitizer", result.output.substr(0, 2000)});
            break;
        }
    }
    if (result.timedOut) {
        violations.push_back({"error", "the run did not end within its time limit"});
    }
    if (violations.empty()) {
        RemoveTree(paths.dir);
        return true;
    }
    m_tally.violations += violations.size();
    std::printf("FAILED %s (%s)\n", context.c_str(), m_tally.name.c_str());
    for (const Violation& violation : violations) {
        std::printf("  %s: %s\n", violation.kind.c_str(), violation.detail.c_str());
    }
    std::printf("  exit %d, signal %d; output: %s\n", result.exitCode, result.signal,
                Printable(result.output.substr(0, 600)).c_str());
    std::printf("  reproduce: %s\n", reproduce.c_str());
    if (m_options.keepFailures) {
        std::printf("  kept: %s\n", paths.dir.c_str());
    } else {
        RemoveTree(paths.dir);
    }
    std::fflush(stdout);
    return false;
}

void ForEachParallel(std::size_t count, int jobs, const std::function<void(std::size_t)>& body) {
    std::atomic<std::size_t> next = 0;
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto work = [&] {
        // Each worker draws the next free index, so every index is handed out once and slow calls
        // do not hold up the others. An exception does not stop the loop: the remaining indices
        // still run.
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                body(i);
            } catch (...) {
                std::lock_guard lock(failureMutex);
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        }
    };
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread works as well: jobs = 2 adds one thread, and jobs = 0
    // still does all the work.
    for (int i = 1; i < jobs; ++i) {
        threads.emplace_back(work);
    }
    work();
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Only after all joins, because the workers use this function's locals by reference.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

std::string ReproduceCommand(const std::string& suite, const DriverOptions& options,
                             const std::string& config, std::optional<std::uint64_t> point) {
    std::string command = "norvane_reliability --sort=" + options.sortProgram +
                          " --sort-with-faults=" + options.sortWithFaultsProgram +
                          " --seed=" + std::to_string(options.seed) + " --keep";
    if (!config.empty()) {
        command += " --config=" + config;
    }
    if (point) {
        command += " --k=" + std::to_string(*point);
    }
    return command + " " + suite;
}

std::vector<std::uint64_t> KillSteps(const DriverOptions& options, std::uint64_t changes) {
    if (options.onlyK) {
        return {*options.onlyK};
    }
    // Keeps the remainder below from dividing by zero when `every` is 0.
    const std::uint64_t every = std::max<std::uint64_t>(1, options.every);
    std::vector<std::uint64_t> steps;
    // The seed shifts the first step within 1 to `every`: seed 20261215 with every = 10 starts at
    // 6, so 30 changes give 6, 16 and 26. If the first step exceeds `changes`, the list is empty.
    for (std::uint64_t k = 1 + options.seed % every; k <= changes; k += every) {
        steps.push_back(k);
    }
    return steps;
}

}  // namespace norvane::reliability
