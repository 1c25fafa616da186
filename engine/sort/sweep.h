#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sort/group_folder.h"

namespace norvane {

// Removes the folders of `made` (group folder levels this run made below
// `folder`) that hold nothing now, the deepest first, so a chain of levels
// made for an item that could not be moved goes whole. Every other folder
// stays, empty or not: the user's own are never removed. A level is removed
// only where it is still the very folder the run made, reached from `folder`
// without following a link. Levels that `filled` says an item arrived in
// (or below) are not looked at. Returns the folders it removed, deepest
// first.
std::vector<const MadeFolder*> SweepEmptyFolders(const std::string& folder,
                                                 const std::vector<MadeFolder>& made,
                                                 const GroupFolders* filled = nullptr);

}  // namespace norvane
