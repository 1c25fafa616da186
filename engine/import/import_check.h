#pragma once

// The check of an import before anything happens: every source must be a
// folder that can be read, the archive an existing folder or one whose
// parent exists, neither inside the other, the archive writable and, for a
// copy, with room for what is to be copied. Nothing is made here.

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/sort_settings.h"
#include "engine/transfer/transfer.h"

namespace norvane {

struct ImportRequest {
    std::string archive;               // as given; a relative path is taken from the working folder
    std::vector<std::string> sources;  // the same
    TransferMode mode = TransferMode::Copy;
    // How the run will walk and group (its inputPath is not used): junk it
    // leaves, subfolders it leaves, and files whose group folder holds one
    // of their size need no room in the archive.
    SortSettings grouping = EveryLevel();

    // The defaults of an import: every level of a source walked.
    static SortSettings EveryLevel() {
        SortSettings settings;
        settings.subfolderMode = SubfolderMode::Recursive;
        return settings;
    }
};

struct ImportCheck {
    // Absolute, without trailing slashes, "." and ".." at the end resolved.
    std::string archive;
    std::vector<std::string> sources;
    // The archive does not exist yet; its parent does. MakeArchive makes it.
    bool archiveToMake = false;
    // For a copy: the bytes of the files it would copy, and what the
    // archive's file system has free.
    std::uint64_t bytesToCopy = 0;
    std::uint64_t bytesFree = 0;
    // Why the import is refused, for the user; empty when it is not.
    std::string refusal;

    bool accepted() const { return refusal.empty(); }
};

ImportCheck CheckImport(const ImportRequest& request);

// Makes the archive that the check found missing (its parent is there).
std::error_code MakeArchive(const ImportCheck& check);

}  // namespace norvane
