#pragma once

// Shared pieces of the transfer tests: a second file system for the cases
// across devices, and looks at a tree that the transfer left behind.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/part_names.h"
#include "engine/transfer/transfer.h"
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

// The name the engine gives a copy in a writer that has ended since: a child
// process names its copy and exits.
inline std::string TemporaryNameOfAnEndedWriter() {
    int ends[2];
    if (::pipe(ends) != 0) {
        return {};
    }
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::close(ends[0]);
        const std::string name = transfer::NewTemporaryName();
        const bool sent =
            ::write(ends[1], name.data(), name.size()) == static_cast<ssize_t>(name.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(ends[1]);
    std::string name;
    char buffer[256];
    ssize_t got = 0;
    while (writer > 0 && (got = ::read(ends[0], buffer, sizeof buffer)) > 0) {
        name.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
    int status = 0;
    if (writer < 0 || ::waitpid(writer, &status, 0) != writer || status != 0) {
        return {};
    }
    return name;
}

// `name`, a temporary name of this boot, as a writer of an earlier boot
// would have made it: the first digit of its boot id changed.
inline std::string FromAnEarlierBoot(std::string name) {
    char& digit = name.at(kTransferPartPrefix.size());
    digit = digit == '0' ? '1' : '0';
    return name;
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
