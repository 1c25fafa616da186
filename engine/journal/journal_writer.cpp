#include "engine/journal/journal_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/sys/sys_ops.h"

namespace norvane::journal {
namespace {

// Journals name the user's files: private, like the folders XDG state holds.
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

std::error_code MakeFolders(const std::string& folder) {
    if (folder.empty() || sys::MkdirAt(AT_FDCWD, folder.c_str(), kFolderMode) == 0 ||
        errno == EEXIST) {
        return {};
    }
    if (errno != ENOENT) {
        return LastError();
    }
    const auto slash = folder.find_last_not_of('/', folder.rfind('/'));
    if (folder.rfind('/') == std::string::npos || slash == std::string::npos) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (auto error = MakeFolders(folder.substr(0, slash + 1))) {
        return error;
    }
    if (sys::MkdirAt(AT_FDCWD, folder.c_str(), kFolderMode) == 0 || errno == EEXIST) {
        return {};
    }
    return LastError();
}

}  // namespace

JournalWriter::~JournalWriter() {
    Close();
}

JournalWriter::JournalWriter(JournalWriter&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_path(std::move(other.m_path)),
      m_held(std::move(other.m_held)),
      m_error(other.m_error) {}

JournalWriter& JournalWriter::operator=(JournalWriter&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_held = std::move(other.m_held);
        m_error = other.m_error;
    }
    return *this;
}

std::error_code JournalWriter::Open(const std::string& path) {
    Close();
    m_path = path;
    m_held.clear();
    m_error = {};
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    m_fd = sys::OpenAt(AT_FDCWD, path.c_str(), kFlags, kFileMode);
    if (m_fd < 0 && errno == ENOENT) {
        const auto slash = path.rfind('/');
        if (slash != std::string::npos && slash > 0) {
            if (auto error = MakeFolders(path.substr(0, slash))) {
                m_error = error;
                return m_error;
            }
        }
        m_fd = sys::OpenAt(AT_FDCWD, path.c_str(), kFlags, kFileMode);
    }
    if (m_fd < 0) {
        m_error = LastError();
    }
    return m_error;
}

std::error_code JournalWriter::Append(const Record& record) {
    std::string lines = std::move(m_held);
    m_held.clear();
    lines += ToLine(record);
    return Write(lines);
}

std::error_code JournalWriter::AppendLater(const Record& record) {
    if (m_error) {
        return m_error;
    }
    m_held += ToLine(record);
    return {};
}

std::error_code JournalWriter::Write(std::string& lines) {
    if (m_error) {
        return m_error;
    }
    if (m_fd < 0) {
        m_error = std::make_error_code(std::errc::bad_file_descriptor);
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

std::error_code JournalWriter::Close() {
    if (!m_held.empty() && m_fd >= 0) {
        std::string lines = std::move(m_held);
        m_held.clear();
        Write(lines);
    }
    const int fd = std::exchange(m_fd, -1);
    if (fd < 0) {
        return m_error;
    }
    if (::close(fd) != 0 && errno != EINTR && !m_error) {
        m_error = LastError();
    }
    return m_error;
}

}  // namespace norvane::journal
