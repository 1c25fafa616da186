#pragma once

#include <cstdint>
#include <string>

#include "engine/sort/sort_settings.h"

namespace norvane {

// The bytes an import from `sourcePath` would copy: the files its walk
// (the same rules as the run's, on `settings`) would place, junk left out
// when the settings leave it. A subfolder the settings move whole counts
// with every file inside it.
std::uint64_t BytesToImport(const std::string& sourcePath, SortSettings settings);

}  // namespace norvane
