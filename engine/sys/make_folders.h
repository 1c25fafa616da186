#pragma once

#include <sys/types.h>

#include <string>
#include <system_error>

namespace norvane {

// The folder part of a path, without trailing slashes; empty when the path
// names a file in the current folder.
std::string ParentFolder(const std::string& path);

// Creates `folder` and whatever levels above it are missing, each with
// `mode` (the umask applies). A level that exists as something other than a
// folder shows up as ENOTDIR one level down. Used for the program's own
// state folders, whose paths come from the environment, not from a folder
// being sorted.
std::error_code MakeFolders(const std::string& folder, mode_t mode);

}  // namespace norvane
