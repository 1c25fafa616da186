// The least a sort by day can do, as a yardstick for norvane-sort: list the
// folder, read each file's modification time, make the day folders and
// rename the files into them. No log, no checks beyond what the calls
// report, no backup.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: norvane_sort_floor FOLDER\n");
        return 2;
    }
    const int folderFd = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        std::perror(argv[1]);
        return 2;
    }
    std::unordered_set<std::string> made;
    int failures = 0;
    for (const std::string& name : ListNames(folderFd)) {
        struct stat status {};
        if (::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISDIR(status.st_mode)) {
            continue;
        }
        std::tm local{};
        ::localtime_r(&status.st_mtime, &local);
        const std::string year = std::to_string(local.tm_year + 1900);
        const std::string month = year + "/" + std::to_string(local.tm_mon + 1);
        const std::string day = month + "/" + std::to_string(local.tm_mday);
        if (!MakeFolder(folderFd, year, made) || !MakeFolder(folderFd, month, made) ||
            !MakeFolder(folderFd, day, made) ||
            ::renameat(folderFd, name.c_str(), folderFd, (day + "/" + name).c_str()) != 0) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), std::strerror(errno));
            ++failures;
        }
    }
    ::close(folderFd);
    return failures == 0 ? 0 : 1;
}
