#include "engine/journal/journal_lines.h"

#include "engine/core/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace norvane::journal {
namespace {

constexpr std::size_t kReadSize = 65536;
constexpr std::size_t kRereadSize = 4096;

}  // namespace

std::error_code JournalLines::Open(const std::string& path) {
    m_fd.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!m_fd.valid()) {
        return LastError();
    }
    return {};
}

// Drops what was given out already and reads on; false at the end or on an
// error.
bool JournalLines::Fill() {
    if (m_atEnd || !m_fd.valid()) {
        return false;
    }
    m_buffer.erase(0, m_begin);
    m_bufferAt += m_begin;
    m_begin = 0;
    const std::size_t had = m_buffer.size();
    m_buffer.resize(had + kReadSize);
    ssize_t got = 0;
    do {
        got = ::read(m_fd.get(), m_buffer.data() + had, kReadSize);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        m_error = LastError();
    }
    m_buffer.resize(had + (got > 0 ? static_cast<std::size_t>(got) : 0));
    m_atEnd = got <= 0;
    return got > 0;
}

bool JournalLines::Next(std::string& line, std::uint64_t& offset, bool& tooLong) {
    tooLong = false;
    std::size_t scanned = m_begin;
    for (;;) {
        const std::size_t end = m_buffer.find('\n', scanned);
        if (end != std::string::npos) {
            if (!tooLong) {
                offset = m_bufferAt + m_begin;
                tooLong = end - m_begin > kMaxJournalLine;
            }
            if (tooLong) {
                line.clear();
            } else {
                line.assign(m_buffer, m_begin, end - m_begin);
            }
            m_begin = end + 1;
            return true;
        }
        if (!tooLong && m_buffer.size() - m_begin > kMaxJournalLine) {
            // Passed over without being held: only its start is kept.
            tooLong = true;
            offset = m_bufferAt + m_begin;
        }
        if (tooLong) {
            m_bufferAt += m_buffer.size();
            m_buffer.clear();
            m_begin = 0;
        }
        // Fill moves what is left to the front of the buffer.
        const std::size_t searched = m_buffer.size() - m_begin;
        if (!Fill()) {
            m_tornTail = m_tornTail || tooLong || m_begin < m_buffer.size();
            return false;
        }
        scanned = searched;
    }
}

std::error_code JournalLines::LineAt(std::uint64_t offset, std::string& line) const {
    line.clear();
    char chunk[kRereadSize];
    for (;;) {
        const ssize_t got =
            ::pread(m_fd.get(), chunk, sizeof chunk, static_cast<off_t>(offset + line.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return LastError();
        }
        if (got == 0 || line.size() > kMaxJournalLine) {
            return std::make_error_code(std::errc::illegal_byte_sequence);
        }
        const std::string_view read(chunk, static_cast<std::size_t>(got));
        const std::size_t end = read.find('\n');
        line.append(read.substr(0, end));
        if (end != std::string_view::npos) {
            return {};
        }
    }
}

std::error_code JournalLines::LastLine(std::string& line) const {
    line.clear();
    struct stat status {};
    if (::fstat(m_fd.get(), &status) != 0) {
        return LastError();
    }
    // Read back from the end until the '\n' before the last line's.
    std::string tail;
    std::uint64_t at = static_cast<std::uint64_t>(status.st_size);
    std::size_t end = std::string::npos;
    while (at > 0 && tail.size() <= kMaxJournalLine + 1) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(at, kReadSize));
        std::string chunk(size, '\0');
        ssize_t got = 0;
        do {
            got = ::pread(m_fd.get(), chunk.data(), size, static_cast<off_t>(at - size));
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            return LastError();
        }
        if (static_cast<std::size_t>(got) != size) {
            return std::make_error_code(std::errc::io_error);  // it shrank under us
        }
        at -= size;
        tail.insert(0, chunk);
        if (end == std::string::npos) {
            end = tail.rfind('\n');  // a torn line after it is not whole
            if (end == std::string::npos) {
                continue;
            }
        } else {
            end += size;
        }
        const std::size_t begin = end == 0 ? std::string::npos : tail.rfind('\n', end - 1);
        if (begin != std::string::npos || at == 0) {
            const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
            if (end - from <= kMaxJournalLine) {
                line.assign(tail, from, end - from);
            }
            return {};
        }
    }
    return {};
}

}  // namespace norvane::journal
