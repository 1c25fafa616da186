#include "engine/sort/group_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

// Group folders get what the user's umask allows, like any folder they make.
constexpr mode_t kGroupFolderMode = 0777;
// A level is only ever a place to make, open or rename things in.
constexpr int kLevelOpenFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// The deepest group path has six levels; they must all stay open at once.
constexpr std::size_t kFewestKeptOpen = 8;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

}  // namespace

std::error_code OpenGroupLevel(int parentFd, const std::string& name, int& levelFd) {
    levelFd = sys::OpenAt(parentFd, name.c_str(), kLevelOpenFlags);
    if (levelFd >= 0) {
        return {};
    }
    if (errno == ELOOP || errno == ENOTDIR) {
        // A link or a file holds the level's name.
        return make_error_code(TransferError::NotAFolderOnPath);
    }
    return LastError();
}

std::vector<std::string_view> GroupPathLevels(std::string_view groupPath) {
    std::vector<std::string_view> levels;
    while (!groupPath.empty()) {
        const std::size_t slash = std::min(groupPath.find('/'), groupPath.size());
        if (slash > 0) {
            levels.push_back(groupPath.substr(0, slash));
        }
        groupPath.remove_prefix(std::min(slash + 1, groupPath.size()));
    }
    return levels;
}

namespace {

// A level made by another user than the folder's owner (root cleaning up a
// user's folder) gets the owner, group and permissions of the folder it is
// made in, so the owner can still add and remove files in it. Where the
// process may not set them, the level stays as made.
void TakeOwnerOfParent(int parentFd, int levelFd, const struct stat& level) {
    struct stat parent {};
    if (::fstat(parentFd, &parent) != 0 ||
        (parent.st_uid == level.st_uid && parent.st_gid == level.st_gid)) {
        return;
    }
    if (sys::FchownAt(levelFd, "", parent.st_uid, parent.st_gid, AT_EMPTY_PATH) != 0) {
        return;
    }
    // The level is open as O_PATH, which fchmod does not take; its /proc
    // name leads to this very folder, whatever its path has become.
    const std::string self = "/proc/self/fd/" + std::to_string(levelFd);
    sys::FchmodAt(AT_FDCWD, self.c_str(), parent.st_mode & 07777);
}

}  // namespace

std::error_code EnterOrMakeLevel(int parentFd, const std::string& name, const std::string& path,
                                 const MadeFolderHook& onMade, int& levelFd) {
    // Most levels exist already: one open then, and a make only when missing.
    std::error_code error = OpenGroupLevel(parentFd, name, levelFd);
    if (error != std::errc::no_such_file_or_directory) {
        return error;
    }
    const bool made = sys::MkdirAt(parentFd, name.c_str(), kGroupFolderMode) == 0;
    if (!made && errno != EEXIST) {
        return LastError();
    }
    if (std::error_code openError = OpenGroupLevel(parentFd, name, levelFd)) {
        return openError;
    }
    struct stat status {};
    if (made && ::fstat(levelFd, &status) == 0) {
        TakeOwnerOfParent(parentFd, levelFd, status);
        onMade({path,
                {static_cast<std::uint64_t>(status.st_dev),
                 static_cast<std::uint64_t>(status.st_ino)}});
    }
    return {};
}

GroupFolders::GroupFolders(std::size_t keptOpen)
    : m_keptOpen(std::max(keptOpen, kFewestKeptOpen)) {}

GroupFolders::~GroupFolders() {
    for (const auto& [key, kept] : m_open) {
        ::close(kept.fd);
    }
}

int GroupFolders::Find(const std::string& key) {
    const auto found = m_open.find(key);
    if (found == m_open.end()) {
        return -1;
    }
    m_uses.splice(m_uses.begin(), m_uses, found->second.use);
    return found->second.fd;
}

void GroupFolders::Keep(const std::string& key, int fd) {
    if (m_open.size() >= m_keptOpen) {
        const auto oldest = m_open.find(m_uses.back());
        ::close(oldest->second.fd);
        m_open.erase(oldest);
        m_uses.pop_back();
    }
    m_uses.push_front(key);
    m_open.emplace(key, Kept{fd, m_uses.begin()});
}

std::error_code GroupFolders::Open(int holdingFd, std::string_view holdingPath,
                                   std::string_view groupPath, const MadeFolderHook& onMade,
                                   int& groupFd) {
    const std::vector<std::string_view> levels = GroupPathLevels(groupPath);
    if (levels.empty()) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    // Keys name each level by its path, ending with '/': "<holding>/2011/3/".
    std::vector<std::size_t> keyEnds;
    m_key.assign(holdingPath);
    EnsureTrailingSlash(m_key);
    for (const std::string_view level : levels) {
        m_key.append(level).push_back('/');
        keyEnds.push_back(m_key.size());
    }
    // The deepest level already open; the ones below it are opened from there.
    std::size_t next = levels.size();
    int parentFd = -1;
    while (next > 0 && (parentFd = Find(m_key.substr(0, keyEnds[next - 1]))) < 0) {
        --next;
    }
    if (next == 0) {
        parentFd = holdingFd;
    }
    std::string name;
    for (; next < levels.size(); ++next) {
        name.assign(levels[next]);
        int levelFd = -1;
        std::string levelKey = m_key.substr(0, keyEnds[next]);
        if (std::error_code error = EnterOrMakeLevel(parentFd, name, levelKey, onMade, levelFd)) {
            return error;
        }
        Keep(levelKey, levelFd);
        parentFd = levelFd;
    }
    groupFd = parentFd;
    return {};
}

}  // namespace norvane
