// The least a sort can do, as a yardstick for norvane-sort: list the folder,
// read each file's modification time, make each group folder once and rename
// the files into them, in name order. No log, no checks beyond what the calls report, no
// backup. With --recursive each subfolder is sorted within itself, as
// norvane-sort --subfolders=recurse does (the group folders it makes are
// made after the listing, so they are never walked).
//
//   norvane_sort_floor [--depth=day|second] [--recursive] FOLDER

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

struct Settings {
    bool bySecond = false;
    bool recursive = false;
    const char* folder = nullptr;
};

std::vector<std::string> ListNames(int folderFd) {
    std::vector<std::string> names;
    DIR* listing = ::fdopendir(::dup(folderFd));
    if (listing == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(listing);
    // In name order, as norvane-sort works: the order decides which group
    // folders follow one another, and so how often a folder is met again.
    std::sort(names.begin(), names.end());
    return names;
}

bool MakeFolder(int folderFd, const std::string& path, std::unordered_set<std::string>& made) {
    if (made.count(path) != 0) {
        return true;
    }
    if (::mkdirat(folderFd, path.c_str(), 0777) != 0 && errno != EEXIST) {
        return false;
    }
    made.insert(path);
    return true;
}

// "2011/3/14" (or on to ".../10/5/33"), each level made once.
bool MakeGroup(int folderFd, const std::tm& local, bool bySecond,
               std::unordered_set<std::string>& made, std::string& group) {
    const int parts[] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,        local.tm_min,     local.tm_sec};
    const int depth = bySecond ? 6 : 3;
    group.clear();
    for (int i = 0; i < depth; ++i) {
        if (i > 0) {
            group += '/';
        }
        group += std::to_string(parts[i]);
        if (!MakeFolder(folderFd, group, made)) {
            return false;
        }
    }
    return true;
}

int SortFolder(int folderFd, const Settings& settings) {
    std::unordered_set<std::string> made;
    std::string group;
    int failures = 0;
    for (const std::string& name : ListNames(folderFd)) {
        struct stat status {};
        if (::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            if (settings.recursive) {
                const int subfolderFd =
                    ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (subfolderFd >= 0) {
                    failures += SortFolder(subfolderFd, settings);
                    ::close(subfolderFd);
                }
            }
            continue;
        }
        std::tm local{};
        ::localtime_r(&status.st_mtime, &local);
        if (!MakeGroup(folderFd, local, settings.bySecond, made, group) ||
            ::renameat(folderFd, name.c_str(), folderFd, (group + "/" + name).c_str()) != 0) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), std::strerror(errno));
            ++failures;
        }
    }
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--depth=second") {
            settings.bySecond = true;
        } else if (arg == "--depth=day") {
            settings.bySecond = false;
        } else if (arg == "--recursive") {
            settings.recursive = true;
        } else if (settings.folder == nullptr && arg.rfind("--", 0) != 0) {
            settings.folder = argv[i];
        } else {
            settings.folder = nullptr;
            break;
        }
    }
    if (settings.folder == nullptr) {
        std::fprintf(stderr,
                     "usage: norvane_sort_floor [--depth=day|second] [--recursive] FOLDER\n");
        return 2;
    }
    const int folderFd = ::open(settings.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        std::perror(settings.folder);
        return 2;
    }
    const int failures = SortFolder(folderFd, settings);
    ::close(folderFd);
    return failures == 0 ? 0 : 1;
}
