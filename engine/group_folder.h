#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "engine/folder_listing.h"

namespace norvane {

// Creates every missing level of `groupPath` ("2011/3/14/" or "2011314")
// below the open folder `holdingFd` and opens the last one into `groupFd`
// (the caller closes it). Levels are entered and created only as real
// folders, never through a link: a level that exists as a link or a file
// fails with TransferError::NotAFolderOnPath. `onCreated` learns the identity of every level this
// call made.
std::error_code MakeGroupFolder(int holdingFd, std::string_view groupPath,
                                const std::function<void(const FileIdentity&)>& onCreated,
                                int& groupFd);

// The group folders one run has made, kept open for the items that follow:
// each is made once however many items go into it, and items are moved into
// the open folder, never along a path that could have become a link since.
class GroupFolders {
public:
    explicit GroupFolders(std::size_t keptOpen = 64) : m_keptOpen(keptOpen > 0 ? keptOpen : 1) {}
    GroupFolders(const GroupFolders&) = delete;
    GroupFolders& operator=(const GroupFolders&) = delete;
    ~GroupFolders();

    // The open group folder `groupFolderPath` (the holding folder's path +
    // `groupPath`), made when this run has not opened it lately. The folder
    // stays open until a later call.
    std::error_code Open(int holdingFd, const std::string& groupFolderPath,
                         std::string_view groupPath,
                         const std::function<void(const FileIdentity&)>& onCreated, int& groupFd);

private:
    struct Kept {
        int fd = -1;
        std::list<std::string>::iterator use;
    };

    std::size_t m_keptOpen;
    std::unordered_map<std::string, Kept> m_open;
    std::list<std::string> m_uses;  // most recent first
};

}  // namespace norvane
