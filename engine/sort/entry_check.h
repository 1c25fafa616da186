#pragma once

// Whether an entry is still the one the walk listed: an editor's save
// between the listing and the move puts a new file (a new inode) under the
// old name, and that file must not be grouped by the old file's stamp.

#include <sys/stat.h>

#include <system_error>

#include "engine/core/folder_entry.h"
#include "engine/core/sort_settings.h"
#include "engine/sys/folder_listing.h"

namespace norvane {

enum class EntryState {
    AsListed,
    Changed,  // another item has the name now, or the stamp that groups it moved
    Gone,
};

// Looks at `name` in the open folder `folderFd` now, without following a
// link, and compares it with what was listed: the same file (`identity`)
// with the same stamp of the kind that groups it. `status` gets the lstat.
EntryState CheckEntry(int folderFd, const char* name, const FolderEntry& listed,
                      const FileIdentity& identity, TimeStampKind kind, struct stat& status,
                      std::error_code& error);

}  // namespace norvane
