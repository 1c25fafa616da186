/*
 * Adds up the disk space held by stale temporary items at the top of an open archive folder,
 * changing nothing. BytesOfStaleCopies picks the items by name and counts each one, and
 * BytesOfTree adds what lies below those that are folders. Whatever cannot be listed or examined
 * is left out of the sum.
 */
#include "engine/import/stale_copies.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/unique_fd.h"
#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

// On Linux st_blocks counts units of 512 bytes whatever the file system's block size: 8 blocks are
// 4096 bytes. This is the space allocated, which can differ from the file's length.
std::uint64_t BytesOnDisk(const struct stat& status) {
    return static_cast<std::uint64_t>(status.st_blocks) * 512;
}

// The bytes of everything below the folder `name` in `holder`, with a stack
// of open folders of its own; a folder that cannot be read counts nothing.
std::uint64_t BytesOfTree(int holder, const std::string& name) {
    std::uint64_t bytes = 0;
    std::vector<UniqueFd> folders;
    UniqueFd top;
    if (transfer::EnterLevel(holder, name, false, top)) {
        return 0;
    }
    folders.push_back(std::move(top));
    while (!folders.empty()) {
        // Taken off the stack before its children are pushed, since a push may move the stack's
        // elements. The descriptor closes at the end of the round.
        UniqueFd folder = std::move(folders.back());
        folders.pop_back();
        std::vector<std::string> names;
        if (transfer::ListFolder(folder.get(), names)) {
            continue;
        }
        for (const std::string& child : names) {
            struct stat status {};
            // A link is measured as itself and not followed, so nothing outside the tree is
            // counted.
            if (::fstatat(folder.get(), child.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            bytes += BytesOnDisk(status);
            UniqueFd inner;
            if (S_ISDIR(status.st_mode) &&
                !transfer::EnterLevel(folder.get(), child, false, inner)) {
                folders.push_back(std::move(inner));
            }
        }
    }
    return bytes;
}

}  // namespace

std::uint64_t BytesOfStaleCopies(int archiveFd) {
    std::vector<std::string> names;
    if (transfer::ListFolder(archiveFd, names)) {
        return 0;
    }
    std::uint64_t bytes = 0;
    for (const std::string& name : names) {
        struct stat status {};
        if (!IsStaleTemporaryName(name) ||
            ::fstatat(archiveFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        // The item's own blocks are added here because BytesOfTree counts only what is below the
        // folder.
        bytes += BytesOnDisk(status);
        if (S_ISDIR(status.st_mode)) {
            bytes += BytesOfTree(archiveFd, name);
        }
    }
    return bytes;
}

}  // namespace norvane
