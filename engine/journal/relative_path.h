#pragma once

// The one test every path read back from a journal passes before it is
// used: a journal is a file anyone with the user's rights can edit, and a
// path in it must never lead out of the folder it is relative to.

#include <string_view>

namespace norvane::journal {

// Not empty, no leading '/', no NUL, and every level a real name: none
// empty (no "a//b", no trailing '/'), none "." or "..".
bool IsPlainRelativePath(std::string_view path);

}  // namespace norvane::journal
