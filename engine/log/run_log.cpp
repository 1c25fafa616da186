#include "engine/log/run_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/core/unique_fd.h"
#include "engine/sys/home_folder.h"
#include "engine/sys/make_folders.h"
#include "engine/sys/sys_ops.h"

namespace norvane {
namespace {

// No O_NOFOLLOW: the log lies among the user's own files, and a user who
// points it elsewhere with a link means it. O_APPEND puts every write after
// the file's last byte at the moment of writing, whoever else appends.
constexpr int kOpenFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
constexpr mode_t kFileMode = 0644;  // the umask applies
// State folders hold private data; 0700 is what the XDG base directory rules
// ask of folders a program creates there.
constexpr mode_t kFolderMode = 0700;

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::error_code OpenLog(const std::string& path, int& fd) {
    fd = sys::OpenAt(AT_FDCWD, path.c_str(), kOpenFlags, kFileMode);
    if (fd < 0 && errno == ENOENT) {
        if (std::error_code error = MakeFolders(ParentFolder(path), kFolderMode)) {
            return error;
        }
        fd = sys::OpenAt(AT_FDCWD, path.c_str(), kOpenFlags, kFileMode);
    }
    return fd < 0 ? LastError() : std::error_code();
}

// The whole text goes out in one write: on a file opened for appending the
// kernel places it after the last byte as one piece, so lines of concurrent
// writers never interleave. A short write (the disk or the quota filled up
// partway) is not completed with a second write: by then another writer may
// have appended, and the rest would tear this line and theirs. It is reported
// as a full disk instead; the cut-off text stays as the file's last line,
// which the next line continues, and the caller stops before acting on an
// unlogged line.
std::error_code WriteWhole(int fd, std::string_view bytes) {
    const ssize_t written = sys::Write(fd, bytes.data(), bytes.size());
    if (written < 0) {
        return LastError();
    }
    if (static_cast<std::size_t>(written) != bytes.size()) {
        return std::make_error_code(std::errc::no_space_on_device);
    }
    return {};
}

std::error_code WriteWholeLine(int fd, std::string_view text) {
    std::string line;
    AppendEncodedLine(line, text);
    return WriteWhole(fd, line);
}

std::error_code CloseLog(int fd) {
    // After close the descriptor is gone whatever it reports, so an EINTR is
    // not retried.
    if (::close(fd) != 0 && errno != EINTR) {
        return LastError();
    }
    return {};
}

}  // namespace

std::string LogFilePath() {
    // Relative values of XDG_STATE_HOME are invalid and ignored.
    std::string state = EnvironmentValue("XDG_STATE_HOME");
    if (state.empty() || state.front() != '/') {
        const std::string home = HomeFolder();
        if (home.empty()) {
            // Not "/.local/state/...": with no home known there is no place
            // for the log, and the empty path makes its writers say so.
            return {};
        }
        state = home + "/.local/state";
    }
    return state + "/norvane/log.txt";
}

void AppendEncodedLine(std::string& lines, std::string_view text) {
    AppendEncodedLogText(lines, text);
    lines += "\r\n";
}

void AppendEncodedLine(std::string& lines, std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) {
        AppendEncodedLogText(lines, part);
    }
    lines += "\r\n";
}

std::error_code AppendLogLine(std::string_view text, const std::string& path) {
    int fd = -1;
    if (std::error_code error = OpenLog(path, fd)) {
        return error;
    }
    const std::error_code writeError = WriteWholeLine(fd, text);
    const std::error_code closeError = CloseLog(fd);
    return writeError ? writeError : closeError;
}

RunLog::RunLog(std::string path) : m_path(std::move(path)) {
    m_openError = OpenLog(m_path, m_fd);
}

RunLog::~RunLog() {
    Close();
}

std::error_code RunLog::WriteLine(std::string_view text) {
    if (m_openError) {
        return m_openError;
    }
    if (m_fd < 0) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    return WriteWholeLine(m_fd, text);
}

std::error_code RunLog::WriteLines(std::string_view encodedLines) {
    if (m_openError) {
        return m_openError;
    }
    if (m_fd < 0) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    return WriteWhole(m_fd, encodedLines);
}

std::error_code RunLog::Close() {
    if (m_fd < 0) {
        return {};
    }
    const int fd = std::exchange(m_fd, -1);
    return CloseLog(fd);
}

}  // namespace norvane
