#pragma once

#include <cstdint>
#include <string>

namespace norvane {

// Removes the folders below `folder` that are empty when they are looked at,
// in one depth-first pass: each folder is tested once, before its own
// contents are swept, so a folder emptied by this pass goes at the next one.
// Never removes `folder` itself, a file, a link, or the transfer layer's
// unfinished copies, and never goes through a link. A folder that cannot be
// listed or removed is left as it is. Returns how many folders it removed.
std::uint64_t SweepEmptyFolders(const std::string& folder);

}  // namespace norvane
