#include "engine/sys/make_folders.h"

#include <fcntl.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "engine/core/unique_fd.h"
#include "engine/sys/sys_ops.h"

namespace norvane {
namespace {

bool MadeOrThere(const std::string& folder, mode_t mode) {
    return sys::MkdirAt(AT_FDCWD, folder.c_str(), mode) == 0 || errno == EEXIST;
}

}  // namespace

std::string ParentFolder(const std::string& path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') {
        --end;
    }
    if (end == 0) {
        return {};
    }
    const std::size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) {
        return {};
    }
    std::size_t parentEnd = slash;
    while (parentEnd > 0 && path[parentEnd - 1] == '/') {
        --parentEnd;
    }
    return parentEnd == 0 ? std::string("/") : path.substr(0, parentEnd);
}

std::error_code MakeFolders(const std::string& folder, mode_t mode) {
    if (folder.empty()) {
        return {};
    }
    // Up first, to the deepest level that exists or can be made; then down
    // again, making the missing ones. A list, not recursion: the path may
    // have any number of levels.
    std::vector<std::string> missing;  // the deepest first
    std::string level = folder;
    while (!MadeOrThere(level, mode)) {
        if (errno != ENOENT) {
            return LastError();
        }
        std::string parent = ParentFolder(level);
        if (parent.empty() || parent == level) {
            return std::make_error_code(std::errc::no_such_file_or_directory);
        }
        missing.push_back(std::exchange(level, std::move(parent)));
    }
    for (auto deeper = missing.rbegin(); deeper != missing.rend(); ++deeper) {
        if (!MadeOrThere(*deeper, mode)) {
            return LastError();
        }
    }
    return {};
}

}  // namespace norvane
