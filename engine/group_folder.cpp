/*
 * Walks a group path level by level from an open holding folder, making what is missing and
 * opening each level relative to the one before. GroupFolders keeps the resulting descriptors and
 * calls MakeGroupFolder only for a path it does not hold. Its map and its list of uses carry the
 * same paths, so a change to one needs the matching change to the other.
 */
#include "engine/group_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/sys_ops.h"
#include "engine/transfer.h"

namespace norvane {
namespace {

// Group folders get what the user's umask allows, like any folder they make.
constexpr mode_t kGroupFolderMode = 0777;

// Reads errno, so it has to be called before anything else can overwrite it.
std::error_code LastError() {
    return {errno, std::generic_category()};
}

// Owns one open folder and closes it when it goes.
class OpenFolder {
public:
    explicit OpenFolder(int fd = -1) : m_fd(fd) {}
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    // Swaps instead of closing: the old descriptor moves to `other` and is closed when that object
    // is destroyed.
    OpenFolder& operator=(OpenFolder&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~OpenFolder() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int fd() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

std::error_code EnterLevel(int parentFd, const std::string& level, bool created,
                           const std::function<void(const FileIdentity&)>& onCreated,
                           OpenFolder& entered) {
    const int fd =
        sys::OpenAt(parentFd, level.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR) {
            // A link or a file holds the level's name.
            return make_error_code(TransferError::NotAFolderOnPath);
        }
        return LastError();
    }
    entered = OpenFolder(fd);
    struct stat status {};
    // The identity is read from the open descriptor, so it belongs to the folder that was entered,
    // whatever the name leads to by now.
    if (created && ::fstat(fd, &status) == 0) {
        onCreated(
            {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)});
    }
    return {};
}

}  // namespace

std::error_code MakeGroupFolder(int holdingFd, std::string_view groupPath,
                                const std::function<void(const FileIdentity&)>& onCreated,
                                int& groupFd) {
    OpenFolder current;
    int parentFd = holdingFd;
    std::string level;
    while (!groupPath.empty()) {
        const std::size_t slash = groupPath.find('/');
        level.assign(groupPath.substr(0, slash));
        // "2011/3/14/" yields "2011", "3" and "14" and then an empty path. Without a closing slash
        // `find` gives npos, and the whole rest is the last level.
        groupPath.remove_prefix(slash == std::string_view::npos ? groupPath.size() : slash + 1);
        // A leading or doubled slash gives an empty level, which is passed over.
        if (level.empty()) {
            continue;
        }
        const bool created = sys::MkdirAt(parentFd, level.c_str(), kGroupFolderMode) == 0;
        // A name that exists is no failure yet; EnterLevel finds out whether it is a real folder.
        if (!created && errno != EEXIST) {
            return LastError();
        }
        OpenFolder next;
        if (std::error_code error = EnterLevel(parentFd, level, created, onCreated, next)) {
            return error;
        }
        // The level before ends up in `next` and is closed at the end of this turn. `holdingFd` is
        // never owned here, so it stays open for the caller.
        current = std::move(next);
        parentFd = current.fd();
    }
    // An empty path, or one of slashes only, entered no level.
    if (current.fd() < 0) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    groupFd = current.Release();
    return {};
}

GroupFolders::~GroupFolders() {
    for (const auto& [path, kept] : m_open) {
        ::close(kept.fd);
    }
}

std::error_code GroupFolders::Open(int holdingFd, const std::string& groupFolderPath,
                                   std::string_view groupPath,
                                   const std::function<void(const FileIdentity&)>& onCreated,
                                   int& groupFd) {
    if (const auto found = m_open.find(groupFolderPath); found != m_open.end()) {
        // splice moves the list node without invalidating iterators, so the stored `use` stays
        // good.
        m_uses.splice(m_uses.begin(), m_uses, found->second.use);
        groupFd = found->second.fd;
        return {};
    }
    int fd = -1;
    if (std::error_code error = MakeGroupFolder(holdingFd, groupPath, onCreated, fd)) {
        return error;
    }
    // Room is made only after the new folder is open, so a failure above costs no kept folder.
    // With 64 kept, the 65th path closes the one unused for longest, and a descriptor handed out
    // for that path must not be used any more.
    if (m_open.size() >= m_keptOpen && !m_uses.empty()) {
        const auto oldest = m_open.find(m_uses.back());
        ::close(oldest->second.fd);
        m_open.erase(oldest);
        m_uses.pop_back();
    }
    m_uses.push_front(groupFolderPath);
    m_open.emplace(groupFolderPath, Kept{fd, m_uses.begin()});
    groupFd = fd;
    return {};
}

}  // namespace norvane
