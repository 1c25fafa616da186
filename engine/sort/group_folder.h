#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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
// The same, into `levels` (emptied first).
void GroupPathLevels(std::string_view groupPath, std::vector<std::string_view>& levels);

// Opens the existing level `name` below the open folder `parentFd` as a real
// folder, never through a link, into `levelFd` (the caller closes it): ENOENT
// when it is missing, TransferError::NotAFolderOnPath when a link or a file
// holds its name.
std::error_code OpenGroupLevel(int parentFd, const std::string& name, int& levelFd);

// Opens the level `name` below the open folder `parentFd`, making it first
// when it is missing, into `levelFd` (the caller closes it). A level is
// entered only as a real folder, never through a link: one that exists as a
// link or a file fails with TransferError::NotAFolderOnPath. `path` is the
// level's full path, for the hook. Below a folder this run made, the level is
// made without looking first (it can hardly be there yet); `made` says
// whether it was made now.
std::error_code EnterOrMakeLevel(int parentFd, const std::string& name, const std::string& path,
                                 bool parentIsNew, const MadeFolderHook& onMade, int& levelFd,
                                 bool& made);

// How many group folder levels a run keeps open: half of what the process may
// open, so that the walk, the log and the copies keep room, and never fewer
// than a group path's levels.
std::size_t GroupFoldersKeptOpen();

// The group folders one run uses, with every missing level made, kept open
// (the most recently used ones, and the levels above them) so that most items
// cost no more than their rename, and so that items are moved into the open
// folder, never along a path that could have become a link since.
class GroupFolders {
public:
    explicit GroupFolders(std::size_t keptOpen = GroupFoldersKeptOpen());
    GroupFolders(const GroupFolders&) = delete;
    GroupFolders& operator=(const GroupFolders&) = delete;
    ~GroupFolders();

    // The open group folder `groupPath` ("2011/3/14/" or "2011314") of the
    // folder at `holdingPath` (open as `holdingFd`). `groupFd` stays valid
    // until the next call.
    std::error_code Open(int holdingFd, std::string_view holdingPath, std::string_view groupPath,
                         const MadeFolderHook& onMade, int& groupFd);

    // Notes that an item arrived in the group folder of the last Open: it
    // holds something now, and so does every level above it.
    void NoteLastFilled();
    // How many unfinished copies of writers that are gone the group folders
    // opened since the last call held; they are removed as their folder is
    // first opened.
    std::uint64_t TakeTemporariesRemoved() { return std::exchange(m_temporariesRemoved, 0); }
    // Whether an item arrived in the folder at `folderPath` (ending with
    // '/') or below it during this run.
    bool Filled(std::string_view folderPath) const {
        return !m_filled.empty() && m_filled.find(folderPath) != m_filled.end();
    }

private:
    struct Kept {
        int fd = -1;
        bool madeByRun = false;
        std::uint64_t lastUse = 0;  // the higher, the more recent
        // An item arrived in it: most items go where one went before, and
        // this spares them the look into m_filled.
        bool filled = false;
    };
    // Looks keys up by view, without making a string of each.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };

    Kept* Find(std::string_view key);
    Kept& Keep(const std::string& key, int fd, bool madeByRun);
    void EvictDownTo(std::size_t count);
    std::error_code OpenLevels(int holdingFd, std::string_view groupPath,
                               const MadeFolderHook& onMade, int& groupFd);

    std::size_t m_keptOpen;
    std::unordered_map<std::string, Kept, KeyHash, std::equal_to<>> m_open;
    std::uint64_t m_useClock = 0;
    // Reused by every Open that misses the last group, so that it allocates nothing.
    std::vector<std::string_view> m_levels;
    std::vector<std::size_t> m_keyEnds;
    std::string m_key;
    std::size_t m_holdingKeyEnd = 0;  // where the holding folder's path ends in m_key
    // The group of the last call, which the next item most often shares.
    std::string m_lastHolding;
    std::string m_lastGroup;
    int m_lastFd = -1;
    Kept* m_lastKept = nullptr;  // the last group's entry in m_open
    // Every level that an item arrived in or below, by its key.
    std::unordered_set<std::string, KeyHash, std::equal_to<>> m_filled;
    std::uint64_t m_temporariesRemoved = 0;
};

}  // namespace norvane
