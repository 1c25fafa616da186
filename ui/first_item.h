#pragma once

#include <optional>
#include <string>

#include "engine/core/folder_entry.h"

namespace norvane {

// The item a folder's example name is shown for: of the first entries the
// folder lists (at most a few hundred, so a huge folder costs no more than a
// small one), the one whose name sorts first, its stamps read without
// following a link. None when the folder cannot be read or holds nothing.
std::optional<FolderEntry> FirstItemOf(const std::string& folder);

}  // namespace norvane
