#pragma once

// How a file is known again: by which file it is (device and inode, whatever
// its name), and by which file in which state (a journaled item, a source a
// copy must find unchanged at its end). Every part asks these questions the
// same way, so they are answered here only.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

namespace norvane {

// Which file an entry is: the same pair means the same file, whatever its
// name. The device is encoded as stat() gives it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileIdentityHash {
    std::size_t operator()(const FileIdentity& identity) const noexcept;
};

FileIdentity FileIdentityOf(const struct stat& status);
bool SameFile(const struct stat& a, const struct stat& b);

// Which item a journal record means: the same device and inode, and for a
// file the same size and modification time, mean nobody has replaced or
// edited it.
struct ItemIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  // since 1970-01-01 00:00:00 UTC
    bool isFolder = false;

    FileIdentity file() const { return {device, inode}; }
    friend bool operator==(const ItemIdentity&, const ItemIdentity&) = default;
};

ItemIdentity ItemIdentityOf(const struct stat& status);
// A folder's size and time change with what is put into it, so a folder is
// the same folder when its device and inode are.
bool SameItem(const ItemIdentity& recorded, const struct stat& now);

// What a copy checks again when it has read a source: if any of it differs,
// the source changed while it was copied. A link cannot be changed in place,
// only replaced (a new inode), so its times are left out: putting back the
// access time that reading it moved changes its change time.
struct SourceState {
    ItemIdentity item;
    std::int64_t changedNs = 0;
    bool isLink = false;
};

SourceState SourceStateOf(const struct stat& status);
bool Unchanged(const SourceState& before, const struct stat& now);

}  // namespace norvane
