#pragma once

// A finished journal replaced by its compressed form (compressed_layout.h),
// so that the journals of many runs take little room.

#include <string>
#include <system_error>

namespace norvane::journal {

// Writes the compressed form of the plain journal `plainName` in the open
// folder `folder` under a temporary name, flushes it, renames it to the
// plain name with ".gz", flushes the folder, and only then removes the
// plain journal. A failure or a kill at any step leaves a whole journal:
// the plain one, or both (readers take one of them), or the compressed one.
// The journal must be finished: two lines at least, and ending with '\n'.
std::error_code ReplaceWithCompressed(int folder, const std::string& plainName);

}  // namespace norvane::journal
