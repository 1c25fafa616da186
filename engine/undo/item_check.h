#pragma once

// Where one moved item stands now, looked at from the sorted folder's open
// descriptor without following any link: whether it can go back, and the
// open folders it would go between.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_map>

#include "engine/core/unique_fd.h"
#include "engine/undo/run_entries.h"
#include "engine/undo/undo.h"

namespace norvane::undo {

// Opens the folder that holds `relative` below `root`, every level a real
// folder; `name` gets the last level. TransferError::NotAFolderOnPath when a
// level is a link or a file.
std::error_code OpenHolder(int root, const std::string& relative, UniqueFd& folder,
                           std::string& name);

// The folders that hold the items of one undo, each opened from the sorted
// folder level by level without following a link and then kept open, so
// that the items of one group folder share one open. Whatever the undo
// changes in the tree itself (a folder made, removed or moved back) makes it
// forget them all, so a path always means what it means now.
class HolderFolders {
public:
    explicit HolderFolders(int root);

    // The folder holding `relative`, and its last level in `name`.
    std::error_code Open(const std::string& relative, std::shared_ptr<const UniqueFd>& folder,
                         std::string& name);
    void Forget() { m_open.clear(); }

private:
    struct Kept {
        std::shared_ptr<const UniqueFd> fd;
        std::uint64_t lastUse = 0;
    };
    const Kept* Find(const std::string& holder);
    void Keep(const std::string& holder, std::shared_ptr<const UniqueFd> fd);

    int m_root;
    std::size_t m_mostKept;
    std::unordered_map<std::string, Kept> m_open;
    std::uint64_t m_useClock = 0;
};

// No folder (a descriptor of -1), for a check that did not get as far.
std::shared_ptr<const UniqueFd> NoFolder();

struct ItemCheck {
    UndoItemState state = UndoItemState::GoesBack;
    std::error_code cause;  // for Failed
    struct stat status {};  // of the item where the run put it
    std::shared_ptr<const UniqueFd> placedFolder = NoFolder();
    std::string placedName;
    std::shared_ptr<const UniqueFd> originalFolder = NoFolder();
    std::string originalName;
    // An undo cut off across file systems had published the copy at the old
    // name but not yet removed the item: only the removal is left to do.
    bool copyAlreadyBack = false;
    // The run's own move across file systems was cut off after it published
    // its copy where it puts the item and before the item at the old name
    // was all removed: the copy goes (a file), or the rest of the old item
    // goes and the copy is moved back (a folder).
    bool sourceLeftBehind = false;
};

// `halfMoved`: the item may be both where the run put it and back at its old
// name, because an earlier undo (or the run itself) was cut off while
// moving it across file systems. Only then is a copy, at either name, taken
// for the item; otherwise it is someone else's: the name is taken, or the
// item where the run put it was changed.
ItemCheck CheckItem(HolderFolders& holders, const MovedEntry& entry, bool halfMoved);
// The same for an item the run brought from another folder: `placedAt` is
// opened below `placedHolders`' folder, `original` below `originalHolders'`.
ItemCheck CheckItem(HolderFolders& placedHolders, HolderFolders& originalHolders,
                    const MovedEntry& entry, bool halfMoved);

}  // namespace norvane::undo
