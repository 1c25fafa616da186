#include "engine/sys/deep_levels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/sys/open_files.h"
#include "engine/sys/sys_ops.h"

namespace norvane {

std::size_t LevelsKeptOpen() {
    // A small share: the kept-open group folders and the transfer layer's
    // waiting files have theirs.
    return ShareOfOpenFileLimit(8, 8, 1024);
}

int ReopenHoldingFolder(int childFd, int flags, std::uint64_t device, std::uint64_t inode,
                        std::error_code& error) {
    // Reading a folder's ".." moves no access time, but a listing opened
    // with O_NOATIME asks for it again; only the owner may.
    int fd = sys::OpenAt(childFd, "..", flags);
    if (fd < 0 && errno == EPERM && (flags & O_NOATIME) != 0) {
        fd = sys::OpenAt(childFd, "..", flags & ~O_NOATIME);
    }
    if (fd < 0) {
        error = {errno, std::generic_category()};
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        error = {errno, std::generic_category()};
        ::close(fd);
        return -1;
    }
    if (static_cast<std::uint64_t>(status.st_dev) != device ||
        static_cast<std::uint64_t>(status.st_ino) != inode) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace norvane
