/*
 * Tells whether this process could unlink an item from its open folder, changing nothing: it looks
 * at attributes, write access and the sticky bit in turn and returns the first obstacle.
 */
#include "engine/transfer/removable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "engine/core/unique_fd.h"

namespace norvane::transfer {
namespace {

bool Unremovable(const struct statx& status) {
    return (status.stx_attributes & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) != 0;
}

}  // namespace

std::error_code CheckRemovable(const ItemAt& source, const struct stat& status) {
    struct statx folder {};
    struct statx item {};
    // The empty name with AT_EMPTY_PATH reads the open folder itself.
    if (::statx(source.folder, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &folder) != 0 ||
        ::statx(source.folder, source.name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS,
                &item) != 0) {
        return LastError();
    }
    if (Unremovable(folder) || Unremovable(item)) {
        return SourceNotRemovable(EPERM);
    }
    // AT_EACCESS tests the effective ids, which an unlink would use too.
    if (::faccessat(source.folder, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        return errno == EROFS ? LastError() : SourceNotRemovable(errno);
    }
    // In a sticky folder (/tmp) only the item's owner, the folder's owner
    // and a privileged process may remove an item.
    const uid_t self = ::geteuid();
    // Folder mode 1777 owned by 0, item owned by 1001, process 1000: EPERM.
    if ((folder.stx_mode & S_ISVTX) != 0 && self != 0 && self != folder.stx_uid &&
        self != status.st_uid) {
        return SourceNotRemovable(EPERM);
    }
    return {};
}

}  // namespace norvane::transfer
