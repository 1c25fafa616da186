#include "engine/sort/sweep.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "engine/sys/folder_listing.h"
#include "engine/sys/sys_ops.h"

namespace norvane {
namespace {

bool IsRealFolder(const FolderListing& listing, std::size_t index) {
    switch (listing.kind(index)) {
        case ListedKind::Folder:
            return true;
        case ListedKind::Other:
            return false;
        case ListedKind::Unknown:
            break;
    }
    struct stat status {};
    const std::string name(listing.name(index));
    return ::fstatat(listing.fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(status.st_mode);
}

std::uint64_t SweepListing(const FolderListing& listing) {
    std::uint64_t removed = 0;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        if (IsTransferPart(listing.name(i)) || !IsRealFolder(listing, i)) {
            continue;
        }
        const std::string name(listing.name(i));
        // The removal is the emptiness test: rmdir takes only an empty folder.
        if (sys::UnlinkAt(listing.fd(), name.c_str(), AT_REMOVEDIR) == 0) {
            ++removed;
            continue;
        }
        std::string path = listing.folderPath();
        path.append(name).push_back('/');
        removed += SweepListing(FolderListing::OpenSubfolder(listing.fd(), name, path));
    }
    return removed;
}

}  // namespace

std::uint64_t SweepEmptyFolders(const std::string& folder) {
    std::string path = folder;
    EnsureTrailingSlash(path);
    return SweepListing(FolderListing::Open(path));
}

}  // namespace norvane
