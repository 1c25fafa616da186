#pragma once

// Names that are never photos or documents a user keeps: the thumbnails,
// indexes, trash and resource forks that cameras, phones and other systems
// leave in every folder they touch. The sort leaves them where they are and
// an import neither copies nor moves them, unless told to take them too.

#include <string_view>

namespace norvane {

// True for a file or a folder (`isFolder`) whose name is junk. Letters
// match in either case, as the systems that write these names treat them.
bool IsJunkName(std::string_view name, bool isFolder);

}  // namespace norvane
