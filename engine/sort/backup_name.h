#pragma once

// Where a run's backup goes: every backup is its own folder, the input folder
// as it was before that run, so none merges into an earlier one.

#include <string>

namespace norvane {

// `wanted` ("Photosbackup") when nothing in its folder has that name, else
// the first of "Photosbackup (2)", "(3)", ... that is free. A name taken by a
// file or a link counts as taken too. When the folder cannot be read, or no
// name is free, `wanted` comes back and the copy says why or asks.
std::string FirstFreeBackupPath(const std::string& wanted);

}  // namespace norvane
