#include "engine/undo/item_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "engine/transfer/transfer.h"
#include "engine/undo/copy_remnant.h"

namespace norvane::undo {
namespace {

UndoItemState StateFor(std::error_code error) {
    return error == TransferError::NotAFolderOnPath ? UndoItemState::NotAFolderOnPath
                                                    : UndoItemState::Failed;
}

// The copy a move across file systems makes keeps the size and the
// modification time; its device and inode are new.
bool LooksLikeCopyOf(const ItemIdentity& item, const struct stat& other) {
    const ItemIdentity copy = ItemIdentityOf(other);
    if (item.isFolder || copy.isFolder) {
        return item.isFolder && copy.isFolder;
    }
    return copy.size == item.size && copy.modifiedNs == item.modifiedNs;
}

// What the run's own move across file systems published where it puts the
// item: a copy with the item's kind and modification time (and size, for a
// file). A folder the run merged into is not one: what the merge put into it
// gave it a new modification time.
bool IsRunsCopy(const ItemIdentity& item, const struct stat& other) {
    const ItemIdentity copy = ItemIdentityOf(other);
    return copy.isFolder == item.isFolder && copy.modifiedNs == item.modifiedNs &&
           (item.isFolder || copy.size == item.size);
}

bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Nothing where the run put the item: it is back already (an earlier undo
// was cut off after moving it), or gone.
void CheckWhenAbsent(int root, const MovedEntry& entry, bool halfMoved, ItemCheck& check) {
    check.state = UndoItemState::Missing;
    UniqueFd folder;
    std::string name;
    struct stat status {};
    if (!OpenHolder(root, entry.original, folder, name) &&
        ::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        (SameItem(entry.identity, status) ||
         (halfMoved && LooksLikeCopyOf(entry.identity, status)))) {
        check.state = UndoItemState::AlreadyBack;
    }
}

}  // namespace

std::error_code OpenHolder(int root, const std::string& relative, UniqueFd& folder,
                           std::string& name) {
    const transfer::SplitPath split = transfer::Split(relative);
    if (split.levels.empty() || split.absolute) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    folder.Reset(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (!folder.valid()) {
        return LastError();
    }
    for (std::size_t level = 0; level + 1 < split.levels.size(); ++level) {
        if (split.levels[level] == "..") {
            return std::make_error_code(std::errc::invalid_argument);
        }
        UniqueFd next;
        if (auto error = transfer::EnterLevel(folder.get(), split.levels[level], false, next)) {
            return error;
        }
        folder = std::move(next);
    }
    name = split.levels.back();
    if (name == "..") {
        return std::make_error_code(std::errc::invalid_argument);
    }
    return {};
}

ItemCheck CheckItem(int root, const MovedEntry& entry, bool halfMoved) {
    ItemCheck check;
    std::error_code error = OpenHolder(root, entry.placedAt, check.placedFolder, check.placedName);
    if (!error && ::fstatat(check.placedFolder.get(), check.placedName.c_str(), &check.status,
                            AT_SYMLINK_NOFOLLOW) != 0) {
        error = LastError();
    }
    if (error == std::errc::no_such_file_or_directory) {
        CheckWhenAbsent(root, entry, halfMoved, check);
        return check;
    }
    if (error) {
        check.state = StateFor(error);
        check.cause = error;
        return check;
    }
    // Where a move was cut off, the item where the run put it may be a copy
    // with an inode of its own; it is told from the item only by what is at
    // the old name.
    const bool placedIsTheItem = SameItem(entry.identity, check.status);
    if (!placedIsTheItem && !halfMoved) {
        check.state = UndoItemState::Changed;
        return check;
    }
    if (auto holderError =
            OpenHolder(root, entry.original, check.originalFolder, check.originalName)) {
        check.state = StateFor(holderError);
        check.cause = holderError;
        return check;
    }
    struct stat taken {};
    if (::fstatat(check.originalFolder.get(), check.originalName.c_str(), &taken,
                  AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            check.state = UndoItemState::Failed;
            check.cause = LastError();
            return check;
        }
        // Only the run's copy is left: the move was cut off after the item
        // at the old name went.
        check.state = placedIsTheItem || IsRunsCopy(entry.identity, check.status)
                          ? UndoItemState::GoesBack
                          : UndoItemState::Changed;
        return check;
    }
    if (!placedIsTheItem && SameItem(entry.identity, taken)) {
        // The run published its copy and was cut off before the item at the
        // old name was all removed. A folder's remnant is compared item by
        // item as it is removed.
        check.sourceLeftBehind =
            IsRunsCopy(entry.identity, check.status) &&
            (S_ISDIR(taken.st_mode) ||
             SameNonFolder(check.placedFolder.get(), check.placedName, check.status,
                           check.originalFolder.get(), check.originalName, taken));
        check.state = check.sourceLeftBehind ? UndoItemState::GoesBack : UndoItemState::Changed;
        return check;
    }
    // An undo cut off moving the item back had published its copy at the
    // old name. A folder's remnant is compared item by item as it is removed.
    check.copyAlreadyBack = halfMoved && !SameInode(taken, check.status) &&
                            LooksLikeCopyOf(entry.identity, taken) &&
                            (S_ISDIR(taken.st_mode) ||
                             SameNonFolder(check.placedFolder.get(), check.placedName, check.status,
                                           check.originalFolder.get(), check.originalName, taken));
    if (check.copyAlreadyBack) {
        check.state = UndoItemState::GoesBack;
    } else {
        check.state = placedIsTheItem ? UndoItemState::NameTaken : UndoItemState::Changed;
    }
    return check;
}

}  // namespace norvane::undo
