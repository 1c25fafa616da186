/*
 * Tests a path level by level as text alone, never looking at the disk.
 */
#include "engine/journal/relative_path.h"

namespace norvane::journal {

bool IsPlainRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) {
        return false;
    }
    for (;;) {
        const std::size_t slash = path.find('/');
        const std::string_view level = path.substr(0, slash);
        if (level.empty() || level == "." || level == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        // For "a/" this leaves an empty path, which the next pass rejects as an empty level.
        path.remove_prefix(slash + 1);
    }
}

}  // namespace norvane::journal
