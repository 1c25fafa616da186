#pragma once

// The process's soft limit on open files lowered to a few more than it has
// open now, for the life of an object, and put back afterwards.

#include <dirent.h>
#include <sys/resource.h>

#include <stdexcept>

namespace norvane::testing {

inline rlim_t OpenDescriptorCount() {
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr) {
        throw std::runtime_error("cannot list /proc/self/fd");
    }
    rlim_t count = 0;
    while (::readdir(fds) != nullptr) {
        ++count;
    }
    ::closedir(fds);
    return count - 3;  // ".", ".." and the listing's own descriptor
}

class ScopedOpenFileLimit {
public:
    explicit ScopedOpenFileLimit(rlim_t moreThanOpenNow) {
        if (::getrlimit(RLIMIT_NOFILE, &m_old) != 0) {
            throw std::runtime_error("getrlimit failed");
        }
        struct rlimit lowered = m_old;
        lowered.rlim_cur = OpenDescriptorCount() + moreThanOpenNow;
        if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) {
            throw std::runtime_error("setrlimit failed");
        }
    }
    ~ScopedOpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_old); }
    ScopedOpenFileLimit(const ScopedOpenFileLimit&) = delete;
    ScopedOpenFileLimit& operator=(const ScopedOpenFileLimit&) = delete;

private:
    struct rlimit m_old {};
};

}  // namespace norvane::testing
