/*
 * Decides from the name alone whether an item is junk, without touching the disk. Folders and
 * files have separate lists, whose entries must match the whole name with ASCII case ignored;
 * files are also tested for a prefix.
 */
#include "engine/sort/junk_names.h"

#include <algorithm>
#include <array>

namespace norvane {
namespace {

// Files: desktop and file-manager indexes. "._x" resource forks are matched
// by their prefix below.
constexpr std::array<std::string_view, 3> kJunkFiles{".DS_Store", "Thumbs.db", "desktop.ini"};

// Folders: thumbnail caches, the trash and indexes of several systems, and
// what a file system check leaves.
constexpr std::array<std::string_view, 9> kJunkFolders{".thumbnails",
                                                       "@eaDir",
                                                       "#recycle",
                                                       ".Trashes",
                                                       ".Spotlight-V100",
                                                       ".fseventsd",
                                                       "System Volume Information",
                                                       "$RECYCLE.BIN",
                                                       "lost+found"};

constexpr std::string_view kResourceForkPrefix = "._";

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The sizes must be compared first: this form of std::equal reads b for as long as a lasts and
// would run past the end of a shorter b.
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

template <std::size_t Count>
bool Listed(const std::array<std::string_view, Count>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [name](std::string_view junk) { return SameLetters(junk, name); });
}

}  // namespace

bool IsJunkName(std::string_view name, bool isFolder) {
    if (isFolder) {
        return Listed(kJunkFolders, name);
    }
    // The name must be longer than the prefix: "._a.jpg" is junk, a bare "._" is not. Folders have
    // returned above, so a folder named "._x" is not matched.
    return Listed(kJunkFiles, name) ||
           (name.size() > kResourceForkPrefix.size() &&
            name.substr(0, kResourceForkPrefix.size()) == kResourceForkPrefix);
}

}  // namespace norvane
