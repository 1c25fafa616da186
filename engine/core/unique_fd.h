#pragma once

// An owned file descriptor, closed when it goes, and the errno as an error.

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace norvane {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other.m_fd, -1));
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Gives the descriptor up to the caller, who closes it.
    int Release() { return std::exchange(m_fd, -1); }

    void Reset(int fd = -1) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

    // Closes the descriptor and returns what close reported: a file written
    // by us is complete only when its close succeeded too.
    std::error_code Close() {
        const int fd = std::exchange(m_fd, -1);
        if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) {
            return {errno, std::generic_category()};
        }
        return {};
    }

private:
    int m_fd = -1;
};

inline std::error_code LastError() {
    return {errno, std::generic_category()};
}

}  // namespace norvane
