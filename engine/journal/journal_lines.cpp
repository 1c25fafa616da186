/*
 * Reads a journal's lines forward through one buffer, or a single line directly, by its offset or
 * from the end. Open settles whether the text is plain or compressed, and must succeed before the
 * other calls. Next searches the buffer and calls Fill, which gets bytes through ReadMore and
 * records the end or an error for later calls. For a plain file LineAt and LastLine use pread,
 * which leaves alone the file position Next reads from, so they may come between its calls.
 */
#include "engine/journal/journal_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "engine/journal/compressed_layout.h"
#include "engine/journal/compressed_text.h"

namespace norvane::journal {
namespace {

constexpr std::size_t kReadSize = 65536;
constexpr std::size_t kRereadSize = 4096;

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Up to `size` bytes at `offset`; fewer only at the end of the file.
std::error_code ReadAt(int fd, off_t offset, std::size_t size, std::string& bytes) {
    bytes.resize(size);
    std::size_t got = 0;
    // pread may give less than asked, so it is called until `size` bytes or the end of the file;
    // the final resize cuts off what was not filled.
    while (got < size) {
        const ssize_t more =
            ::pread(fd, bytes.data() + got, size - got, offset + static_cast<off_t>(got));
        if (more < 0 && errno == EINTR) {
            continue;
        }
        if (more < 0) {
            return LastError();
        }
        if (more == 0) {
            break;
        }
        got += static_cast<std::size_t>(more);
    }
    bytes.resize(got);
    return {};
}

// The offset just past the last byte that is not zero; 0 when there is none.
std::error_code EndOfWrittenBytes(int fd, off_t size, off_t& end) {
    std::string chunk;
    end = size;
    while (end > 0) {
        const off_t start = std::max<off_t>(0, end - static_cast<off_t>(kReadSize));
        if (auto error = ReadAt(fd, start, static_cast<std::size_t>(end - start), chunk)) {
            return error;
        }
        const std::size_t written = chunk.find_last_not_of('\0');
        if (written != std::string::npos) {
            // With 70000 bytes written of 100000, the chunk starts at 34464, the last written byte
            // is at 35535 in it, and `end` becomes 70000.
            end = start + static_cast<off_t>(written) + 1;
            return {};
        }
        end = start;
    }
    return {};
}

// The offset of the last '\n' before `end`, looked for no further back than
// the longest line; -1 when there is none.
std::error_code LastNewlineBefore(int fd, off_t end, off_t& newline) {
    std::string chunk;
    newline = -1;
    // The extra byte is for the '\n' itself, so one followed by a cut-off line of exactly
    // kMaxJournalLine bytes is still found.
    const off_t limit = std::max<off_t>(0, end - static_cast<off_t>(kMaxJournalLine) - 1);
    while (end > limit) {
        const off_t start = std::max<off_t>(limit, end - static_cast<off_t>(kReadSize));
        if (auto error = ReadAt(fd, start, static_cast<std::size_t>(end - start), chunk)) {
            return error;
        }
        if (const std::size_t found = chunk.rfind('\n'); found != std::string::npos) {
            newline = start + static_cast<off_t>(found);
            return {};
        }
        end = start;
    }
    return {};
}

// The line that ends with the '\n' at `newline`, read backwards; empty when
// it is longer than the longest line.
std::error_code LineEndingAt(int fd, off_t newline, std::string& line) {
    std::vector<std::string> pieces;  // from the end backwards
    std::size_t length = 0;
    std::string chunk;
    off_t end = newline;
    while (end > 0 && length <= kMaxJournalLine) {
        const off_t start = std::max<off_t>(0, end - static_cast<off_t>(kReadSize));
        if (auto error = ReadAt(fd, start, static_cast<std::size_t>(end - start), chunk)) {
            return error;
        }
        const std::size_t previous = chunk.rfind('\n');
        const std::size_t from = previous == std::string::npos ? 0 : previous + 1;
        // A line of 100000 bytes gives a piece of 65536, then one of 34464 that begins after the
        // previous '\n'; they are joined in reverse below.
        pieces.emplace_back(chunk, from);
        length += pieces.back().size();
        if (previous != std::string::npos) {
            break;
        }
        end = start;
    }
    if (length > kMaxJournalLine) {
        return {};
    }
    line.reserve(length);
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        line += *it;
    }
    return {};
}

// `line` must come in empty, as its size is also how far the reading has got: after 4096 bytes
// without a '\n' the next pread starts at offset + 4096. The byte before `offset` is not looked
// at, so it must be 0 or an offset Next gave.
std::error_code PlainLineAt(int fd, std::uint64_t offset, std::string& line) {
    char chunk[kRereadSize];
    for (;;) {
        const ssize_t got =
            ::pread(fd, chunk, sizeof chunk, static_cast<off_t>(offset + line.size()));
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
            return line.size() > kMaxJournalLine
                       ? std::make_error_code(std::errc::illegal_byte_sequence)
                       : std::error_code();
        }
    }
}

// Zero bytes are passed first, then the cut-off line: in "a\nb\nc" followed by two zero bytes,
// `end` is 5, the last '\n' is at 3, and the line is "b".
std::error_code PlainLastLine(int fd, std::string& line) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return LastError();
    }
    off_t end = 0;
    if (auto error = EndOfWrittenBytes(fd, status.st_size, end)) {
        return error;
    }
    off_t newline = -1;
    if (auto error = LastNewlineBefore(fd, end, newline)) {
        return error;
    }
    return newline < 0 ? std::error_code() : LineEndingAt(fd, newline, line);
}

}  // namespace

// Defined here, where CompressedText is complete: the header only declares it, and unique_ptr
// needs the whole type to delete it.
JournalLines::JournalLines() = default;
JournalLines::~JournalLines() = default;
JournalLines::JournalLines(JournalLines&& other) noexcept = default;
JournalLines& JournalLines::operator=(JournalLines&& other) noexcept = default;

std::error_code JournalLines::Open(const std::string& path) {
    *this = {};
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW;
    bool compressed = EndsWith(path, kCompressedSuffix);
    m_fd.Reset(::open(path.c_str(), kFlags));
    // For a plain name only a missing file leads to the second try; another failure, such as a
    // link refused by O_NOFOLLOW, is returned.
    if (!m_fd.valid() && errno == ENOENT && !compressed) {
        m_fd.Reset(::open((path + std::string(kCompressedSuffix)).c_str(), kFlags));
        compressed = true;
    }
    if (!m_fd.valid()) {
        return LastError();
    }
    if (compressed) {
        m_compressed = std::make_unique<CompressedText>();
        if (auto error = m_compressed->Open(m_fd.get())) {
            // Kept as well as returned, so that Fill refuses to read and Next gives false.
            m_error = error;
            return error;
        }
    }
    return {};
}

std::error_code JournalLines::ReadMore(char* into, std::size_t size, std::size_t& got) {
    if (m_compressed != nullptr) {
        return m_compressed->Read(into, size, got);
    }
    ssize_t read = 0;
    do {
        read = ::read(m_fd.get(), into, size);
    } while (read < 0 && errno == EINTR);
    got = read > 0 ? static_cast<std::size_t>(read) : 0;
    return read < 0 ? LastError() : std::error_code();
}

// Drops what was given out already and reads on; false at the end or on an
// error.
bool JournalLines::Fill() {
    if (m_atEnd || !m_fd.valid() || m_error) {
        return false;
    }
    // m_bufferAt + m_begin, the text offset of the next line, is the same before and after: with
    // 65000 of 70000 bytes given out, 5000 stay and m_bufferAt grows by 65000.
    m_buffer.erase(0, m_begin);
    m_bufferAt += m_begin;
    m_begin = 0;
    const std::size_t had = m_buffer.size();
    m_buffer.resize(had + kReadSize);
    std::size_t got = 0;
    m_error = ReadMore(m_buffer.data() + had, kReadSize, got);
    m_buffer.resize(had + got);
    m_atEnd = got == 0;
    return got > 0;
}

bool JournalLines::Next(std::string& line, std::uint64_t& offset, bool& tooLong) {
    tooLong = false;
    std::size_t scanned = m_begin;
    for (;;) {
        const std::size_t end = m_buffer.find('\n', scanned);
        if (end != std::string::npos) {
            // For a line already found too long, the start has left the buffer and `offset` was
            // set then.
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
            // The bytes are dropped but counted, so the offsets of later lines stay right.
            m_bufferAt += m_buffer.size();
            m_buffer.clear();
            m_begin = 0;
        }
        // Fill moves what is left to the front of the buffer.
        const std::size_t searched = m_buffer.size() - m_begin;
        if (!Fill()) {
            // Once set it stays set: a cut-off line that was too long leaves no bytes for a
            // repeated call to see. Bytes left over at a read error set it too, so error() has to
            // be asked as well.
            m_tornTail = m_tornTail || tooLong || m_begin < m_buffer.size();
            return false;
        }
        // The first new byte, so a long line is not searched again from its start after each Fill.
        scanned = searched;
    }
}

std::error_code JournalLines::LineAt(std::uint64_t offset, std::string& line) const {
    line.clear();
    if (m_compressed != nullptr) {
        return m_compressed->LineAt(offset, kMaxJournalLine, line);
    }
    return PlainLineAt(m_fd.get(), offset, line);
}

std::error_code JournalLines::LastLine(std::string& line) const {
    // Cleared first, as an empty line without an error is how the caller learns there is none.
    line.clear();
    if (m_compressed != nullptr) {
        return m_compressed->LastLine(kMaxJournalLine, line);
    }
    return PlainLastLine(m_fd.get(), line);
}

}  // namespace norvane::journal
