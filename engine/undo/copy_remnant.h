#pragma once

// What a move across file systems leaves when it is cut off after the copy
// was published and before the source was all removed: a source that is
// the same as the copy, or a part of it. Finishing such a move removes from
// the source only what the copy holds byte for byte.

#include <sys/stat.h>

#include <string>

namespace norvane::undo {

// True when the files `nameA` in `folderA` and `nameB` in `folderB` hold the
// same bytes (neither followed if a link).
bool SameBytes(int folderA, const std::string& nameA, int folderB, const std::string& nameB);

// True when the non-folder `name` in `folderA` (lstat `a`) is held as it is
// by `nameB` in `folderB` (lstat `b`): a file with the same bytes and
// modification time, a link to the same target, a special file of the same
// kind.
bool SameNonFolder(int folderA, const std::string& nameA, const struct stat& a, int folderB,
                   const std::string& nameB, const struct stat& b);

// Removes from the source `name` in `sourceFolder` every item that the copy
// `copyName` in `copyFolder` holds at the same place (the same bytes and
// modification time for a file, the same target for a link), deepest first,
// and the folders left empty by that. True when the source is gone.
bool RemoveCopiedRemnant(int sourceFolder, const std::string& name, int copyFolder,
                         const std::string& copyName);

}  // namespace norvane::undo
