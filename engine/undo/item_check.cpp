/*
 * Decides what an undo can do with one moved item, without changing anything on disk. CheckItem
 * looks first at where the run put the item, then at its old name, and returns the state together
 * with the open holder folders and names for the move back. OpenHolder walks each path level by
 * level from the root descriptor. When the item is not at its new place, CheckWhenAbsent looks for
 * it at the old one.
 */
#include "engine/undo/item_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "engine/transfer/folders.h"
#include "engine/transfer/paths.h"
#include "engine/transfer/transfer.h"
#include "engine/undo/copy_remnant.h"

namespace norvane::undo {
namespace {

using transfer::UniqueFd;

UndoItemState StateFor(std::error_code error) {
    return error == TransferError::NotAFolderOnPath ? UndoItemState::NotAFolderOnPath
                                                    : UndoItemState::Failed;
}

// The copy a move across file systems makes keeps the size and the
// modification time; its device and inode are new.
bool LooksLikeCopyOf(const journal::ItemIdentity& item, const struct stat& other) {
    // Folders are matched by kind alone, since a folder's size and time say little about what is
    // in it.
    const journal::ItemIdentity copy = journal::IdentityOf(other);
    if (item.isFolder || copy.isFolder) {
        return item.isFolder && copy.isFolder;
    }
    return copy.size == item.size && copy.modifiedNs == item.modifiedNs;
}

// Nothing where the run put the item: it is back already (an earlier undo
// was cut off after moving it), or gone.
void CheckWhenAbsent(int root, const MovedEntry& entry, bool halfMoved, ItemCheck& check) {
    check.state = UndoItemState::Missing;
    UniqueFd folder;
    std::string name;
    struct stat status {};
    // OpenHolder returns an empty error on success, hence the negation. A rename keeps device and
    // inode, so SameItem can find the item; a copy has new ones and is accepted only when
    // `halfMoved` allows it.
    if (!OpenHolder(root, entry.original, folder, name) &&
        ::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        (journal::SameItem(entry.identity, status) ||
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
    // The walk starts from a duplicate, so the caller's root stays open when `folder` moves down a
    // level. For a bare name the duplicate itself is the result.
    folder.Reset(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (!folder.valid()) {
        return transfer::LastError();
    }
    // Stops before the last level: for "a/b/c" it enters a, then b, and leaves "c" as the name. A
    // ".." is refused because it could lead out of the root. After an error `folder` may hold a
    // level partway down.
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
        error = transfer::LastError();
    }
    // Covers a missing item as well as a missing-entry error from OpenHolder, so it is tested
    // before the general error case.
    if (error == std::errc::no_such_file_or_directory) {
        CheckWhenAbsent(root, entry, halfMoved, check);
        return check;
    }
    if (error) {
        check.state = StateFor(error);
        check.cause = error;
        return check;
    }
    // Something else now has the name, or the item was altered, so the old place is not even
    // looked at.
    if (!journal::SameItem(entry.identity, check.status)) {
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
    // Success here means the old name is in use. It can be the undo's own copy only if the two are
    // on different devices, because within one file system a move leaves no copy.
    if (::fstatat(check.originalFolder.get(), check.originalName.c_str(), &taken,
                  AT_SYMLINK_NOFOLLOW) == 0) {
        // A folder's remnant is compared item by item as it is removed.
        check.copyAlreadyBack =
            halfMoved && taken.st_dev != check.status.st_dev &&
            LooksLikeCopyOf(entry.identity, taken) &&
            (S_ISDIR(taken.st_mode) ||
             SameNonFolder(check.placedFolder.get(), check.placedName, check.status,
                           check.originalFolder.get(), check.originalName, taken));
        // GoesBack together with `copyAlreadyBack` means the content is already at the old name
        // and the placed item remains to be removed.
        check.state = check.copyAlreadyBack ? UndoItemState::GoesBack : UndoItemState::NameTaken;
        return check;
    }
    // Only ENOENT proves the old name is free; after another error that is unknown, so the item
    // does not go back.
    if (errno != ENOENT) {
        check.state = UndoItemState::Failed;
        check.cause = transfer::LastError();
        return check;
    }
    check.state = UndoItemState::GoesBack;
    return check;
}

}  // namespace norvane::undo
