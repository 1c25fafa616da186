#include "engine/sort/listing_lookahead.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "engine/core/part_names.h"
#include "engine/sort/junk_names.h"

namespace norvane {

bool ListingLookahead::Find(std::string_view name, std::size_t& index) {
    const std::size_t size = m_holding->size();
    for (std::size_t step = 0; step < size; ++step) {
        const std::size_t at = (m_cursor + step) % size;
        if (m_holding->name(at) == name) {
            index = m_cursor = at;
            return true;
        }
    }
    return false;
}

void ListingLookahead::FilesAfter(const ItemAt& current, std::size_t most,
                                  std::vector<UpcomingFile>& files) {
    std::size_t index = 0;
    // The transfer layer holds the folder open on a descriptor of its own.
    struct stat given {};
    struct stat listed {};
    if (m_holding == nullptr || ::fstat(current.folder, &given) != 0 ||
        ::fstat(m_holding->fd(), &listed) != 0 || given.st_dev != listed.st_dev ||
        given.st_ino != listed.st_ino || !Find(current.name, index)) {
        return;
    }
    // Only what the walk will carry: no folders, junk or unfinished copies.
    // A file that is then left alone after all (already in the archive,
    // newer than the run, skipped) only costs its copy, which is removed.
    const std::string& folderPath = m_holding->folderPath();
    for (std::size_t at = index + 1; at < m_holding->size() && most > 0; ++at) {
        const std::string_view name = m_holding->name(at);
        if (m_holding->kind(at) == ListedKind::Folder || IsTransferPart(name) ||
            (m_leaveJunk && IsJunkName(name, false))) {
            continue;
        }
        UpcomingFile file;
        file.item = {m_holding->fd(), std::string(name), folderPath};
        if (::fstatat(file.item.folder, file.item.name.c_str(), &file.status,
                      AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(file.status.st_mode)) {
            continue;
        }
        EnsureTrailingSlash(file.item.path);
        file.item.path += file.item.name;
        files.push_back(std::move(file));
        --most;
    }
}

}  // namespace norvane
