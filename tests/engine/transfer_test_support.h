#pragma once

// Shared pieces of the transfer tests: a second file system for the cases
// across devices, and looks at a tree that the transfer left behind.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

namespace norvane::testing {

// /dev/shm when it is another file system than the temporary folder's.
inline std::optional<std::string> OtherFileSystem(const std::string& besides) {
    struct stat here {};
    struct stat there {};
    if (::stat(besides.c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 ||
        here.st_dev == there.st_dev) {
        return std::nullopt;
    }
    return std::string("/dev/shm");
}

// A temporary folder on the file system of `besides`, or with `other` on
// another one; none when this machine has no other.
inline std::unique_ptr<TempDir> TargetFolder(bool other, const std::string& besides) {
    if (!other) {
        return std::make_unique<TempDir>();
    }
    const auto there = OtherFileSystem(besides);
    return there ? std::make_unique<TempDir>(*there) : nullptr;
}

// The temporary name a writer of this boot with the process id `writer`
// gives its copies.
inline std::string TemporaryNameOf(pid_t writer) {
    std::string bootId;
    std::ifstream("/proc/sys/kernel/random/boot_id") >> bootId;
    bootId.erase(std::remove(bootId.begin(), bootId.end(), '-'), bootId.end());
    return ".norvane-part-" + bootId + "-" + std::to_string(writer) + "-0123456789abcdef";
}

// The id of a process that has ended: a writer that is gone.
inline pid_t EndedProcess() {
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    ::waitpid(ended, nullptr, 0);
    return ended;
}

inline bool Exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// Every entry below `root` whose name starts with ".norvane-part-".
inline std::vector<std::string> TemporaryEntries(const std::string& root) {
    std::vector<std::string> found;
    for (const std::string& entry : ListTree(root)) {
        if (entry.find(".norvane-part-") != std::string::npos) {
            found.push_back(entry);
        }
    }
    return found;
}

inline bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Sets modification and access times with nanoseconds, not following links.
inline void SetNanoTimes(const std::string& path, struct timespec modified,
                         struct timespec accessed) {
    const struct timespec times[2] = {accessed, modified};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace norvane::testing
