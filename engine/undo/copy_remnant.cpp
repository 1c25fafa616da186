/*
 * Removes from a source tree what a copy of it demonstrably holds too, and leaves the rest in
 * place. Two trees are walked in step: each source name is looked up in both folders, non-folders
 * go after a comparison, and folders go once they are empty. An item that stays marks its folder
 * as not gone, and the mark climbs to the top, where it becomes the result. The comparison helpers
 * can also be used on their own and change neither side.
 */
#include "engine/undo/copy_remnant.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/unique_fd.h"
#include "engine/sys/deep_levels.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"

namespace norvane::undo {
namespace {

std::string LinkTarget(int folder, const std::string& name) {
    std::vector<char> buffer(4096);
    // The call writes no terminating zero, so the string is built from the returned length.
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
    // O_NONBLOCK keeps the open from waiting for a writer, should the name hold a FIFO by now;
    // O_NOFOLLOW refuses a link.
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    const int fd = ::openat(folder, name.c_str(), kFlags | O_NOATIME);
    return fd >= 0 || errno != EPERM ? fd : ::openat(folder, name.c_str(), kFlags);
}

}  // namespace

// Anything that keeps a file from being opened or read to its end counts as a difference, so true
// means that both were read completely and matched.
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
        // A read may return less than was asked for, so b is read until it has as many bytes as a
        // gave. If a gives 65536 and b gives 4096, the loop asks for the other 61440; an end of b
        // before that is a difference.
        while (gotB < static_cast<std::size_t>(gotA)) {
            const ssize_t more =
                ::read(b.get(), bufferB.data() + gotB, static_cast<std::size_t>(gotA) - gotB);
            if (more <= 0) {
                return false;
            }
            gotB += static_cast<std::size_t>(more);
        }
        // Here a has ended, and the files are equal only if b has no further byte.
        if (gotA == 0) {
            return ::read(b.get(), bufferB.data(), 1) == 0;
        }
        if (std::memcmp(bufferA.data(), bufferB.data(), gotB) != 0) {
            return false;
        }
    }
}

bool SameNonFolder(int folderA, const std::string& nameA, const struct stat& a, int folderB,
                   const std::string& nameB, const struct stat& b) {
    // Cheap checks come first: type and modification time, to the nanosecond, are compared before
    // any content is read. Folders are refused even when both sides are one.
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
    return a.st_rdev == b.st_rdev;
}

namespace {

// One folder of the source and the same folder of the copy, walked together.
struct RemnantLevel {
    LevelFolder source;
    LevelFolder copy;
    std::string name;  // in the source folder holding it
    std::vector<std::string> names;
    std::size_t next = 0;
    // Turns false as soon as one item stays, and then keeps this folder and those above it from
    // being removed.
    bool allGone = true;
};

// The two trees are walked level by level with a stack of their own, so
// that a remnant of any depth is dealt with.
class RemnantRemoval {
public:
    // If a/b/x differs from its copy, x stays, so b and a stay and the result is false, but
    // matching items beside them are still removed.
    bool Run(int sourceFolder, const std::string& name, int copyFolder,
             const std::string& copyName) {
        if (!Enter(sourceFolder, name, copyFolder, copyName)) {
            return false;
        }
        for (;;) {
            RemnantLevel& level = m_levels.back();
            if (level.next < level.names.size()) {
                const std::string child = level.names[level.next++];
                if (!RemoveChild(level, child)) {
                    level.allGone = false;
                }
                continue;
            }
            const bool allGone = level.allGone;
            // The top folder is removed through the caller's descriptor, as no level above it
            // exists.
            if (m_levels.size() == 1) {
                return allGone && sys::UnlinkAt(sourceFolder, name.c_str(), AT_REMOVEDIR) == 0;
            }
            RemnantLevel& above = m_levels[m_levels.size() - 2];
            // Both holders are reached from the child's descriptors, so this must come before
            // pop_back destroys the level.
            if (above.source.Restore(level.source.get(), transfer::kFolderOpenFlags) ||
                above.copy.Restore(level.copy.get(), transfer::kFolderOpenFlags)) {
                return false;  // moved meanwhile: what is left stays
            }
            const std::string emptied = level.name;
            m_levels.pop_back();
            if (!allGone || sys::UnlinkAt(above.source.get(), emptied.c_str(), AT_REMOVEDIR) != 0) {
                above.allGone = false;
            }
        }
    }

private:
    bool Enter(int sourceHolder, const std::string& name, int copyHolder,
               const std::string& copyName) {
        UniqueFd source;
        UniqueFd copy;
        RemnantLevel level;
        // Only the source folder is listed, so additional items in the copy play no part.
        if (transfer::EnterLevel(sourceHolder, name, false, source) ||
            transfer::EnterLevel(copyHolder, copyName, false, copy) ||
            transfer::ListFolder(source.get(), level.names)) {
            return false;
        }
        level.source = LevelFolder(std::move(source));
        level.copy = LevelFolder(std::move(copy));
        level.name = name;
        m_levels.push_back(std::move(level));
        KeepOpenLevelsBounded(m_levels, m_keptOpen, [](RemnantLevel& far) {
            far.source.SetAside();
            far.copy.SetAside();
        });
        return true;
    }

    // False when `child` stays: a file the copy does not hold as it is, or
    // a folder not gone with all it holds (a folder is entered, and gone
    // once the walk comes back up from it).
    bool RemoveChild(RemnantLevel& level, const std::string& child) {
        struct stat inSource {};
        struct stat inCopy {};
        if (::fstatat(level.source.get(), child.c_str(), &inSource, AT_SYMLINK_NOFOLLOW) != 0 ||
            ::fstatat(level.copy.get(), child.c_str(), &inCopy, AT_SYMLINK_NOFOLLOW) != 0) {
            return false;
        }
        if (S_ISDIR(inSource.st_mode)) {
            // True here only means that the folder was entered. Whether it really went is settled
            // in Run, which marks the holder if the folder stays.
            return S_ISDIR(inCopy.st_mode) &&
                   Enter(level.source.get(), child, level.copy.get(), child);
        }
        return SameNonFolder(level.source.get(), child, inSource, level.copy.get(), child,
                             inCopy) &&
               sys::UnlinkAt(level.source.get(), child.c_str(), 0) == 0;
    }

    std::deque<RemnantLevel> m_levels;
    const std::size_t m_keptOpen = LevelsKeptOpen();
};

}  // namespace

bool RemoveCopiedRemnant(int sourceFolder, const std::string& name, int copyFolder,
                         const std::string& copyName) {
    return RemnantRemoval().Run(sourceFolder, name, copyFolder, copyName);
}

}  // namespace norvane::undo
