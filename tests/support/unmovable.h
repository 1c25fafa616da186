#pragma once

// Makes an item impossible to move for the life of an object, as a person's
// files sometimes are: immutable for root, whom permissions do not stop; for
// anyone else a folder without write permission (moving a folder to another
// folder must rewrite its ".." entry).

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace norvane::testing {

class Unmovable {
public:
    explicit Unmovable(std::string path) : m_path(std::move(path)) {
        if (::geteuid() != 0) {
            m_done = ::chmod(m_path.c_str(), 0555) == 0;
            return;
        }
        m_done = SetImmutable(true);
    }
    ~Unmovable() {
        if (m_done && ::geteuid() == 0) {
            SetImmutable(false);
        }
    }
    Unmovable(const Unmovable&) = delete;
    Unmovable& operator=(const Unmovable&) = delete;

    // False when this system allows neither way.
    bool done() const { return m_done; }

private:
    bool SetImmutable(bool on) {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int flags = 0;
        bool set = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (set) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0) {
            ::close(fd);
        }
        return set;
    }

    std::string m_path;
    bool m_done = false;
};

}  // namespace norvane::testing
