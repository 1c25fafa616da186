/*
 * Wraps file system calls so that each passes one gate before it reaches the kernel. A wrapper
 * names its Op and hands a lambda to Checked or CheckedOn, which asks BeforeCall whether to go
 * ahead and then loops on EINTR. With NORVANE_FAULT_SEAM defined, BeforeCall counts the call in
 * the shared Seam, may run a planned swap, and may return an errno or kill the process; without
 * it, BeforeCall is a constant 0 and only the retry loop remains. The Seam is built on first use
 * from the environment, and its mutex guards the plan, hook and counters that the setters and
 * getters at the end touch.
 */
#include "engine/sys/sys_ops.h"

#include <linux/fs.h>
#include <signal.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace norvane::sys {
namespace {

// Indexed by the value of Op, so the order must follow the enum. A name too many does not compile,
// but a name too few leaves a null pointer at the end, which OpFromName would pass to strcmp.
constexpr std::array<const char*, kOpCount> kOpNames = {
    "open",  "create", "write", "copy",  "fsync", "rename", "link",    "unlink",
    "rmdir", "mkdir",  "times", "chmod", "chown", "xattr",  "symlink", "mknod",
};

constexpr std::size_t kDefaultCopyPiece = std::size_t{1} << 30;

#ifdef NORVANE_FAULT_SEAM

// State shared by all threads that make calls; read and written under `mutex` once TheSeam() has
// built it.
struct Seam {
    std::mutex mutex;
    std::optional<FaultPlan> plan;
    std::string planFile;  // not empty: the plan counts only calls on this file
    // Makes a plan fire once: after it is set, calls go ahead until SetFaultPlan clears it.
    bool injected = false;
    std::uint64_t changes = 0;
    std::array<std::uint64_t, kOpCount> calls{};
    std::array<std::uint64_t, kOpCount> fileCalls{};  // on the plan's file
    // 0 means not set, and CopyPieceSize() then gives the default.
    std::size_t copyPiece = 0;
    std::string countsFile;
    struct Swap {
        std::optional<Op> op;          // none: any call that changes the file system
        std::uint64_t callNumber = 0;  // counted in calls[op] (or changes) from `base`
        // The counter's value when the hook was set, so that callNumber counts from there. With 5
        // renames already counted and callNumber 2, the swap is due at the rename counted as 7.
        std::uint64_t base = 0;
        std::function<void()> run;
    };
    std::optional<Swap> swap;
    bool swapRan = false;
};

// Declared ahead because WriteCountsAtExit uses it, while its definition in turn registers
// WriteCountsAtExit.
Seam& TheSeam();

int ErrnoFromName(std::string_view name) {
    struct Named {
        const char* name;
        int value;
    };
    static constexpr Named kErrors[] = {
        {"ENOSPC", ENOSPC}, {"EIO", EIO},         {"EACCES", EACCES},
        {"EPERM", EPERM},   {"EROFS", EROFS},     {"EDQUOT", EDQUOT},
        {"EEXIST", EEXIST}, {"EINTR", EINTR},     {"ENOENT", ENOENT},
        {"EXDEV", EXDEV},   {"EINVAL", EINVAL},   {"ENAMETOOLONG", ENAMETOOLONG},
        {"EMLINK", EMLINK}, {"ENOTDIR", ENOTDIR}, {"EISDIR", EISDIR},
        {"EBUSY", EBUSY},
    };
    for (const auto& error : kErrors) {
        if (name == error.name) {
            return error.value;
        }
    }
    // Text that is not in the table is read as a decimal errno, so "5" gives 5.
    return std::atoi(std::string(name).c_str());
}

// Runs through atexit, so a process ended by SIGKILL writes no counts. It uses stdio directly,
// which keeps its own open and writes out of the numbers it reports.
void WriteCountsAtExit() {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    if (seam.countsFile.empty()) {
        return;
    }
    FILE* file = std::fopen(seam.countsFile.c_str(), "w");
    if (file == nullptr) {
        return;
    }
    std::fprintf(file, "any %llu\n", static_cast<unsigned long long>(seam.changes));
    for (int i = 0; i < kOpCount; ++i) {
        std::fprintf(file, "%s %llu\n", kOpNames[static_cast<std::size_t>(i)],
                     static_cast<unsigned long long>(seam.calls[static_cast<std::size_t>(i)]));
    }
    std::fclose(file);
}

// Both variables name a call the same way: <op>:<K>:<what to do there>.
struct CallRule {
    std::optional<Op> op;  // none: any call that changes the file system
    std::uint64_t callNumber = 0;
    std::string_view action;
};

// Splits at the first two colons only, so the action may hold more of them, as a shell command
// can. For "rename:2:EIO" the colons are at 6 and 8, the number is the one character from 7, and
// the action starts at 9. An unset or empty variable, a missing colon or an unknown operation
// gives no rule.
std::optional<CallRule> RuleFromEnvironment(const char* variable) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    const std::string_view rule(text);
    const auto first = rule.find(':');
    // When the first colon is missing, npos is passed on as it is: npos + 1 would wrap to 0 and
    // search from the start again.
    const auto second = rule.find(':', first == std::string_view::npos ? first : first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) {
        return std::nullopt;
    }
    CallRule parsed;
    const std::string opName(rule.substr(0, first));
    if (opName != "any") {
        parsed.op = OpFromName(opName.c_str());
        if (!parsed.op) {
            return std::nullopt;
        }
    }
    parsed.callNumber =
        std::strtoull(std::string(rule.substr(first + 1, second - first - 1)).c_str(), nullptr, 10);
    // A view into the environment's own text, not a copy. Whoever keeps the action beyond the
    // parsing must copy it.
    parsed.action = rule.substr(second + 1);
    return parsed;
}

// NORVANE_FAULT=<op>:<K>:<ERRNO|kill>
std::optional<FaultPlan> PlanFromEnvironment() {
    const std::optional<CallRule> rule = RuleFromEnvironment("NORVANE_FAULT");
    if (!rule) {
        return std::nullopt;
    }
    FaultPlan plan;
    plan.op = rule->op;
    plan.callNumber = rule->callNumber;
    // 0 is the value BeforeCall takes as the order to kill the process.
    plan.error = rule->action == "kill" ? 0 : ErrnoFromName(rule->action);
    return plan;
}

// NORVANE_SWAP=<op>:<K>:<shell command>
std::optional<Seam::Swap> SwapFromEnvironment() {
    const std::optional<CallRule> rule = RuleFromEnvironment("NORVANE_SWAP");
    if (!rule) {
        return std::nullopt;
    }
    Seam::Swap swap;
    swap.op = rule->op;
    swap.callNumber = rule->callNumber;
    // The command is copied into the closure, which outlives the parsed rule. Its exit status is
    // dropped, so a failing command does not stop the run.
    swap.run = [command = std::string(rule->action)] {
        [[maybe_unused]] const int status = std::system(command.c_str());
    };
    return swap;
}

Seam& TheSeam() {
    // The initialiser of a static local runs once even when several threads arrive together, so
    // the environment is read a single time and the exit handler is registered at most once.
    static Seam* seam = [] {
        auto* created = new Seam;  // never destroyed: used from atexit
        created->plan = PlanFromEnvironment();
        created->swap = SwapFromEnvironment();
        if (const char* piece = std::getenv("NORVANE_COPY_PIECE")) {
            created->copyPiece = std::strtoull(piece, nullptr, 10);
        }
        if (const char* counts = std::getenv("NORVANE_FAULT_COUNTS")) {
            created->countsFile = counts;
            std::atexit(WriteCountsAtExit);
        }
        return created;
    }();
    return *seam;
}

// Runs the swap planned for this call, outside the lock: it may take long
// and may itself reach the seam.
void RunSwapIfDue(Seam& seam, Op op, std::uint64_t count, std::unique_lock<std::mutex>& lock) {
    if (!seam.swap || seam.swapRan) {
        return;
    }
    // A swap for one operation compares that operation's own count. A swap for any change compares
    // the total, which a plain open does not advance, so such an open is excluded.
    const bool due =
        seam.swap->op
            ? (*seam.swap->op == op && count == seam.swap->base + seam.swap->callNumber)
            : (op != Op::OpenRead && seam.changes == seam.swap->base + seam.swap->callNumber);
    if (!due) {
        return;
    }
    // Set before the lock is released, so that neither another thread nor a call made by the swap
    // itself can start it a second time.
    seam.swapRan = true;
    // Copied while still locked, because SetSwapHook may replace or clear the hook while the swap
    // runs.
    const std::function<void()> swap = seam.swap->run;
    lock.unlock();
    swap();
    lock.lock();
}

// Whether `fd` is open on the file now at `path`: the same device and inode,
// so a link or another spelling of the path names it too.
bool IsOpenOn(int fd, const std::string& path) {
    // Uses the bare stat calls, since the caller holds the mutex and going through the seam would
    // lock it again. If nothing exists at the path yet, the answer is false and the call is not
    // counted for the file.
    struct stat atPath {};
    struct stat opened {};
    return fd >= 0 && ::stat(path.c_str(), &atPath) == 0 && ::fstat(fd, &opened) == 0 &&
           atPath.st_dev == opened.st_dev && atPath.st_ino == opened.st_ino;
}

// Counts the call and returns the errno to fail it with, or 0 to go ahead.
// Kills the process when the plan says so. `fd` is the descriptor the call
// works through, or -1 when it takes none.
int BeforeCall(Op op, int fd = -1) {
    Seam& seam = TheSeam();
    std::unique_lock lock(seam.mutex);
    const bool isChange = op != Op::OpenRead;
    if (isChange) {
        ++seam.changes;
    }
    // Counting comes first, then the swap, then the fault. A swap and a fault planned for the same
    // call therefore both happen, and the file check made here still describes the file as it was
    // before the swap.
    const auto count = ++seam.calls[static_cast<std::size_t>(op)];
    const bool onPlansFile = !seam.planFile.empty() && IsOpenOn(fd, seam.planFile);
    const auto fileCount = onPlansFile ? ++seam.fileCalls[static_cast<std::size_t>(op)] : 0;
    RunSwapIfDue(seam, op, count, lock);
    if (!seam.plan || seam.injected) {
        return 0;
    }
    const FaultPlan& plan = *seam.plan;
    bool matches = false;
    // A plan tied to a file looks only at the counts for that file; otherwise a plan with an
    // operation uses that operation's count, and one without uses the total of changes. With the
    // plan rename:2, writes in between do not matter; with any:2, a write followed by a rename
    // hits the rename.
    if (!seam.planFile.empty()) {
        matches = onPlansFile && (!plan.op || *plan.op == op) && fileCount == plan.callNumber;
    } else if (plan.op) {
        matches = *plan.op == op && count == plan.callNumber;
    } else {
        matches = isChange && seam.changes == plan.callNumber;
    }
    if (!matches) {
        return 0;
    }
    seam.injected = true;
    // The pause after the signal keeps this thread from returning and making the call before the
    // kill takes effect.
    if (plan.error == 0) {
        ::kill(::getpid(), SIGKILL);
        ::pause();
    }
    return plan.error;
}

#else

// Same signature as the seam's version, so CheckedOn compiles unchanged in both builds.
constexpr int BeforeCall(Op, int = -1) {
    return 0;
}

#endif

// Null until SetStopCheck is called, and then interrupted calls are retried without limit. Relaxed
// order is enough because only the pointer itself is handed over.
std::atomic<bool (*)()> g_stopRequested{nullptr};

bool StopRequested() {
    const auto check = g_stopRequested.load(std::memory_order_relaxed);
    return check != nullptr && check();
}

// Runs `call` unless the seam fails it, retrying EINTR (injected or real)
// until a stop is requested. `fd`: the descriptor `call` works through, or -1.
template <typename Call>
auto CheckedOn(Op op, int fd, Call call) -> decltype(call()) {
    // A retry goes through BeforeCall again and so counts as a new call. With write:1:EINTR and no
    // stop requested, the first pass is failed as call 1, and the second is counted as call 2 and
    // reaches the kernel because the plan is spent.
    for (;;) {
        if (const int error = BeforeCall(op, fd); error != 0) {
            if (error == EINTR && !StopRequested()) {
                continue;
            }
            // Mimics a failed system call, so callers handle an injected error and a real one by
            // the same path.
            errno = error;
            return -1;
        }
        const auto result = call();
        if (result == -1 && errno == EINTR && !StopRequested()) {
            continue;
        }
        return result;
    }
}

// For calls not tied to one file's descriptor: the -1 keeps them out of the counts of a plan set
// on a file.
template <typename Call>
auto Checked(Op op, Call call) -> decltype(call()) {
    return CheckedOn(op, -1, call);
}

}  // namespace

void SetStopCheck(bool (*stopRequested)()) {
    g_stopRequested.store(stopRequested, std::memory_order_relaxed);
}

const char* OpName(Op op) {
    return kOpNames[static_cast<std::size_t>(op)];
}

// Exact, case-sensitive match. "any" is not an operation and gives nullopt, so the parser handles
// it before asking here.
std::optional<Op> OpFromName(const char* name) {
    for (int i = 0; i < kOpCount; ++i) {
        if (std::strcmp(kOpNames[static_cast<std::size_t>(i)], name) == 0) {
            return static_cast<Op>(i);
        }
    }
    return std::nullopt;
}

// The choice of Op decides whether the open counts as a change: with O_CREAT it does, even if the
// file already existed.
int OpenAt(int dirFd, const char* path, int flags, mode_t mode) {
    const Op op = (flags & O_CREAT) != 0 ? Op::Create : Op::OpenRead;
    return Checked(op, [&] { return ::openat(dirFd, path, flags, mode); });
}

// May write fewer bytes than asked, as write() does; the count is passed on and continuing is left
// to the caller.
ssize_t Write(int fd, const void* data, std::size_t size) {
    return CheckedOn(Op::Write, fd, [&] { return ::write(fd, data, size); });
}

// Passes `length` on as given; limiting it to CopyPieceSize() is up to the caller. The kernel
// advances an offset passed by pointer, while a null one makes it use and move the descriptor's
// own position.
ssize_t CopyFileRange(int fdIn, off_t* offsetIn, int fdOut, off_t* offsetOut, std::size_t length) {
    return Checked(Op::CopyRange,
                   [&] { return ::copy_file_range(fdIn, offsetIn, fdOut, offsetOut, length, 0); });
}

int CloneFile(int fdIn, int fdOut) {
    // FICLONE is issued on the destination and takes the source as its argument, hence the
    // reversed order.
    return Checked(Op::CopyRange, [&] { return ::ioctl(fdOut, FICLONE, fdIn); });
}

ssize_t Pwrite(int fd, const void* data, std::size_t size, off_t offset) {
    return CheckedOn(Op::Write, fd, [&] { return ::pwrite(fd, data, size, offset); });
}

int Ftruncate(int fd, off_t length) {
    return CheckedOn(Op::Write, fd, [&] { return ::ftruncate(fd, length); });
}

int Fallocate(int fd, int mode, off_t offset, off_t length) {
    return CheckedOn(Op::Write, fd, [&] { return ::fallocate(fd, mode, offset, length); });
}

int Fsync(int fd) {
    return CheckedOn(Op::Fsync, fd, [&] { return ::fsync(fd); });
}

int SyncFs(int fd) {
    // Uses Checked although it has a descriptor: the flush covers a whole file system, so it is
    // not counted as a call on one file.
    return Checked(Op::Fsync, [&] { return ::syncfs(fd); });
}

// The flags are those of renameat2; with RENAME_NOREPLACE a taken name fails with EEXIST instead
// of being overwritten.
int RenameAt(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath, unsigned flags) {
    return Checked(Op::Rename,
                   [&] { return ::renameat2(oldDirFd, oldPath, newDirFd, newPath, flags); });
}

int LinkAt(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath, int flags) {
    return Checked(Op::Link, [&] { return ::linkat(oldDirFd, oldPath, newDirFd, newPath, flags); });
}

int UnlinkAt(int dirFd, const char* path, int flags) {
    const Op op = (flags & AT_REMOVEDIR) != 0 ? Op::Rmdir : Op::Unlink;
    return Checked(op, [&] { return ::unlinkat(dirFd, path, flags); });
}

int MkdirAt(int dirFd, const char* path, mode_t mode) {
    return Checked(Op::Mkdir, [&] { return ::mkdirat(dirFd, path, mode); });
}

int UtimensAt(int dirFd, const char* path, const struct timespec times[2], int flags) {
    return Checked(Op::SetTimes, [&] { return ::utimensat(dirFd, path, times, flags); });
}

int Futimens(int fd, const struct timespec times[2]) {
    return Checked(Op::SetTimes, [&] { return ::futimens(fd, times); });
}

int Fchmod(int fd, mode_t mode) {
    return Checked(Op::SetMode, [&] { return ::fchmod(fd, mode); });
}

int FchmodAt(int dirFd, const char* path, mode_t mode) {
    return Checked(Op::SetMode, [&] { return ::fchmodat(dirFd, path, mode, 0); });
}

int Fchown(int fd, uid_t owner, gid_t group) {
    return Checked(Op::SetOwner, [&] { return ::fchown(fd, owner, group); });
}

int FchownAt(int dirFd, const char* path, uid_t owner, gid_t group, int flags) {
    return Checked(Op::SetOwner, [&] { return ::fchownat(dirFd, path, owner, group, flags); });
}

int Fsetxattr(int fd, const char* name, const void* value, std::size_t size, int flags) {
    return Checked(Op::SetXattr, [&] { return ::fsetxattr(fd, name, value, size, flags); });
}

int SymlinkAt(const char* target, int dirFd, const char* path) {
    return Checked(Op::Symlink, [&] { return ::symlinkat(target, dirFd, path); });
}

int MknodAt(int dirFd, const char* path, mode_t mode, dev_t device) {
    return Checked(Op::Mknod, [&] { return ::mknodat(dirFd, path, mode, device); });
}

#ifdef NORVANE_FAULT_SEAM

std::size_t CopyPieceSize() {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    return seam.copyPiece != 0 ? seam.copyPiece : kDefaultCopyPiece;
}

bool FaultSeamCompiledIn() {
    return true;
}

// Keeps a swap hook that is set, but moves its base to 0 along with the counters; otherwise a hook
// with base 5 would wait for 5 calls too many. A swap that has already run stays done.
void SetFaultPlan(std::optional<FaultPlan> plan) {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    seam.plan = plan;
    seam.planFile.clear();
    seam.injected = false;
    seam.changes = 0;
    seam.calls.fill(0);
    seam.fileCalls.fill(0);
    if (seam.swap) {
        seam.swap->base = 0;
    }
}

void SetFaultPlanOnFile(FaultPlan plan, std::string path) {
    // Must come before the lock and before planFile is set: SetFaultPlan takes the same
    // non-recursive mutex and clears planFile.
    SetFaultPlan(plan);
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    seam.planFile = std::move(path);
}

// Counts from the present value of the operation's counter, so callNumber 1 means the very next
// call. Setting or clearing a hook also resets what SwapRan() reports.
void SetSwapHook(Op op, std::uint64_t callNumber, std::function<void()> swap) {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    seam.swapRan = false;
    if (!swap) {
        seam.swap.reset();
        return;
    }
    seam.swap =
        Seam::Swap{op, callNumber, seam.calls[static_cast<std::size_t>(op)], std::move(swap)};
}

bool SwapRan() {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    return seam.swapRan;
}

bool FaultInjected() {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    return seam.injected;
}

std::uint64_t ChangeCount() {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    return seam.changes;
}

// Counts attempts, including those that failed or were retried after EINTR.
std::uint64_t CallCount(Op op) {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    return seam.calls[static_cast<std::size_t>(op)];
}

// Stays 0 while the plan names no file, because BeforeCall advances these counts only for a
// matching descriptor.
std::uint64_t FileCallCount(Op op) {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    return seam.fileCalls[static_cast<std::size_t>(op)];
}

void SetCopyPieceSize(std::size_t bytes) {
    Seam& seam = TheSeam();
    std::lock_guard lock(seam.mutex);
    seam.copyPiece = bytes;
}

#else

std::size_t CopyPieceSize() {
    return kDefaultCopyPiece;
}
bool FaultSeamCompiledIn() {
    return false;
}
void SetFaultPlan(std::optional<FaultPlan>) {}
void SetFaultPlanOnFile(FaultPlan, std::string) {}
bool FaultInjected() {
    return false;
}
std::uint64_t ChangeCount() {
    return 0;
}
std::uint64_t CallCount(Op) {
    return 0;
}
std::uint64_t FileCallCount(Op) {
    return 0;
}
void SetCopyPieceSize(std::size_t) {}
// The swap is dropped without being run, so SwapRan() stays false.
void SetSwapHook(Op, std::uint64_t, std::function<void()>) {}
bool SwapRan() {
    return false;
}

#endif

}  // namespace norvane::sys
