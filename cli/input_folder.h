#pragma once

#include <string>

namespace norvane::cli {

// Empty when `path` names a folder (links followed, as the run will use it);
// otherwise why it cannot be sorted, as one line.
std::string InputFolderProblem(const std::string& path);

}  // namespace norvane::cli
