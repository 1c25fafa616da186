#include "ui/first_item.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace norvane {
namespace {

// Enough to find the first name of a usual folder; the example only needs
// one item, and reading on would make typing in the folder box slow.
constexpr std::size_t kMostNamesRead = 512;

TimeStamp StampOf(const struct timespec& time) {
    return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::int32_t>(time.tv_nsec)};
}

}  // namespace

std::optional<FolderEntry> FirstItemOf(const std::string& folder) {
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (folderFd < 0) {
        return std::nullopt;
    }
    DIR* listing = ::fdopendir(folderFd);
    if (listing == nullptr) {
        ::close(folderFd);
        return std::nullopt;
    }
    std::string first;
    std::size_t read = 0;
    while (read < kMostNamesRead) {
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) {
            break;
        }
        ++read;
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (first.empty() || name < first) {
            first = name;
        }
    }
    std::optional<FolderEntry> item;
    struct stat status {};
    if (!first.empty() && ::fstatat(folderFd, first.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        item.emplace();
        item->name = first;
        item->isFolder = S_ISDIR(status.st_mode);
        item->status = status;
        item->lastWritten = StampOf(status.st_mtim);
        item->lastAccessed = StampOf(status.st_atim);
        // The change time stands in for the birth time the plain stat lacks:
        // an example only, never what a run decides by.
        item->created = StampOf(status.st_ctim);
    }
    ::closedir(listing);  // closes folderFd too
    return item;
}

}  // namespace norvane
