/*
 * Finishes the source side of a move whose copy is already in place. RemoveCopiedRemnant walks
 * source and copy side by side by name, and SameNonFolder decides for each non-folder whether the
 * copy really holds it, reading contents through SameBytes when it is a regular file. An item
 * without a match stays, and so do the folders above it.
 */
#include "engine/undo/copy_remnant.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/sys/sys_ops.h"
#include "engine/transfer/fd.h"
#include "engine/transfer/folders.h"
#include "engine/transfer/tree.h"

namespace norvane::undo {
namespace {

using transfer::UniqueFd;

std::string LinkTarget(int folder, const std::string& name) {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
    return length < 0 ? std::string()
                      : std::string(buffer.data(), static_cast<std::size_t>(length));
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Reading to compare leaves the access times as they were where the owner
// may ask for that: a later sort by last access still sees them.
int OpenToCompare(int folder, const std::string& name) {
    // O_NONBLOCK keeps the open from waiting for a writer if the name has meanwhile become a FIFO.
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    const int fd = ::openat(folder, name.c_str(), kFlags | O_NOATIME);
    return fd >= 0 || errno != EPERM ? fd : ::openat(folder, name.c_str(), kFlags);
}

}  // namespace

bool SameBytes(int folderA, const std::string& nameA, int folderB, const std::string& nameB) {
    UniqueFd a(OpenToCompare(folderA, nameA));
    UniqueFd b(OpenToCompare(folderB, nameB));
    if (!a.valid() || !b.valid()) {
        return false;
    }
    std::vector<char> bufferA(65536);
    std::vector<char> bufferB(65536);
    for (;;) {
        const ssize_t gotA = ::read(a.get(), bufferA.data(), bufferA.size());
        if (gotA < 0) {
            return false;
        }
        std::size_t gotB = 0;
        // A read may return less than asked, so B is read until it has as many bytes as A gave. If
        // B ends first, the files differ.
        while (gotB < static_cast<std::size_t>(gotA)) {
            const ssize_t more =
                ::read(b.get(), bufferB.data() + gotB, static_cast<std::size_t>(gotA) - gotB);
            if (more <= 0) {
                return false;
            }
            gotB += static_cast<std::size_t>(more);
        }
        if (gotA == 0) {
            // A is at its end, and one more read shows whether B is longer. For 100000 bytes A
            // gives 65536, then 34464, then 0; two empty files come here at once and are equal.
            return ::read(b.get(), bufferB.data(), 1) == 0;
        }
        if (std::memcmp(bufferA.data(), bufferB.data(), gotB) != 0) {
            return false;
        }
    }
}

bool SameNonFolder(int folderA, const std::string& nameA, const struct stat& a, int folderB,
                   const std::string& nameB, const struct stat& b) {
    // The cheap checks come first, so contents are read only when type, time and size already
    // agree.
    if ((a.st_mode & S_IFMT) != (b.st_mode & S_IFMT) || S_ISDIR(a.st_mode) ||
        !SameTime(a.st_mtim, b.st_mtim)) {
        return false;
    }
    if (S_ISREG(a.st_mode)) {
        return a.st_size == b.st_size && SameBytes(folderA, nameA, folderB, nameB);
    }
    if (S_ISLNK(a.st_mode)) {
        return LinkTarget(folderA, nameA) == LinkTarget(folderB, nameB);
    }
    // For device nodes this is the device they stand for; there are no contents to compare.
    return a.st_rdev == b.st_rdev;
}

bool RemoveCopiedRemnant(int sourceFolder, const std::string& name, int copyFolder,
                         const std::string& copyName) {
    UniqueFd source;
    UniqueFd copy;
    std::vector<std::string> names;
    if (transfer::EnterLevel(sourceFolder, name, false, source) ||
        transfer::EnterLevel(copyFolder, copyName, false, copy) ||
        transfer::ListFolder(source.get(), names)) {
        return false;
    }
    bool allGone = true;
    for (const std::string& child : names) {
        struct stat inSource {};
        struct stat inCopy {};
        // An item the copy lacks, or one that cannot be looked at, stays in the source. The loop
        // goes on, so the other items are still removed.
        if (::fstatat(source.get(), child.c_str(), &inSource, AT_SYMLINK_NOFOLLOW) != 0 ||
            ::fstatat(copy.get(), child.c_str(), &inCopy, AT_SYMLINK_NOFOLLOW) != 0) {
            allGone = false;
            continue;
        }
        bool removed = false;
        if (S_ISDIR(inSource.st_mode)) {
            // The recursion removes the child folder itself once it is empty, so only its result
            // is needed here.
            removed = S_ISDIR(inCopy.st_mode) &&
                      RemoveCopiedRemnant(source.get(), child, copy.get(), child);
        } else if (SameNonFolder(source.get(), child, inSource, copy.get(), child, inCopy)) {
            removed = sys::UnlinkAt(source.get(), child.c_str(), 0) == 0;
        }
        allGone = allGone && removed;
    }
    // With x matched and y different, x is gone, y stays and the folder is not tried. If something
    // arrived after the listing, rmdir fails and the result is false.
    return allGone && sys::UnlinkAt(sourceFolder, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace norvane::undo
