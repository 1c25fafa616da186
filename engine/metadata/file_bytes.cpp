#include "engine/metadata/file_bytes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace norvane {

namespace {

// Reads go in steps of this: the Exif block of most photos is inside the
// first, and a page-cache copy of it costs less than a second read.
constexpr std::size_t kReadBlock = 16 * 1024;

}  // namespace

FileBytes::FileBytes(int fd, std::uint64_t fileSize, std::size_t limit)
    : m_fd(fd),
      m_limit(limit),
      m_reachable(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, limit))) {}

FileBytes FileBytes::OfUnknownSize(int fd, std::size_t limitBeforeSize, std::size_t limit) {
    FileBytes bytes(fd, limitBeforeSize, limit);
    return bytes;
}

void FileBytes::LimitToSize(std::uint64_t fileSize) {
    m_reachable = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, m_limit));
    if (m_bytes.size() > m_reachable) {
        // It shrank since it was read: as if read after.
        m_bytes.resize(m_reachable);
    }
}

bool FileBytes::Fill(std::size_t count) {
    count = std::min(count, m_reachable);
    std::size_t have = m_bytes.size();
    if (have >= count) {
        return true;
    }
    const std::size_t ahead =
        std::min(m_reachable, std::max(count, (count + kReadBlock - 1) / kReadBlock * kReadBlock));
    m_bytes.resize(ahead);
    while (have < count) {
        const ssize_t got =
            ::pread(m_fd, m_bytes.data() + have, ahead - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // Shorter than it said (it shrank since), or unreadable.
            m_bytes.resize(have);
            m_reachable = have;
            return got == 0;
        }
        have += static_cast<std::size_t>(got);
    }
    m_bytes.resize(have);
    return true;
}

}  // namespace norvane
