#include "engine/sort/group_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "engine/core/unique_fd.h"
#include "engine/sys/open_files.h"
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
    GroupPathLevels(groupPath, levels);
    return levels;
}

void GroupPathLevels(std::string_view groupPath, std::vector<std::string_view>& levels) {
    levels.clear();
    while (!groupPath.empty()) {
        const std::size_t slash = std::min(groupPath.find('/'), groupPath.size());
        if (slash > 0) {
            levels.push_back(groupPath.substr(0, slash));
        }
        groupPath.remove_prefix(std::min(slash + 1, groupPath.size()));
    }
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

// A killed run's copies wait in the group folder they were going to under
// temporary names, and no walk meets them there (group folders are never
// walked): the run that opens the folder again removes those whose writer
// is gone. The level is open only as a place, so it is opened for reading.
std::uint64_t RemoveLeftoverCopies(int levelFd) {
    const int listed = ::openat(levelFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) {
        return 0;
    }
    const std::uint64_t removed = RemoveStaleTemporaries(listed);
    ::close(listed);
    return removed;
}

bool IsOutOfDescriptors(std::error_code error) {
    return error == std::errc::too_many_files_open ||
           error == std::errc::too_many_files_open_in_system;
}

// A level just made takes its parent's owner, and the run learns of it.
void ReportMade(int parentFd, int levelFd, const std::string& path, const MadeFolderHook& onMade) {
    struct stat status {};
    if (::fstat(levelFd, &status) == 0) {
        TakeOwnerOfParent(parentFd, levelFd, status);
        onMade({path,
                {static_cast<std::uint64_t>(status.st_dev),
                 static_cast<std::uint64_t>(status.st_ino)}});
    }
}

}  // namespace

std::error_code EnterOrMakeLevel(int parentFd, const std::string& name, const std::string& path,
                                 bool parentIsNew, const MadeFolderHook& onMade, int& levelFd,
                                 bool& made) {
    made = false;
    if (!parentIsNew) {
        // Most levels exist already: one open then, and a make only when missing.
        const std::error_code error = OpenGroupLevel(parentFd, name, levelFd);
        if (error != std::errc::no_such_file_or_directory) {
            return error;
        }
    }
    made = sys::MkdirAt(parentFd, name.c_str(), kGroupFolderMode) == 0;
    if (!made && errno != EEXIST) {
        return LastError();
    }
    if (std::error_code openError = OpenGroupLevel(parentFd, name, levelFd)) {
        return openError;
    }
    if (made) {
        ReportMade(parentFd, levelFd, path, onMade);
    }
    return {};
}

std::size_t GroupFoldersKeptOpen() {
    // A folder per level of every group of a large run would be best; what
    // the process may open sets the bound.
    constexpr std::size_t kMostKeptOpen = 1 << 16;
    return ShareOfOpenFileLimit(2, kFewestKeptOpen, kMostKeptOpen);
}

GroupFolders::GroupFolders(std::size_t keptOpen)
    : m_keptOpen(std::max(keptOpen, kFewestKeptOpen)) {}

GroupFolders::~GroupFolders() {
    for (const auto& [key, kept] : m_open) {
        ::close(kept.fd);
    }
}

GroupFolders::Kept* GroupFolders::Find(std::string_view key) {
    const auto found = m_open.find(key);
    if (found == m_open.end()) {
        return nullptr;
    }
    found->second.lastUse = ++m_useClock;
    return &found->second;
}

void GroupFolders::EvictDownTo(std::size_t count) {
    if (m_open.size() <= count) {
        return;
    }
    using Entry = decltype(m_open)::iterator;
    std::vector<Entry> entries;
    entries.reserve(m_open.size());
    for (auto entry = m_open.begin(); entry != m_open.end(); ++entry) {
        entries.push_back(entry);
    }
    const auto oldestEnd = entries.begin() + static_cast<std::ptrdiff_t>(m_open.size() - count);
    std::nth_element(entries.begin(), oldestEnd - 1, entries.end(),
                     [](Entry a, Entry b) { return a->second.lastUse < b->second.lastUse; });
    for (auto oldest = entries.begin(); oldest != oldestEnd; ++oldest) {
        if (&(*oldest)->second == m_lastKept) {
            m_lastKept = nullptr;
        }
        ::close((*oldest)->second.fd);
        m_open.erase(*oldest);
    }
}

GroupFolders::Kept& GroupFolders::Keep(const std::string& key, int fd, bool madeByRun) {
    if (m_open.size() >= m_keptOpen) {
        // A quarter at a time, so that finding the oldest is rare work.
        EvictDownTo(m_keptOpen - std::max<std::size_t>(1, m_keptOpen / 4));
    }
    Kept& kept = m_open.emplace(key, Kept{fd, madeByRun}).first->second;
    kept.lastUse = ++m_useClock;
    return kept;
}

std::error_code GroupFolders::Open(int holdingFd, std::string_view holdingPath,
                                   std::string_view groupPath, const MadeFolderHook& onMade,
                                   int& groupFd) {
    if (m_lastFd >= 0 && groupPath == m_lastGroup && holdingPath == m_lastHolding) {
        groupFd = m_lastFd;
        return {};
    }
    m_lastFd = -1;
    m_lastKept = nullptr;
    m_key.assign(holdingPath);
    EnsureTrailingSlash(m_key);
    m_holdingKeyEnd = m_key.size();
    if (const std::error_code error = OpenLevels(holdingFd, groupPath, onMade, groupFd)) {
        return error;
    }
    m_lastHolding.assign(holdingPath);
    m_lastGroup.assign(groupPath);
    m_lastFd = groupFd;
    return {};
}

void GroupFolders::NoteLastFilled() {
    if (m_lastFd < 0 || (m_lastKept != nullptr && m_lastKept->filled)) {
        return;
    }
    if (m_lastKept != nullptr) {
        m_lastKept->filled = true;
    }
    // m_key is still the last group's key; its levels end at each '/' after
    // the holding folder's path.
    std::string_view level = m_key;
    while (level.size() > m_holdingKeyEnd) {
        if (Filled(level)) {
            return;  // and so are the levels above it
        }
        m_filled.emplace(level);
        level.remove_suffix(1);
        level = level.substr(0, level.rfind('/') + 1);
    }
}

std::error_code GroupFolders::OpenLevels(int holdingFd, std::string_view groupPath,
                                         const MadeFolderHook& onMade, int& groupFd) {
    GroupPathLevels(groupPath, m_levels);
    const std::vector<std::string_view>& levels = m_levels;
    if (levels.empty()) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    // Keys name each level by its path, ending with '/': "<holding>/2011/3/".
    std::vector<std::size_t>& keyEnds = m_keyEnds;
    keyEnds.clear();
    for (const std::string_view level : levels) {
        m_key.append(level).push_back('/');
        keyEnds.push_back(m_key.size());
    }
    // The deepest level already open; the ones below it are opened from there.
    std::size_t next = levels.size();
    Kept* parent = nullptr;
    while (next > 0 &&
           (parent = Find(std::string_view(m_key).substr(0, keyEnds[next - 1]))) == nullptr) {
        --next;
    }
    int parentFd = parent != nullptr ? parent->fd : holdingFd;
    bool parentIsNew = parent != nullptr && parent->madeByRun;
    std::string name;
    for (; next < levels.size(); ++next) {
        name.assign(levels[next]);
        const std::string levelKey = m_key.substr(0, keyEnds[next]);
        int levelFd = -1;
        bool made = false;
        std::error_code error =
            EnterOrMakeLevel(parentFd, name, levelKey, parentIsNew, onMade, levelFd, made);
        if (IsOutOfDescriptors(error) && m_open.size() > kFewestKeptOpen) {
            // The rest of the program holds more than was left for it: keep
            // fewer open from now on, and try again.
            m_keptOpen = std::max(kFewestKeptOpen, m_open.size() / 2);
            EvictDownTo(m_keptOpen);
            const bool madeBefore = made;
            error = EnterOrMakeLevel(parentFd, name, levelKey, false, onMade, levelFd, made);
            if (!error && madeBefore) {
                ReportMade(parentFd, levelFd, levelKey, onMade);
                made = true;
            }
        }
        if (error) {
            return error;
        }
        if (!made && next + 1 == levels.size()) {
            m_temporariesRemoved += RemoveLeftoverCopies(levelFd);
        }
        parent = &Keep(levelKey, levelFd, made);
        parentFd = parent->fd;
        parentIsNew = made;
    }
    groupFd = parentFd;
    m_lastKept = parent;
    return {};
}

}  // namespace norvane
