/*
 * Moves an oversized log aside by renames within its folder. The folder is opened once and the
 * later steps work relative to that descriptor, so every name stays in the same directory. Size
 * and identity are checked only once the lock is held, because another run may have rotated the
 * log during the wait.
 */
#include "engine/log/log_rotation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/core/unique_fd.h"

namespace norvane {
namespace {

std::string Numbered(const std::string& name, int number) {
    return name + "." + std::to_string(number);
}

}  // namespace

std::error_code RotateLogIfLarge(const std::string& path, std::uint64_t limitBytes) {
    const auto slash = path.rfind('/');
    // For "/log.txt" the slash is at 0, and keeping one character gives "/" instead of an empty
    // path.
    const std::string folderPath =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        return {};
    }
    const UniqueFd folder(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        return errno == ENOENT ? std::error_code() : LastError();
    }
    // O_NONBLOCK keeps the open from waiting on a FIFO; a symbolic link fails with ELOOP, which
    // counts as nothing to rotate.
    const UniqueFd log(
        ::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!log.valid()) {
        return errno == ENOENT || errno == ELOOP ? std::error_code() : LastError();
    }
    // Two runs starting together rotate once: the second waits, then finds
    // the name given to a new log (or to none).
    if (::flock(log.get(), LOCK_EX) != 0) {
        return LastError();
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(log.get(), &opened) != 0) {
        return LastError();
    }
    if (!S_ISREG(opened.st_mode) || static_cast<std::uint64_t>(opened.st_size) <= limitBytes ||
        ::fstatat(folder.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
        return {};
    }
    // Highest number first: with 3 kept, ".2" replaces ".3", then ".1" becomes ".2", which frees
    // ".1" for the current log. Gaps in the numbering are skipped.
    for (int number = kRotatedLogsKept - 1; number >= 1; --number) {
        if (::renameat(folder.get(), Numbered(name, number).c_str(), folder.get(),
                       Numbered(name, number + 1).c_str()) != 0 &&
            errno != ENOENT) {
            return LastError();
        }
    }
    if (::renameat(folder.get(), name.c_str(), folder.get(), Numbered(name, 1).c_str()) != 0) {
        return LastError();
    }
    return {};
}

}  // namespace norvane
