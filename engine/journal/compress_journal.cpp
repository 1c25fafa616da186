#include "engine/journal/compress_journal.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/unique_fd.h"
#include "engine/journal/compressed_layout.h"
#include "engine/journal/journal_lines.h"
#include "engine/sys/sys_ops.h"

namespace norvane::journal {
namespace {

constexpr std::size_t kPiece = 64 * 1024;
// Journals are mostly the same keys and paths again: the default level
// makes them a tenth of their size, at a small part of what the run took.
constexpr int kLevel = Z_DEFAULT_COMPRESSION;
constexpr int kGzip = 15 + 16;
constexpr int kMemoryLevel = 8;
constexpr int kUnixSystem = 3;
// Journals name the user's files: private, like the plain ones.
constexpr mode_t kFileMode = 0600;

std::error_code NotFinished() {
    return std::make_error_code(std::errc::invalid_argument);
}

// Up to `size` bytes at `offset`; fewer only at the end of the file.
std::error_code ReadAt(int fd, std::uint64_t offset, char* into, std::size_t size,
                       std::size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t more = ::pread(fd, into + got, size - got, static_cast<off_t>(offset + got));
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
    return {};
}

// Where the first line ends (just past its '\n') and the last begins.
struct LineEnds {
    std::uint64_t firstEnd = 0;
    std::uint64_t lastAt = 0;
};

std::error_code FindLineEnds(int fd, std::uint64_t size, LineEnds& ends) {
    std::array<char, kPiece> piece;
    std::size_t got = 0;
    for (std::uint64_t at = 0;; at += got) {
        if (at > kMaxJournalLine) {
            return NotFinished();
        }
        if (auto error = ReadAt(fd, at, piece.data(), piece.size(), got)) {
            return error;
        }
        const std::string_view read(piece.data(), got);
        if (const std::size_t newline = read.find('\n'); newline != std::string_view::npos) {
            ends.firstEnd = at + newline + 1;
            break;
        }
        if (got < piece.size()) {
            return NotFinished();
        }
    }
    // Back from the '\n' that ends the file to the one before it.
    for (std::uint64_t end = size; end > ends.firstEnd;) {
        const std::uint64_t start =
            std::max<std::uint64_t>(ends.firstEnd, end > piece.size() ? end - piece.size() : 0);
        if (auto error = ReadAt(fd, start, piece.data(), end - start, got)) {
            return error;
        }
        if (got != end - start || (end == size && piece[got - 1] != '\n')) {
            return NotFinished();
        }
        const std::string_view read(piece.data(), end == size ? got - 1 : got);
        if (const std::size_t newline = read.rfind('\n'); newline != std::string_view::npos) {
            ends.lastAt = start + newline + 1;
            return {};
        }
        if (size - start > kMaxJournalLine) {
            return NotFinished();
        }
        end = start;
    }
    // The line before the last is the first.
    ends.lastAt = ends.firstEnd;
    return ends.lastAt < size ? std::error_code() : NotFinished();
}

// Gzip members, one after the other, deflated into memory.
class MemberDeflater {
public:
    MemberDeflater() {
        m_ready = ::deflateInit2(&m_stream, kLevel, Z_DEFLATED, kGzip, kMemoryLevel,
                                 Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~MemberDeflater() {
        if (m_ready) {
            ::deflateEnd(&m_stream);
        }
    }
    MemberDeflater(const MemberDeflater&) = delete;
    MemberDeflater& operator=(const MemberDeflater&) = delete;

    // Begins a member, whose header has the extra field `extra` when it is
    // not empty.
    std::error_code Begin(std::string_view extra = {}) {
        m_header = {};
        m_header.os = kUnixSystem;
        m_extra.assign(extra.begin(), extra.end());
        if (!m_extra.empty()) {
            m_header.extra = reinterpret_cast<Bytef*>(m_extra.data());
            m_header.extra_len = static_cast<uInt>(m_extra.size());
        }
        if (!m_ready || ::deflateReset(&m_stream) != Z_OK ||
            ::deflateSetHeader(&m_stream, &m_header) != Z_OK) {
            return std::make_error_code(std::errc::not_enough_memory);
        }
        return {};
    }

    std::error_code Add(std::string_view text, std::string& out) {
        return Deflate(text, Z_NO_FLUSH, out);
    }
    std::error_code End(std::string& out) { return Deflate({}, Z_FINISH, out); }

private:
    std::error_code Deflate(std::string_view text, int flush, std::string& out) {
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        m_stream.avail_in = static_cast<uInt>(text.size());
        std::array<char, kPiece> piece;
        int result = Z_OK;
        do {
            m_stream.next_out = reinterpret_cast<Bytef*>(piece.data());
            m_stream.avail_out = static_cast<uInt>(piece.size());
            result = ::deflate(&m_stream, flush);
            if (result == Z_STREAM_ERROR) {
                return std::make_error_code(std::errc::invalid_argument);
            }
            out.append(piece.data(), piece.size() - m_stream.avail_out);
        } while (m_stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        return {};
    }

    z_stream m_stream{};
    bool m_ready = false;
    gz_header m_header{};
    std::string m_extra;
};

// The plain journal's bytes from `from` to `to`, as one whole member at the
// end of `out`.
std::error_code Member(int plain, std::uint64_t from, std::uint64_t to, MemberDeflater& deflater,
                       std::string& out, std::string_view extra = {}) {
    if (auto error = deflater.Begin(extra)) {
        return error;
    }
    std::array<char, kPiece> piece;
    while (from < to) {
        std::size_t got = 0;
        const std::size_t size =
            static_cast<std::size_t>(std::min<std::uint64_t>(to - from, kPiece));
        if (auto error = ReadAt(plain, from, piece.data(), size, got)) {
            return error;
        }
        if (got != size) {
            return std::make_error_code(std::errc::io_error);  // it shrank
        }
        if (auto error = deflater.Add(std::string_view(piece.data(), got), out)) {
            return error;
        }
        from += got;
    }
    return deflater.End(out);
}

// Writes what was deflated into `fd`, at its end.
class CompressedFile {
public:
    explicit CompressedFile(int fd) : m_fd(fd) {}

    std::error_code Append(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = sys::Write(m_fd, bytes.data(), bytes.size());
            if (written < 0) {
                return LastError();
            }
            if (written == 0) {
                return std::make_error_code(std::errc::no_space_on_device);
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
            m_written += static_cast<std::uint64_t>(written);
        }
        return {};
    }
    // Where the next member begins in the file.
    std::uint64_t offset() const { return m_written; }

private:
    int m_fd;
    std::uint64_t m_written = 0;
};

// The text between the first and the last line is most of a journal and of
// the time compressing it takes. Its members are independent of one
// another, so a few threads deflate a batch of them at once, each into its
// own buffer, and the batch is written in order; a batch bounds what is held
// in memory to a few MiB whatever the journal's size.
constexpr std::size_t kMembersPerBatch = 64;
constexpr unsigned kMostDeflatingThreads = 4;

struct MemberText {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
};

unsigned DeflatingThreads(std::size_t members) {
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t wanted = std::min<std::size_t>({members, cores, kMostDeflatingThreads});
    return static_cast<unsigned>(std::max<std::size_t>(1, wanted));
}

// Deflates `texts` into `members` (one each): every `stride`th from `first`.
std::error_code DeflateEvery(int plain, const std::vector<MemberText>& texts, std::size_t first,
                             std::size_t stride, std::vector<std::string>& members) {
    MemberDeflater deflater;
    for (std::size_t i = first; i < texts.size(); i += stride) {
        if (auto error = Member(plain, texts[i].from, texts[i].to, deflater, members[i])) {
            return error;
        }
    }
    return {};
}

// Deflates the members of `texts` on a few threads, or on this one alone
// where no thread can be started.
std::error_code DeflateBatch(int plain, const std::vector<MemberText>& texts,
                             std::vector<std::string>& members) {
    members.assign(texts.size(), std::string());
    const unsigned threads = DeflatingThreads(texts.size());
    std::vector<std::error_code> errors(threads);
    std::vector<std::thread> helpers;
    try {
        for (unsigned t = 1; t < threads; ++t) {
            helpers.emplace_back(
                [&, t] { errors[t] = DeflateEvery(plain, texts, t, threads, members); });
        }
    } catch (const std::system_error&) {
        // Fewer threads than asked for: this one deflates what the missing
        // ones would have.
        for (unsigned t = static_cast<unsigned>(helpers.size()) + 1; t < threads; ++t) {
            errors[t] = DeflateEvery(plain, texts, t, threads, members);
        }
    }
    errors[0] = DeflateEvery(plain, texts, 0, threads, members);
    for (std::thread& helper : helpers) {
        helper.join();
    }
    for (const std::error_code& error : errors) {
        if (error) {
            return error;
        }
    }
    return {};
}

std::error_code WriteMiddleMembers(int plain, const LineEnds& ends, CompressedFile& out) {
    std::vector<MemberText> batch;
    std::vector<std::string> members;
    for (std::uint64_t from = ends.firstEnd; from < ends.lastAt;) {
        batch.clear();
        for (; from < ends.lastAt && batch.size() < kMembersPerBatch; from += kMemberText) {
            batch.push_back({from, std::min(ends.lastAt, from + kMemberText)});
        }
        if (auto error = DeflateBatch(plain, batch, members)) {
            return error;
        }
        for (const std::string& member : members) {
            if (auto error = out.Append(member)) {
                return error;
            }
        }
    }
    return {};
}

std::error_code WriteCompressed(int plain, std::uint64_t size, const LineEnds& ends, int fd) {
    CompressedFile out(fd);
    MemberDeflater deflater;
    std::string member;
    std::string field = {static_cast<char>(kFieldId1), static_cast<char>(kFieldId2),
                         static_cast<char>(kFieldLength), 0, static_cast<char>(kLayoutVersion)};
    field.resize(kExtraLength, '\0');  // the last member's offset, written at the end
    if (auto error = Member(plain, 0, ends.firstEnd, deflater, member, field)) {
        return error;
    }
    if (auto error = out.Append(member)) {
        return error;
    }
    if (auto error = WriteMiddleMembers(plain, ends, out)) {
        return error;
    }
    const std::uint64_t lastAt = out.offset();
    member.clear();
    if (auto error = Member(plain, ends.lastAt, size, deflater, member)) {
        return error;
    }
    if (auto error = out.Append(member)) {
        return error;
    }
    std::array<unsigned char, 8> offset;
    for (std::size_t i = 0; i < offset.size(); ++i) {
        offset[i] = static_cast<unsigned char>(lastAt >> (8 * i));
    }
    if (sys::Pwrite(fd, offset.data(), offset.size(), kLastMemberFieldAt) !=
        static_cast<ssize_t>(offset.size())) {
        return errno != 0 ? LastError() : std::make_error_code(std::errc::io_error);
    }
    return sys::Fsync(fd) == 0 ? std::error_code() : LastError();
}

}  // namespace

std::error_code ReplaceWithCompressed(int folder, const std::string& plainName) {
    const UniqueFd plain(sys::OpenAt(folder, plainName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat status {};
    if (!plain.valid() || ::fstat(plain.get(), &status) != 0) {
        return LastError();
    }
    LineEnds ends;
    if (!S_ISREG(status.st_mode)) {
        return NotFinished();
    }
    if (auto error = FindLineEnds(plain.get(), static_cast<std::uint64_t>(status.st_size), ends)) {
        return error;
    }
    const std::string compressedName = plainName + std::string(kCompressedSuffix);
    // A name with a leading '.' is no journal's: a kill leaves it unread.
    const std::string temporary = "." + compressedName + ".part";
    UniqueFd out(sys::OpenAt(folder, temporary.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode));
    if (!out.valid()) {
        return LastError();
    }
    std::error_code error =
        WriteCompressed(plain.get(), static_cast<std::uint64_t>(status.st_size), ends, out.get());
    if (!error) {
        error = out.Close();
    }
    if (!error && sys::RenameAt(folder, temporary.c_str(), folder, compressedName.c_str(),
                                RENAME_NOREPLACE) != 0) {
        error = LastError();
    }
    if (error) {
        sys::UnlinkAt(folder, temporary.c_str(), 0);
        return error;
    }
    // The plain journal goes only once the compressed one's name is on disk;
    // until then both are there, and readers take the compressed one.
    if (sys::Fsync(folder) != 0) {
        return LastError();
    }
    if (sys::UnlinkAt(folder, plainName.c_str(), 0) != 0) {
        return LastError();
    }
    return {};
}

}  // namespace norvane::journal
