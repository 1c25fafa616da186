#include "engine/journal/journal_writer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/core/unique_fd.h"
#include "engine/journal/compress_journal.h"
#include "engine/journal/compressed_layout.h"
#include "engine/sys/make_folders.h"
#include "engine/sys/sys_ops.h"

namespace norvane::journal {
namespace {

// Journals name the user's files: private, like the folders XDG state holds.
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

// Appends `count` zero bytes at the end of the file.
std::error_code AppendZeros(int fd, std::size_t count) {
    static const char kZeros[JournalWriter::kDefaultChunkBytes] = {};
    while (count > 0) {
        const ssize_t written = sys::Write(fd, kZeros, std::min(count, sizeof kZeros));
        if (written < 0) {
            return LastError();
        }
        if (written == 0) {
            return std::make_error_code(std::errc::no_space_on_device);
        }
        count -= static_cast<std::size_t>(written);
    }
    return {};
}

// Whether space that fallocate reserved is sure to take the stores into a
// mapping of it. On a copy-on-write or log-structured file system (btrfs,
// bcachefs, ZFS, F2FS, NILFS) a store into a reserved page may still need
// new room, and where there is none the store ends the process with
// SIGBUS; so is it wherever the reservation is not known to hold. There the
// journal writes each record instead, and a full disk is a write that fails.
bool ReservationHoldsForMapping(int fd) {
    constexpr unsigned long kExt4 = 0xEF53;  // ext2, ext3 and ext4 alike
    constexpr unsigned long kXfs = 0x58465342;
    constexpr unsigned long kTmpfs = 0x01021994;
    struct statfs fileSystem {};
    if (::fstatfs(fd, &fileSystem) != 0) {
        return false;
    }
    const auto type = static_cast<unsigned long>(fileSystem.f_type);
    return type == kExt4 || type == kXfs || type == kTmpfs;
}

}  // namespace

JournalWriter::JournalWriter(std::size_t chunkBytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    m_chunkBytes = std::max(page, (chunkBytes + page - 1) / page * page);
}

JournalWriter::~JournalWriter() {
    Close();
}

JournalWriter::JournalWriter(JournalWriter&& other) noexcept : m_chunkBytes(other.m_chunkBytes) {
    TakeFrom(other);
}

JournalWriter& JournalWriter::operator=(JournalWriter&& other) noexcept {
    if (this != &other) {
        Close();
        TakeFrom(other);
    }
    return *this;
}

void JournalWriter::TakeFrom(JournalWriter& other) noexcept {
    m_chunkBytes = other.m_chunkBytes;
    m_fd = std::exchange(other.m_fd, -1);
    m_folder = std::move(other.m_folder);
    m_path = std::move(other.m_path);
    m_name = std::move(other.m_name);
    m_held = std::move(other.m_held);
    m_error = other.m_error;
    m_chunk = std::exchange(other.m_chunk, nullptr);
    m_chunkStart = other.m_chunkStart;
    m_length = std::exchange(other.m_length, 0);
}

std::error_code JournalWriter::Open(const std::string& path) {
    Close();
    m_path = path;
    m_held.clear();
    m_error = {};
    m_length = 0;
    if (auto error = OpenFolder(path)) {
        m_error = error;
        return m_error;
    }
    // Read and write: a shared mapping that is written needs both.
    constexpr int kFlags = O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    m_fd = sys::OpenAt(m_folder.get(), m_name.c_str(), kFlags, kFileMode);
    if (m_fd < 0) {
        m_error = LastError();
        return m_error;
    }
    if (!ReservationHoldsForMapping(m_fd)) {
        return m_error;
    }
    const std::error_code mapError = MapNextChunk();
    if (mapError == std::errc::no_such_device) {
        // Space reserved, but the file system maps no file: the reserved
        // zeros go, and records are written one at a time.
        if (sys::Ftruncate(m_fd, 0) != 0) {
            m_error = LastError();
        }
    } else if (mapError && mapError != std::errc::operation_not_supported) {
        m_error = mapError;
    }
    return m_error;
}

// Opens the folder the journal goes in, made with its missing folders: the
// journal is made there, and replaced there by its compressed form.
std::error_code JournalWriter::OpenFolder(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    m_name = slash == std::string::npos ? path : path.substr(slash + 1);
    constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    m_folder.Reset(::open(folder.c_str(), kFolderFlags));
    if (!m_folder.valid() && errno == ENOENT) {
        if (auto error = MakeFolders(folder, kFolderMode)) {
            return error;
        }
        m_folder.Reset(::open(folder.c_str(), kFolderFlags));
    }
    return m_folder.valid() ? std::error_code() : LastError();
}

std::error_code JournalWriter::SendHeld() {
    // The buffer keeps its room for the next record.
    const std::error_code error = Write(m_held);
    m_held.clear();
    return error;
}

std::error_code JournalWriter::Write(std::string_view lines) {
    if (m_error) {
        return m_error;
    }
    if (m_fd < 0) {
        m_error = std::make_error_code(std::errc::bad_file_descriptor);
        return m_error;
    }
    if (m_chunk != nullptr) {
        m_error = CopyIntoChunks(lines);
        return m_error;
    }
    const ssize_t written = sys::Write(m_fd, lines.data(), lines.size());
    if (written < 0) {
        m_error = LastError();
    } else if (static_cast<std::size_t>(written) != lines.size()) {
        // Not completed with a second write: the reader takes a cut-off last
        // line for what it is, and nothing may be appended after it.
        m_error = std::make_error_code(std::errc::no_space_on_device);
    }
    return m_error;
}

std::error_code JournalWriter::CopyIntoChunks(std::string_view lines) {
    while (!lines.empty()) {
        const auto room =
            static_cast<std::size_t>(m_chunkStart + static_cast<off_t>(m_chunkBytes) - m_length);
        if (room == 0) {
            // A record cut here by a failure is a cut-off last line, and
            // nothing is appended after it.
            if (std::error_code error = MapNextChunk()) {
                return error;
            }
            continue;
        }
        const std::size_t piece = std::min(room, lines.size());
        std::memcpy(m_chunk + (m_length - m_chunkStart), lines.data(), piece);
        m_length += static_cast<off_t>(piece);
        lines.remove_prefix(piece);
    }
    return {};
}

std::error_code JournalWriter::MapNextChunk() {
    const off_t start = m_chunk != nullptr ? m_chunkStart + static_cast<off_t>(m_chunkBytes) : 0;
    // Reserved before it is mapped: a store into a mapped page the file
    // system then has no room for would end the process.
    if (sys::Fallocate(m_fd, FALLOC_FL_KEEP_SIZE, start, static_cast<off_t>(m_chunkBytes)) != 0) {
        return LastError();
    }
    // Then written as zeros, which puts the chunk's pages in the page cache
    // (in large folios where the file system keeps them) before the first
    // store: a store then maps a whole folio at once. Left to the stores,
    // every 4 KiB page was a fault of its own, which cost a run more than
    // writing the records did. The file ends at `start`, where the write
    // appends.
    if (std::error_code error = AppendZeros(m_fd, m_chunkBytes)) {
        return error;
    }
    void* chunk = ::mmap(nullptr, m_chunkBytes, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, start);
    if (chunk == MAP_FAILED) {
        return LastError();
    }
    Unmap();
    m_chunk = static_cast<char*>(chunk);
    m_chunkStart = start;
    return {};
}

void JournalWriter::Unmap() {
    if (m_chunk != nullptr) {
        ::munmap(m_chunk, m_chunkBytes);
        m_chunk = nullptr;
    }
}

std::error_code JournalWriter::Trim() {
    if (m_chunk == nullptr) {
        return m_error;
    }
    Unmap();
    if (sys::Ftruncate(m_fd, m_length) != 0 && !m_error) {
        m_error = LastError();
    }
    return m_error;
}

std::error_code JournalWriter::CloseWith(const Record& last) {
    if (!m_error) {
        AppendLine(last, m_held);
        // After the trim the file ends with the last record and appends go
        // there; a write, not a copy into a mapping, puts the record in.
        if (!Trim()) {
            SendHeld();
        }
    }
    UniqueFd folder = std::move(m_folder);
    if (Close()) {
        return m_error;
    }
    // A finished run's journal is only read from now on; one that cannot be
    // compressed stays plain and whole, taking more room, which costs the
    // run nothing.
    if (!ReplaceWithCompressed(folder.get(), m_name)) {
        m_path += kCompressedSuffix;
    }
    return {};
}

std::error_code JournalWriter::Close() {
    if (!m_held.empty() && m_fd >= 0) {
        SendHeld();
    }
    if (m_fd < 0) {
        return m_error;
    }
    Trim();
    m_folder.Reset();
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0 && errno != EINTR && !m_error) {
        m_error = LastError();
    }
    return m_error;
}

}  // namespace norvane::journal
