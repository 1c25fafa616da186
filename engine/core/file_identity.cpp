/*
 * Reduces stat results to small records and tells whether a later stat still shows the same file,
 * item or source state. ItemIdentityOf and SourceStateOf make the record beforehand; SameItem and
 * Unchanged build a fresh one from the later stat and compare, leaving out what may rightly differ
 * for folders or links.
 */
#include "engine/core/file_identity.h"

#include <functional>

namespace norvane {

namespace {

std::int64_t Nanoseconds(const struct timespec& time) {
    // The cast comes first so the product is computed in 64 bits. Nanoseconds count forward even
    // before 1970: -1 s with 999999999 ns gives -1.
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

}  // namespace

std::size_t FileIdentityHash::operator()(const FileIdentity& identity) const noexcept {
    // Inodes are close to sequential; mixing in the device is enough.
    return std::hash<std::uint64_t>{}(identity.inode * 0x9E3779B97F4A7C15ULL ^ identity.device);
}

FileIdentity FileIdentityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

ItemIdentity ItemIdentityOf(const struct stat& status) {
    ItemIdentity item;
    item.device = static_cast<std::uint64_t>(status.st_dev);
    item.inode = static_cast<std::uint64_t>(status.st_ino);
    item.isFolder = S_ISDIR(status.st_mode);
    item.size = static_cast<std::uint64_t>(status.st_size);
    item.modifiedNs = Nanoseconds(status.st_mtim);
    return item;
}

bool SameItem(const ItemIdentity& recorded, const struct stat& now) {
    const ItemIdentity current = ItemIdentityOf(now);
    if (recorded.isFolder) {
        return current.isFolder && current.file() == recorded.file();
    }
    // This compares isFolder too, so a recorded file never matches a folder that has since taken
    // its inode number.
    return current == recorded;
}

SourceState SourceStateOf(const struct stat& status) {
    return {ItemIdentityOf(status), Nanoseconds(status.st_ctim), S_ISLNK(status.st_mode)};
}

bool Unchanged(const SourceState& before, const struct stat& now) {
    const ItemIdentity current = ItemIdentityOf(now);
    if (current.file() != before.item.file() || current.size != before.item.size) {
        return false;
    }
    // The change time also catches an edit whose modification time was set back, since setting it
    // moves the change time.
    return before.isLink || (current.modifiedNs == before.item.modifiedNs &&
                             Nanoseconds(now.st_ctim) == before.changedNs);
}

}  // namespace norvane
