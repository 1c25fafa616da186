#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "engine/sys/folder_listing.h"

namespace norvane {

// A group folder level a run made: its full path (ending with '/') and which
// folder it is, so that it is known again even if its name is taken later.
struct MadeFolder {
    std::string path;
    FileIdentity identity;
};

// Learns each group folder level a run makes.
using MadeFolderHook = std::function<void(const MadeFolder&)>;

// The levels of a group path: "2011/3/14/" gives 2011, 3 and 14.
std::vector<std::string_view> GroupPathLevels(std::string_view groupPath);

// Opens the existing level `name` below the open folder `parentFd` as a real
// folder, never through a link, into `levelFd` (the caller closes it): ENOENT
// when it is missing, TransferError::NotAFolderOnPath when a link or a file
// holds its name.
std::error_code OpenGroupLevel(int parentFd, const std::string& name, int& levelFd);

// Opens the level `name` below the open folder `parentFd`, making it first
// when it is missing, into `levelFd` (the caller closes it). A level is
// entered only as a real folder, never through a link: one that exists as a
// link or a file fails with TransferError::NotAFolderOnPath. `path` is the
// level's full path, for the hook.
std::error_code EnterOrMakeLevel(int parentFd, const std::string& name, const std::string& path,
                                 const MadeFolderHook& onMade, int& levelFd);

// The group folders one run uses, with every missing level made, kept open
// (the most recently used ones, and the levels above them) so that most items
// cost no more than their rename, and so that items are moved into the open
// folder, never along a path that could have become a link since.
class GroupFolders {
public:
    explicit GroupFolders(std::size_t keptOpen = 256);
    GroupFolders(const GroupFolders&) = delete;
    GroupFolders& operator=(const GroupFolders&) = delete;
    ~GroupFolders();

    // The open group folder `groupPath` ("2011/3/14/" or "2011314") of the
    // folder at `holdingPath` (open as `holdingFd`). `groupFd` stays valid
    // until the next call.
    std::error_code Open(int holdingFd, std::string_view holdingPath, std::string_view groupPath,
                         const MadeFolderHook& onMade, int& groupFd);

private:
    struct Kept {
        int fd = -1;
        std::list<std::string>::iterator use;
    };

    int Find(const std::string& key);
    void Keep(const std::string& key, int fd);

    std::size_t m_keptOpen;
    std::unordered_map<std::string, Kept> m_open;
    std::list<std::string> m_uses;  // most recent first
    std::string m_key;
};

}  // namespace norvane
