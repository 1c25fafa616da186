#include "engine/journal/journal_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/core/unique_fd.h"

namespace norvane::journal {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

std::error_code OpenJournal(const std::string& path, UniqueFd& fd) {
    fd.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    return fd.valid() ? std::error_code() : LastError();
}

// Up to `size` bytes at `offset`; fewer only at the end of the file.
std::error_code ReadAt(int fd, off_t offset, std::size_t size, std::string& bytes) {
    bytes.resize(size);
    std::size_t got = 0;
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

std::optional<Record> RecordOf(std::string_view line) {
    if (line.size() > kMaxLineBytes) {
        return std::nullopt;
    }
    return FromLine(line);
}

std::error_code ReadFirstLine(int fd, std::optional<Record>& first) {
    std::string line;
    std::string chunk;
    for (off_t offset = 0; line.size() <= kMaxLineBytes;
         offset += static_cast<off_t>(kChunkBytes)) {
        if (auto error = ReadAt(fd, offset, kChunkBytes, chunk)) {
            return error;
        }
        const std::size_t end = chunk.find('\n');
        line.append(chunk, 0, end);
        if (end != std::string::npos) {
            first = RecordOf(line);
            return {};
        }
        if (chunk.size() < kChunkBytes) {
            return {};  // a cut-off first line
        }
    }
    return {};
}

// The offset just past the last byte that is not zero; 0 when there is none.
std::error_code EndOfWrittenBytes(int fd, off_t size, off_t& end) {
    std::string chunk;
    end = size;
    while (end > 0) {
        const off_t start = std::max<off_t>(0, end - static_cast<off_t>(kChunkBytes));
        if (auto error = ReadAt(fd, start, static_cast<std::size_t>(end - start), chunk)) {
            return error;
        }
        const std::size_t written = chunk.find_last_not_of('\0');
        if (written != std::string::npos) {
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
    const off_t limit = std::max<off_t>(0, end - static_cast<off_t>(kMaxLineBytes) - 1);
    while (end > limit) {
        const off_t start = std::max<off_t>(limit, end - static_cast<off_t>(kChunkBytes));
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

// The line that ends with the '\n' at `newline`, read backwards.
std::error_code ReadLineEndingAt(int fd, off_t newline, std::optional<Record>& last) {
    std::vector<std::string> pieces;  // from the end backwards
    std::size_t length = 0;
    std::string chunk;
    off_t end = newline;
    while (end > 0 && length <= kMaxLineBytes) {
        const off_t start = std::max<off_t>(0, end - static_cast<off_t>(kChunkBytes));
        if (auto error = ReadAt(fd, start, static_cast<std::size_t>(end - start), chunk)) {
            return error;
        }
        const std::size_t previous = chunk.rfind('\n');
        const std::size_t from = previous == std::string::npos ? 0 : previous + 1;
        pieces.emplace_back(chunk, from);
        length += pieces.back().size();
        if (previous != std::string::npos) {
            break;
        }
        end = start;
    }
    if (length > kMaxLineBytes) {
        return {};
    }
    std::string line;
    line.reserve(length);
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        line += *it;
    }
    last = RecordOf(line);
    return {};
}

}  // namespace

std::error_code ForEachRecord(const std::string& path,
                              const std::function<bool(const Record&)>& visit) {
    UniqueFd fd;
    if (auto error = OpenJournal(path, fd)) {
        return error;
    }
    std::vector<char> buffer(kChunkBytes);
    std::string pending;    // the start of a line the last chunk cut
    bool overlong = false;  // the pending line is too long to be a record
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return LastError();
        }
        if (got == 0) {
            return {};  // a last line without its '\n' was cut off
        }
        std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
        for (std::size_t newline = chunk.find('\n'); newline != std::string_view::npos;
             newline = chunk.find('\n')) {
            std::optional<Record> record;
            if (overlong) {
                overlong = false;
            } else if (pending.empty()) {
                record = RecordOf(chunk.substr(0, newline));
            } else {
                pending.append(chunk.substr(0, newline));
                record = RecordOf(pending);
            }
            pending.clear();
            chunk.remove_prefix(newline + 1);
            if (record && !visit(*record)) {
                return {};
            }
        }
        if (!overlong && pending.size() + chunk.size() > kMaxLineBytes) {
            overlong = true;
            pending.clear();
        }
        if (!overlong) {
            pending.append(chunk);
        }
    }
}

std::error_code ReadJournalEnds(const std::string& path, JournalEnds& ends) {
    ends = {};
    UniqueFd fd;
    if (auto error = OpenJournal(path, fd)) {
        return error;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        return LastError();
    }
    if (auto error = ReadFirstLine(fd.get(), ends.first)) {
        return error;
    }
    off_t end = 0;
    if (auto error = EndOfWrittenBytes(fd.get(), status.st_size, end)) {
        return error;
    }
    off_t newline = -1;
    if (auto error = LastNewlineBefore(fd.get(), end, newline)) {
        return error;
    }
    if (newline < 0) {
        return {};
    }
    return ReadLineEndingAt(fd.get(), newline, ends.last);
}

}  // namespace norvane::journal
