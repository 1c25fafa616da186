#include "engine/sort/group_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "engine/core/part_names.h"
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

bool NameTakenInGroup(int holdingFd, std::string_view groupPath, const std::string& name) {
    UniqueFd folder(::fcntl(holdingFd, F_DUPFD_CLOEXEC, 0));
    for (const std::string_view level : GroupPathLevels(groupPath)) {
        int levelFd = -1;
        if (!folder.valid() || OpenGroupLevel(folder.get(), std::string(level), levelFd)) {
            return false;
        }
        folder.Reset(levelFd);
    }
    struct stat status {};
    return folder.valid() &&
           ::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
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

bool IsOutOfDescriptors(std::error_code error) {
    return error == std::errc::too_many_files_open ||
           error == std::errc::too_many_files_open_in_system;
}

// The names of unfinished copies in the open folder `listedFd`, read from
// its entries as they come: most group folders hold none, and a group
// folder of an earlier run is looked at once a run, in a few calls rather
// than a whole listing's. Empty when the folder cannot be read.
std::vector<std::string> TransferPartsIn(int listedFd) {
    std::vector<std::string> parts;
    alignas(struct dirent64) std::array<char, 32 * 1024> buffer;
    for (;;) {
        const ssize_t bytes = ::getdents64(listedFd, buffer.data(), buffer.size());
        if (bytes < 0 && errno == EINTR) {
            continue;
        }
        if (bytes < 0) {
            return {};
        }
        if (bytes == 0) {
            return parts;
        }
        for (ssize_t at = 0; at < bytes;) {
            const auto* record =
                reinterpret_cast<const struct dirent64*>(buffer.data() + at);  // NOLINT
            at += record->d_reclen;
            const std::string_view name(record->d_name);
            if (IsTransferPart(name)) {
                parts.emplace_back(name);
            }
        }
    }
}

// A killed run's copies wait in the group folder they were going to under
// temporary names, and no walk meets them there (group folders are never
// walked): the run that opens the folder again removes those whose writer
// is gone. The level is open only as a place, so it is opened for reading.
std::uint64_t RemoveLeftoverCopies(int levelFd) {
    const UniqueFd listed(::openat(levelFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listed.valid()) {
        return 0;
    }
    std::uint64_t removed = 0;
    for (const std::string& name : TransferPartsIn(listed.get())) {
        removed += RemoveStaleTemporary(listed.get(), name) ? 1U : 0U;
    }
    return removed;
}

}  // namespace

std::size_t GroupFoldersKeptOpen() {
    // A folder per level of every group of a large run would be best; what
    // the process may open sets the bound.
    constexpr std::size_t kMostKeptOpen = 1 << 16;
    return ShareOfOpenFileLimit(2, kFewestKeptOpen, kMostKeptOpen);
}

GroupFolders::GroupFolders(std::size_t keptOpen)
    : m_keptOpen(std::max(keptOpen, kFewestKeptOpen)) {}

GroupFolders::~GroupFolders() {
    for (Level* level : m_openLevels) {
        ::close(level->fd);
    }
}

GroupFolders::Level& GroupFolders::HoldingLevel(std::string_view holdingPath) {
    m_holdingKey.assign(holdingPath);
    EnsureTrailingSlash(m_holdingKey);
    auto found = m_holdings.find(std::string_view(m_holdingKey));
    if (found == m_holdings.end()) {
        found = m_holdings.emplace(m_holdingKey, std::make_unique<Level>()).first;
    }
    return *found->second;
}

GroupFolders::Level* GroupFolders::ChildNamed(Level& level, std::string_view name) {
    if (level.lastChild != nullptr && level.lastChild->name == name) {
        return level.lastChild;
    }
    for (const std::unique_ptr<Level>& child : level.children) {
        if (child->name == name) {
            level.lastChild = child.get();
            return child.get();
        }
    }
    return nullptr;
}

std::error_code GroupFolders::Open(int holdingFd, std::string_view holdingPath,
                                   std::string_view groupPath, const MadeFolderHook& onMade,
                                   int& groupFd) {
    if (m_last != nullptr && m_last->fd >= 0 && groupPath == m_lastGroup &&
        holdingPath == m_lastHolding) {
        groupFd = m_last->fd;
        return {};
    }
    m_last = nullptr;
    GroupPathLevels(groupPath, m_levels);
    if (m_levels.empty()) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (m_lastHoldingLevel == nullptr || holdingPath != m_lastHolding) {
        m_lastHoldingLevel = &HoldingLevel(holdingPath);
        m_lastHolding.assign(holdingPath);
    } else {
        m_holdingKey.assign(holdingPath);
        EnsureTrailingSlash(m_holdingKey);
    }
    Level* level = m_lastHoldingLevel;
    level->fd = holdingFd;  // the caller's, never closed here
    ++m_useClock;
    for (std::size_t depth = 0; depth < m_levels.size(); ++depth) {
        Level* child = ChildNamed(*level, m_levels[depth]);
        if (child == nullptr || child->fd < 0) {
            if (const std::error_code error =
                    Enter(*level, m_levels[depth], depth, onMade, child)) {
                return error;
            }
        }
        child->lastUse = m_useClock;
        level = child;
    }
    if (!level->madeByRun && !level->leftoversRemoved) {
        m_temporariesRemoved += RemoveLeftoverCopies(level->fd);
        level->leftoversRemoved = true;
    }
    groupFd = level->fd;
    m_last = level;
    m_lastGroup.assign(groupPath);
    return {};
}

std::error_code GroupFolders::Enter(Level& parent, std::string_view name, std::size_t depth,
                                    const MadeFolderHook& onMade, Level*& child) {
    const std::string levelName(name);
    // A level the run has met is there (or was: it is made again when it is
    // gone); one missing below a level the run made can hardly be there yet.
    // Only the others are looked for before they are made.
    const bool known = child != nullptr;
    const bool lookFirst = !known && !parent.madeByRun;
    int fd = -1;
    bool made = false;
    std::error_code error = OpenOrMake(parent, levelName, lookFirst || known, fd, made);
    if (IsOutOfDescriptors(error) && m_openLevels.size() > kFewestKeptOpen) {
        // The rest of the program holds more than was left for it: keep
        // fewer open from now on, and try again.
        m_keptOpen = std::max(kFewestKeptOpen, m_openLevels.size() / 2);
        CloseDownTo(m_keptOpen);
        const bool madeBefore = made;
        error = OpenOrMake(parent, levelName, true, fd, made);
        made = made || madeBefore;
    }
    if (error) {
        return error;
    }
    if (!known) {
        parent.children.push_back(std::make_unique<Level>());
        child = parent.children.back().get();
        child->name = levelName;
        child->parent = &parent;
        parent.lastChild = child;
    }
    KeepOpen(*child, fd);
    if (made) {
        Made(parent, *child, depth, onMade);
    }
    return {};
}

std::error_code GroupFolders::OpenOrMake(Level& parent, const std::string& name, bool lookFirst,
                                         int& fd, bool& made) {
    made = false;
    if (lookFirst) {
        const std::error_code error = OpenGroupLevel(parent.fd, name, fd);
        if (error != std::errc::no_such_file_or_directory) {
            return error;
        }
    }
    made = sys::MkdirAt(parent.fd, name.c_str(), kGroupFolderMode) == 0;
    if (!made && errno != EEXIST) {
        return LastError();
    }
    return OpenGroupLevel(parent.fd, name, fd);
}

// A level just made takes the owner, group and permissions of the folder it
// is made in when another user made it (root cleaning up a user's folder),
// so the owner can still add and remove files in it; where the process may
// not set them, the level stays as made. Then the run learns of it.
void GroupFolders::Made(Level& parent, Level& child, std::size_t depth,
                        const MadeFolderHook& onMade) {
    child.madeByRun = true;
    child.leftoversRemoved = true;
    struct stat status {};
    if (::fstat(child.fd, &status) != 0) {
        return;
    }
    if (!parent.ownerKnown) {
        struct stat holding {};
        if (::fstat(parent.fd, &holding) == 0) {
            parent.ownerKnown = true;
            parent.uid = holding.st_uid;
            parent.gid = holding.st_gid;
            parent.mode = holding.st_mode & 07777;
        }
    }
    child.ownerKnown = true;
    child.uid = status.st_uid;
    child.gid = status.st_gid;
    child.mode = status.st_mode & 07777;
    if (parent.ownerKnown && (parent.uid != status.st_uid || parent.gid != status.st_gid) &&
        sys::FchownAt(child.fd, "", parent.uid, parent.gid, AT_EMPTY_PATH) == 0) {
        // The level is open as O_PATH, which fchmod does not take; its /proc
        // name leads to this very folder, whatever its path has become.
        const std::string self = "/proc/self/fd/" + std::to_string(child.fd);
        sys::FchmodAt(AT_FDCWD, self.c_str(), parent.mode);
        child.uid = parent.uid;
        child.gid = parent.gid;
        child.mode = parent.mode;
    }
    std::string path = m_holdingKey;
    for (std::size_t i = 0; i <= depth; ++i) {
        path.append(m_levels[i]).push_back('/');
    }
    onMade(
        {std::move(path),
         {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)}});
}

void GroupFolders::KeepOpen(Level& level, int fd) {
    if (m_openLevels.size() >= m_keptOpen) {
        // A quarter at a time, so that finding the oldest is rare work.
        CloseDownTo(m_keptOpen - std::max<std::size_t>(1, m_keptOpen / 4));
    }
    level.fd = fd;
    level.lastUse = m_useClock;
    m_openLevels.push_back(&level);
}

void GroupFolders::CloseDownTo(std::size_t count) {
    if (m_openLevels.size() <= count) {
        return;
    }
    // The levels of the group being opened now stay open: they are the
    // folders the next levels are opened in.
    const auto inUse = [this](const Level* level) { return level->lastUse == m_useClock; };
    const auto firstInUse = std::partition(m_openLevels.begin(), m_openLevels.end(),
                                           [&inUse](const Level* level) { return !inUse(level); });
    const std::size_t closable = static_cast<std::size_t>(firstInUse - m_openLevels.begin());
    const std::size_t toClose = std::min(closable, m_openLevels.size() - count);
    if (toClose == 0) {
        return;
    }
    const auto oldestEnd = m_openLevels.begin() + static_cast<std::ptrdiff_t>(toClose);
    std::nth_element(m_openLevels.begin(), oldestEnd - 1, firstInUse,
                     [](const Level* a, const Level* b) { return a->lastUse < b->lastUse; });
    for (auto oldest = m_openLevels.begin(); oldest != oldestEnd; ++oldest) {
        ::close((*oldest)->fd);
        (*oldest)->fd = -1;
    }
    m_openLevels.erase(m_openLevels.begin(), oldestEnd);
}

void GroupFolders::NoteLastFilled() {
    for (Level* level = m_last; level != nullptr && level->parent != nullptr && !level->filled;
         level = level->parent) {
        level->filled = true;
    }
}

bool GroupFolders::Filled(std::string_view folderPath) const {
    // The holding folder is the longest leading part of the path that is one;
    // the rest names levels below it.
    std::vector<std::string_view> levels;
    for (std::size_t end = folderPath.size(); end > 0;) {
        end = folderPath.rfind('/', end - 1);
        if (end == std::string_view::npos) {
            break;
        }
        const auto holding = m_holdings.find(folderPath.substr(0, end + 1));
        if (holding == m_holdings.end()) {
            continue;
        }
        GroupPathLevels(folderPath.substr(end + 1), levels);
        Level* level = holding->second.get();
        for (std::size_t i = 0; i < levels.size() && level != nullptr; ++i) {
            level = ChildNamed(*level, levels[i]);
        }
        if (level != nullptr && !levels.empty()) {
            return level->filled;
        }
    }
    return false;
}

}  // namespace norvane
