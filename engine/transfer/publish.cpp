#include "engine/transfer/publish.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>

#include <cerrno>

#include "engine/core/unique_fd.h"
#include "engine/sys/sys_ops.h"

namespace norvane::transfer {
namespace {

// Used only where the file system offers no atomic way: the name is checked
// just before the rename.
std::error_code CheckedRename(int fromFolder, const std::string& from, int toFolder,
                              const std::string& to) {
    struct stat existing {};
    if (::fstatat(toFolder, to.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        return std::make_error_code(std::errc::file_exists);
    }
    if (errno != ENOENT) {
        return LastError();
    }
    if (sys::RenameAt(fromFolder, from.c_str(), toFolder, to.c_str(), 0) != 0) {
        return LastError();
    }
    return {};
}

bool HardLinksRefused(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == EMLINK ||
           error == EINVAL;
}

std::error_code LinkThenUnlink(int fromFolder, const std::string& from, int toFolder,
                               const std::string& to) {
    if (sys::LinkAt(fromFolder, from.c_str(), toFolder, to.c_str(), 0) != 0) {
        if (HardLinksRefused(errno)) {
            return CheckedRename(fromFolder, from, toFolder, to);
        }
        return LastError();
    }
    // Both names now lead to the item; if the old one cannot go, nothing is
    // lost, but the caller hears of it.
    if (sys::UnlinkAt(fromFolder, from.c_str(), 0) != 0) {
        return LastError();
    }
    return {};
}

}  // namespace

std::error_code RenameNoReplace(int fromFolder, const std::string& from, int toFolder,
                                const std::string& to, bool isFolder) {
    if (sys::RenameAt(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL) {
        return LastError();
    }
    return isFolder ? CheckedRename(fromFolder, from, toFolder, to)
                    : LinkThenUnlink(fromFolder, from, toFolder, to);
}

std::error_code RenameOver(int fromFolder, const std::string& from, int toFolder,
                           const std::string& to) {
    if (sys::RenameAt(fromFolder, from.c_str(), toFolder, to.c_str(), 0) != 0) {
        return LastError();
    }
    return {};
}

}  // namespace norvane::transfer
