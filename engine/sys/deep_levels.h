#pragma once

// For walks of trees deeper than the folders a process may keep open: the
// levels far above the one being worked on are closed, and each is opened
// again on the way back up as the folder holding the level below it.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <system_error>
#include <utility>

#include "engine/core/unique_fd.h"

namespace norvane {

// How many levels of one tree a walk keeps open at a time.
std::size_t LevelsKeptOpen();

// Opens the folder that holds the open folder `childFd` (its "..") with
// `flags`, and checks that it is still the folder (`device`, `inode`) that
// was closed: fails with ENOENT when it was moved or replaced meanwhile.
// Returns the new descriptor, or -1 with `error` set.
int ReopenHoldingFolder(int childFd, int flags, std::uint64_t device, std::uint64_t inode,
                        std::error_code& error);

// The open folder of one level of a deep tree: closed while the work is far
// below it, and opened again on the way back up as the folder holding the
// level below, checked to be the same folder.
class LevelFolder {
public:
    LevelFolder() = default;
    explicit LevelFolder(UniqueFd fd) : m_fd(std::move(fd)) {}

    int get() const { return m_fd.get(); }

    void SetAside() {
        struct stat status {};
        if (!m_fd.valid() || ::fstat(m_fd.get(), &status) != 0) {
            return;  // kept open: a folder that cannot be checked is not closed
        }
        m_device = static_cast<std::uint64_t>(status.st_dev);
        m_inode = static_cast<std::uint64_t>(status.st_ino);
        m_fd.Reset();
        m_setAside = true;
    }

    // Opens it again, when it was set aside, as the folder holding `childFd`.
    std::error_code Restore(int childFd, int flags) {
        if (!m_setAside) {
            return {};
        }
        std::error_code error;
        const int fd = ReopenHoldingFolder(childFd, flags, m_device, m_inode, error);
        if (fd < 0) {
            return error;
        }
        m_fd.Reset(fd);
        m_setAside = false;
        return {};
    }

private:
    UniqueFd m_fd;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
    bool m_setAside = false;
};

// Sets aside the level that is `keptOpen` levels above the deepest one.
template <typename Levels, typename SetAside>
void KeepOpenLevelsBounded(Levels& levels, std::size_t keptOpen, SetAside setAside) {
    if (levels.size() > keptOpen) {
        setAside(levels[levels.size() - 1 - keptOpen]);
    }
}

}  // namespace norvane
