#pragma once

#include <cstdint>
#include <string>

#include "engine/core/sort_settings.h"
#include "engine/sort/archive_duplicates.h"

namespace norvane {

// The bytes an import from `sourcePath` would copy: the files its walk
// (the same rules as the run's, on `settings`) would place, junk left out
// when the settings leave it. A subfolder the settings move whole counts
// with every file inside it. With `archive`, a file whose group folder there
// holds a file of its size is taken to be there already and not counted
// (its bytes are compared only by the run).
std::uint64_t BytesToImport(const std::string& sourcePath, SortSettings settings,
                            ArchiveDuplicates* archive = nullptr);

// The same walk, counting the files as well as their bytes: what a
// progress window tells the import's way through.
struct ImportSize {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};
ImportSize SizeOfImport(const std::string& sourcePath, SortSettings settings,
                        ArchiveDuplicates* archive = nullptr);

}  // namespace norvane
