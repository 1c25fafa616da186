/*
 * Works on path text alone and never asks the file system. Split breaks a path into levels, and
 * the joining and comparing functions take that form, so repeated slashes and "." no longer matter
 * to them. A ".." stays an ordinary level and links are not followed, so differing texts may still
 * lead to one item.
 */
#include "engine/transfer/paths.h"

#include <algorithm>

#include "engine/transfer/transfer.h"

namespace norvane {
namespace transfer {

SplitPath Split(const std::string& path) {
    SplitPath split;
    split.absolute = !path.empty() && path.front() == '/';
    split.trailingSlash = path.size() > 1 && path.back() == '/';
    std::size_t start = 0;
    // The bound includes size() so that an empty path or a trailing '/' gives one last empty
    // level, dropped below; start then passes size() and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string level = path.substr(start, end - start);
        if (!level.empty() && level != ".") {
            split.levels.push_back(std::move(level));
        }
        start = end + 1;
    }
    return split;
}

std::string JoinLevels(const SplitPath& path, std::size_t count) {
    std::string joined = path.absolute ? "/" : "";
    for (std::size_t i = 0; i < count && i < path.levels.size(); ++i) {
        if (i > 0) {
            joined += '/';
        }
        joined += path.levels[i];
    }
    return joined.empty() ? "." : joined;
}

bool SamePathText(const SplitPath& a, const SplitPath& b) {
    return a.absolute == b.absolute && a.levels == b.levels;
}

std::size_t SharedFolderLevels(const SplitPath& a, const SplitPath& b) {
    // Without the empty checks, the unsigned size() - 1 below would wrap around.
    if (a.absolute != b.absolute || a.levels.empty() || b.levels.empty()) {
        return 0;
    }
    // The last level is the item itself: "/a/b/c" and "/a/b/d" share 2, and "/a/b" with itself
    // only 1.
    const std::size_t limit = std::min(a.levels.size() - 1, b.levels.size() - 1);
    std::size_t shared = 0;
    while (shared < limit && a.levels[shared] == b.levels[shared]) {
        ++shared;
    }
    return shared;
}

std::string ChildPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

void AppendChild(std::string& path, const std::string& name) {
    if (!path.empty() && path.back() != '/') {
        path.push_back('/');
    }
    path.append(name);
}

}  // namespace transfer

std::string KeepBothName(const std::string& name, bool isFolder, int attempt) {
    const std::string number = " (" + std::to_string(attempt) + ")";
    // A dot at the very start marks a hidden name (".bashrc"), not an extension.
    const std::size_t dot = isFolder ? std::string::npos : name.rfind('.');
    // With attempt 2, "x.tar.gz" becomes "x.tar (2).gz", and a folder "v1.2" becomes "v1.2 (2)".
    if (dot == std::string::npos || dot == 0) {
        return name + number;
    }
    return name.substr(0, dot) + number + name.substr(dot);
}

}  // namespace norvane
