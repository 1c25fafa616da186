#pragma once

// Giving an item its final name: without overwriting anything, or, after the
// person answered Replace, over the old item in one atomic step.

#include <string>
#include <system_error>

namespace norvane::transfer {

// Renames `from` in `fromFolder` to `to` in `toFolder`; EEXIST when `to` is
// taken, which is never overwritten. Where the file system refuses
// RENAME_NOREPLACE (EINVAL: NFS, some FUSE), a non-folder is published with
// link + unlink (which fail atomically on a taken name) and a folder with a
// check just before its rename.
std::error_code RenameNoReplace(int fromFolder, const std::string& from, int toFolder,
                                const std::string& to, bool isFolder);

// Renames the non-folder `from` over the non-folder `to`: the old item is
// replaced in one step, never deleted first.
std::error_code RenameOver(int fromFolder, const std::string& from, int toFolder,
                           const std::string& to);

}  // namespace norvane::transfer
