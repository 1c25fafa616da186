/*
 * Turns the program's own paths into two sets of device and inode pairs, the items themselves and
 * the folders above them, and answers lookups against those sets. The constructor fills both
 * through Learn, which hands the nearest open folder to ClimbFrom; RoleOf then reads them.
 * Identities are taken at construction, so an item made later is not known as kept.
 */
#include "engine/sort/own_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/unique_fd.h"
#include "engine/journal/journal_files.h"
#include "engine/log/run_log.h"

namespace norvane {
namespace {

// Guards the climb to "/" against a file system that never says it has
// reached its top.
constexpr int kMostLevelsAbove = 4096;

bool IdentityOf(int fd, FileIdentity& identity) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return false;
    }
    identity = {static_cast<std::uint64_t>(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino)};
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The empty string stands for a name without a slash and for an item directly under "/":
    // "/a/b" gives "/a", "/a" gives "".
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

}  // namespace

OwnStateItems::OwnStateItems(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (!path.empty()) {
            Learn(path);
        }
    }
}

void OwnStateItems::Learn(const std::string& path) {
    UniqueFd item(::open(path.c_str(), O_PATH | O_CLOEXEC));
    FileIdentity identity;
    UniqueFd level;
    struct stat status {};
    if (item.valid() && IdentityOf(item.get(), identity)) {
        m_kept.insert(identity);
        if (::fstat(item.get(), &status) == 0 && S_ISDIR(status.st_mode)) {
            level.Reset(::openat(item.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        }
    }
    if (!level.valid()) {
        // The folder above a file is where its name is, not the file's "..";
        // an item not made yet will be made in the nearest folder that exists.
        std::string folder = path;
        // With only "/a" existing, "/a/b/c" tries "/a/b", then "/a", and stops there. An empty
        // folder is tried once as "/", which ends the loop even if that open fails.
        do {
            folder = FolderOf(folder);
            level.Reset(
                ::open(folder.empty() ? "/" : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        } while (!level.valid() && !folder.empty());
    }
    ClimbFrom(std::move(level));
}

void OwnStateItems::ClimbFrom(UniqueFd level) {
    FileIdentity below;
    for (int climbed = 0; level.valid() && climbed < kMostLevelsAbove; ++climbed) {
        FileIdentity identity;
        // The first round has no level below to compare with, so the test for the top starts at
        // the second.
        if (!IdentityOf(level.get(), identity) || (climbed > 0 && identity == below)) {
            break;  // "/" is its own parent
        }
        m_holders.insert(identity);
        below = identity;
        level.Reset(::openat(level.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
}

OwnStateRole OwnStateItems::RoleOf(const FileIdentity& identity) const {
    // An item can be in both sets, as a kept folder that holds another kept item is; Kept must
    // win.
    if (m_kept.count(identity) != 0) {
        return OwnStateRole::Kept;
    }
    if (m_holders.count(identity) != 0) {
        return OwnStateRole::Holder;
    }
    return OwnStateRole::None;
}

std::vector<std::string> OwnStatePaths(const std::string& logPath,
                                       const std::string& journalFolder) {
    return {FolderOf(LogFilePath()), journal::JournalFolder(), logPath, journalFolder};
}

}  // namespace norvane
