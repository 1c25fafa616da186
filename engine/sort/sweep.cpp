/*
 * Clears away group folders that a sort made but that ended up empty. Candidates are narrowed to
 * those below the walked folder, ordered so that children come before parents, then tried in turn
 * from one descriptor on that folder. Each try walks down level by level, checks that the folder
 * found is still the one recorded, and leaves it to the kernel to refuse a folder that holds
 * something.
 */
#include "engine/sort/sweep.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "engine/sys/sys_ops.h"

namespace norvane {
namespace {

constexpr int kLevelOpenFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Counts slashes as depth: "/p/2011/3/" gives 4 and "/p/2011/" gives 3. The comparison holds
// because both are written with a trailing slash.
std::size_t Depth(const MadeFolder& made) {
    return static_cast<std::size_t>(std::count(made.path.begin(), made.path.end(), '/'));
}

// Removes `relative` ("2011/3/" below the open folder `topFd`) when it is
// still the folder `identity` and empty; every level on the way is entered
// only as a real folder.
bool RemoveIfEmpty(int topFd, std::string_view relative, const FileIdentity& identity) {
    while (!relative.empty() && relative.back() == '/') {
        relative.remove_suffix(1);
    }
    const std::size_t lastSlash = relative.rfind('/');
    const std::string name(lastSlash == std::string_view::npos ? relative
                                                               : relative.substr(lastSlash + 1));
    // A duplicate, because the loop below closes parentFd at each step while the caller still
    // needs topFd for the remaining folders.
    int parentFd = ::dup(topFd);
    std::string_view levels =
        lastSlash == std::string_view::npos ? std::string_view() : relative.substr(0, lastSlash);
    while (parentFd >= 0 && !levels.empty()) {
        // The last level has no slash after it, so find gives npos and min turns that into the
        // size: "2011" is taken whole, levels becomes empty and the loop ends.
        const std::size_t slash = std::min(levels.find('/'), levels.size());
        const std::string level(levels.substr(0, slash));
        const int next = sys::OpenAt(parentFd, level.c_str(), kLevelOpenFlags);
        ::close(parentFd);
        parentFd = next;
        levels.remove_prefix(std::min(slash + 1, levels.size()));
    }
    if (parentFd < 0) {
        return false;
    }
    struct stat status {};
    // rmdir is the emptiness test: it takes only an empty folder.
    const bool removed = ::fstatat(parentFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISDIR(status.st_mode) &&
                         static_cast<std::uint64_t>(status.st_dev) == identity.device &&
                         static_cast<std::uint64_t>(status.st_ino) == identity.inode &&
                         sys::UnlinkAt(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
    ::close(parentFd);
    return removed;
}

}  // namespace

// The returned pointers point into `made`, so they hold only while that vector is neither changed
// nor destroyed.
std::vector<const MadeFolder*> SweepEmptyFolders(const std::string& folder,
                                                 const std::vector<MadeFolder>& made,
                                                 const GroupFolders* filled) {
    std::string top = folder;
    EnsureTrailingSlash(top);
    std::vector<const MadeFolder*> deepestFirst;
    for (const MadeFolder& level : made) {
        if (filled != nullptr && filled->Filled(level.path)) {
            continue;
        }
        if (level.path.size() > top.size() && level.path.compare(0, top.size(), top) == 0) {
            deepestFirst.push_back(&level);
        }
    }
    if (deepestFirst.empty()) {
        return {};
    }
    // Once "2011/3/" is gone, "2011/" can be found empty when its own turn comes.
    std::stable_sort(
        deepestFirst.begin(), deepestFirst.end(),
        [](const MadeFolder* a, const MadeFolder* b) { return Depth(*a) > Depth(*b); });
    const int topFd = ::open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (topFd < 0) {
        return {};
    }
    std::vector<const MadeFolder*> removed;
    for (const MadeFolder* level : deepestFirst) {
        if (RemoveIfEmpty(topFd, std::string_view(level->path).substr(top.size()),
                          level->identity)) {
            removed.push_back(level);
        }
    }
    ::close(topFd);
    return removed;
}

}  // namespace norvane
