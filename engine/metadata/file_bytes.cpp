/*
 * Grows an in-memory prefix of a file by reading only the bytes not yet held, at explicit offsets,
 * so the descriptor's own position does not move.
 */
#include "engine/metadata/file_bytes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace norvane {

FileBytes::FileBytes(int fd, std::uint64_t fileSize, std::size_t limit)
    : m_fd(fd), m_reachable(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, limit))) {}

bool FileBytes::Fill(std::size_t count) {
    count = std::min(count, m_reachable);
    std::size_t have = m_bytes.size();
    if (have >= count) {
        return true;
    }
    // Growing may move the buffer, so pointers taken from data() earlier no longer hold.
    m_bytes.resize(count);
    while (have < count) {
        const ssize_t got =
            ::pread(m_fd, m_bytes.data() + have, count - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // Shorter than it said (it shrank since), or unreadable.
            m_bytes.resize(have);
            // Makes complete() true, and later calls ask for nothing past this point.
            m_reachable = have;
            return got == 0;
        }
        have += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace norvane
