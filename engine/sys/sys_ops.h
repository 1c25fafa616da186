#pragma once

// The thin layer through which the engine makes every system call that
// changes the file system (and the opens that read it). In the normal build
// each function is the bare call with EINTR retried. In the build used by the
// tests (norvane_engine_with_faults) a fault plan can make the K-th call fail
// with a chosen errno or end the process there with SIGKILL, so tests can show
// that no fault point loses a file.
//
// A fault plan comes from SetFaultPlan() or, for whole-process tests, from the
// environment, read once at the first call:
//   NORVANE_FAULT=<op>:<K>:<ERRNO|kill>   e.g. rename:2:EIO, any:17:kill
//     <op> is an OpName() or "any" (any call that changes the file system).
//   NORVANE_FAULT_COUNTS=<file>  at exit, writes "<op> <count>" lines, "any" first.
//   NORVANE_COPY_PIECE=<bytes>   the largest piece one copy call moves.
//   NORVANE_SWAP=<op>:<K>:<shell command>   runs the command (with /bin/sh)
//     just before the K-th call of <op> (or "any" change), so a race with another process
//     (a file swapped for a link, a FIFO or a new file) happens at a chosen
//     step instead of at a chance moment.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace norvane::sys {

enum class Op {
    OpenRead,  // an open without O_CREAT: not a change
    Create,    // an open with O_CREAT
    Write,
    CopyRange,
    Fsync,
    Rename,
    Link,
    Unlink,
    Rmdir,
    Mkdir,
    SetTimes,
    SetMode,
    SetOwner,
    SetXattr,
    Symlink,
    Mknod,
};

inline constexpr int kOpCount = static_cast<int>(Op::Mknod) + 1;

// "open", "create", "write", "copy", "fsync", "rename", "link", "unlink",
// "rmdir", "mkdir", "times", "chmod", "chown", "xattr", "symlink", "mknod".
const char* OpName(Op op);
std::optional<Op> OpFromName(const char* name);

// Each returns what the system call returns (-1 with errno on failure).
int OpenAt(int dirFd, const char* path, int flags, mode_t mode = 0);
ssize_t Write(int fd, const void* data, std::size_t size);
ssize_t CopyFileRange(int fdIn, off_t* offsetIn, int fdOut, off_t* offsetOut, std::size_t length);
// Makes `fdOut` share all of `fdIn`'s data (FICLONE); counts as Op::CopyRange.
int CloneFile(int fdIn, int fdOut);
ssize_t Pwrite(int fd, const void* data, std::size_t size, off_t offset);  // Op::Write
int Ftruncate(int fd, off_t length);                                       // Op::Write
int Fallocate(int fd, int mode, off_t offset, off_t length);               // Op::Write
int Fsync(int fd);
int SyncFs(int fd);  // flushes the file system holding `fd`; counts as Op::Fsync
int RenameAt(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath, unsigned flags);
int LinkAt(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath, int flags);
int UnlinkAt(int dirFd, const char* path, int flags);  // AT_REMOVEDIR counts as Op::Rmdir
int MkdirAt(int dirFd, const char* path, mode_t mode);
int UtimensAt(int dirFd, const char* path, const struct timespec times[2], int flags);
int Futimens(int fd, const struct timespec times[2]);
int Fchmod(int fd, mode_t mode);
int FchmodAt(int dirFd, const char* path, mode_t mode);  // follows a final link: not for links
int Fchown(int fd, uid_t owner, gid_t group);
int FchownAt(int dirFd, const char* path, uid_t owner, gid_t group, int flags);
int Fsetxattr(int fd, const char* name, const void* value, std::size_t size, int flags);
int SymlinkAt(const char* target, int dirFd, const char* path);
int MknodAt(int dirFd, const char* path, mode_t mode, dev_t device);

// A call interrupted by a signal (EINTR) is made again unless `stopRequested`
// (set once by the program, called from the engine's thread) says a stop was
// asked for: then it fails with EINTR, so no wait outlasts a stop request.
void SetStopCheck(bool (*stopRequested)());

// The largest number of bytes one copy call is asked to move: 1 GiB, or
// NORVANE_COPY_PIECE in the test build.
std::size_t CopyPieceSize();

// ---- Test build only; in the normal build these do nothing or return 0. ----

struct FaultPlan {
    std::optional<Op> op;          // none: any call that changes the file system
    std::uint64_t callNumber = 1;  // the K-th matching call, counted from 1
    int error = 0;                 // errno to fail with; 0 kills the process
};

bool FaultSeamCompiledIn();
// Sets (or clears) the plan and resets every counter.
void SetFaultPlan(std::optional<FaultPlan> plan);
// Sets the plan as SetFaultPlan() does, but only calls through a descriptor
// open on the file at `path` (looked up at each call, so the run may make
// it) count toward K: Write, Pwrite, Ftruncate, Fallocate and Fsync. So a
// test fails one file's writes however many the other files make.
void SetFaultPlanOnFile(FaultPlan plan, std::string path);
// True once the planned fault has been injected.
bool FaultInjected();
std::uint64_t ChangeCount();  // calls that changed (or tried to change) the file system
std::uint64_t CallCount(Op op);
// Calls of `op` on the file of SetFaultPlanOnFile() since it was called.
std::uint64_t FileCallCount(Op op);
void SetCopyPieceSize(std::size_t bytes);  // 0 restores the default

// Runs `swap` just before the `callNumber`-th call of `op` (counted from the
// next SetFaultPlan or SetSwapHook), once; an empty `swap` clears the hook.
// `swap` may change the file system by path; its own calls are not counted.
void SetSwapHook(Op op, std::uint64_t callNumber, std::function<void()> swap);
// True once the swap has run.
bool SwapRan();

}  // namespace norvane::sys
