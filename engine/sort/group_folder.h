#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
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

// Whether the group folder `groupPath` below the open folder `holdingFd`
// holds an entry named `name` now; false when the group folder is missing
// (or cannot be entered: the placement then fails with the cause).
bool NameTakenInGroup(int holdingFd, std::string_view groupPath, const std::string& name);

// How many group folder levels a run keeps open: half of what the process may
// open, so that the walk, the log and the copies keep room, and never fewer
// than a group path's levels.
std::size_t GroupFoldersKeptOpen();

// The group folders one run uses, with every missing level made. The folders
// most recently used stay open (and the levels above them), so that most
// items cost no more than their rename and are moved into the open folder,
// never along a path that could have become a link since. What the run
// learnt of each level (that it is there, that the run made it, that an item
// arrived in it) is kept in a tree per holding folder for the whole run, so
// that a level closed to make room is opened again with one call, without
// looking for it first or making it again.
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
    bool Filled(std::string_view folderPath) const;

private:
    // One level of a group path below a holding folder, or (without a
    // parent) the holding folder itself, which the caller keeps open.
    struct Level {
        std::string name;
        Level* parent = nullptr;
        std::vector<std::unique_ptr<Level>> children;
        Level* lastChild = nullptr;  // most items go where the one before went
        int fd = -1;                 // while it is kept open
        std::uint64_t lastUse = 0;   // the Open that last went through it
        bool madeByRun = false;
        bool filled = false;
        bool leftoversRemoved = false;
        // Its owner, group and permissions, which levels made in it take.
        bool ownerKnown = false;
        uid_t uid = 0;
        gid_t gid = 0;
        mode_t mode = 0;
    };
    // Looks keys up by view, without making a string of each.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };

    Level& HoldingLevel(std::string_view holdingPath);
    static Level* ChildNamed(Level& level, std::string_view name);
    std::error_code Enter(Level& parent, std::string_view name, std::size_t depth,
                          const MadeFolderHook& onMade, Level*& child);
    std::error_code OpenOrMake(Level& parent, const std::string& name, bool lookFirst, int& fd,
                               bool& made);
    void Made(Level& parent, Level& child, std::size_t depth, const MadeFolderHook& onMade);
    void KeepOpen(Level& level, int fd);
    void CloseDownTo(std::size_t count);

    std::size_t m_keptOpen;
    std::unordered_map<std::string, std::unique_ptr<Level>, KeyHash, std::equal_to<>> m_holdings;
    std::vector<Level*> m_openLevels;
    std::uint64_t m_useClock = 0;
    // Reused by every Open that misses the last group, so that it allocates nothing.
    std::vector<std::string_view> m_levels;
    std::string m_holdingKey;
    // The group of the last call, which the next item most often shares.
    Level* m_lastHoldingLevel = nullptr;
    std::string m_lastHolding;
    std::string m_lastGroup;
    Level* m_last = nullptr;
    std::uint64_t m_temporariesRemoved = 0;
};

}  // namespace norvane
