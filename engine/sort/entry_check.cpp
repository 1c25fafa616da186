#include "engine/sort/entry_check.h"

#include <fcntl.h>

#include <cerrno>
#include <optional>

namespace norvane {
namespace {

std::optional<TimeStamp> StampOf(bool present, const struct statx_timestamp& stamp) {
    if (!present) {
        return std::nullopt;
    }
    return TimeStamp{stamp.tv_sec, static_cast<std::int32_t>(stamp.tv_nsec)};
}

// The stamp the group path was built from, as listed and as it is now.
bool SameGroupingStamp(const FolderEntry& listed, const struct statx& now, TimeStampKind kind) {
    const auto written = StampOf((now.stx_mask & STATX_MTIME) != 0, now.stx_mtime);
    switch (kind) {
        case TimeStampKind::Created: {
            const auto born = StampOf((now.stx_mask & STATX_BTIME) != 0, now.stx_btime);
            // Where no birth time is recorded, the last write stands in for it.
            const auto& listedStamp = listed.created ? listed.created : listed.lastWritten;
            return listedStamp == (born ? born : written);
        }
        case TimeStampKind::LastAccessed:
            return listed.lastAccessed == StampOf((now.stx_mask & STATX_ATIME) != 0, now.stx_atime);
        case TimeStampKind::LastModified:
        // A date taken lives in the file's bytes: rewriting them moves the last write.
        case TimeStampKind::DateTaken:
            break;
    }
    return listed.lastWritten == written;
}

}  // namespace

EntryState CheckEntry(int folderFd, const char* name, const FolderEntry& listed,
                      const FileIdentity& identity, TimeStampKind kind, struct stat& status,
                      std::error_code& error) {
    struct statx now {};
    constexpr unsigned kWanted = STATX_BASIC_STATS | STATX_BTIME;
    if (::statx(folderFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kWanted, &now) != 0) {
        error = {errno, std::generic_category()};
        return errno == ENOENT ? EntryState::Gone : EntryState::Changed;
    }
    StatFromStatx(now, status);
    const FileIdentity current{static_cast<std::uint64_t>(status.st_dev),
                               static_cast<std::uint64_t>(status.st_ino)};
    if (current != identity || S_ISDIR(status.st_mode) != listed.isFolder ||
        !SameGroupingStamp(listed, now, kind)) {
        return EntryState::Changed;
    }
    return EntryState::AsListed;
}

}  // namespace norvane
