/*
 * Finds a free name for a folder by splitting the wanted path at its last slash, opening the
 * parent once and probing names in it. Nothing is created or reserved here. A path without a
 * slash, or ending in one, comes back unchanged.
 */
#include "engine/sort/backup_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvane {
namespace {

// Enough for any person's backups; a folder with more is asked about.
constexpr int kMostNumberedBackups = 10000;

bool NameTaken(int folder, const std::string& name) {
    struct stat status {};
    // Not following links makes a link whose target is gone count as taken.
    return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

std::string FirstFreeBackupPath(const std::string& wanted) {
    const std::size_t slash = wanted.rfind('/');
    if (slash == std::string::npos || slash + 1 == wanted.size()) {
        return wanted;
    }
    // For "/Photos" the part before the slash is empty, so the root is named outright.
    const std::string parent = slash == 0 ? std::string("/") : wanted.substr(0, slash);
    const std::string name = wanted.substr(slash + 1);
    const int folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return wanted;
    }
    std::string chosen = wanted;
    if (NameTaken(folder, name)) {
        chosen = wanted;
        // Counting starts at 2 because the bare name stands for the first backup.
        for (int number = 2; number <= kMostNumberedBackups; ++number) {
            const std::string numbered = name + " (" + std::to_string(number) + ")";
            if (!NameTaken(folder, numbered)) {
                chosen = wanted.substr(0, slash + 1) + numbered;
                break;
            }
        }
    }
    ::close(folder);
    return chosen;
}

}  // namespace norvane
