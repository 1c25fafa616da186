#pragma once

// One import: the files of each source go into the group folders of the
// archive, copied or moved, with the guarantees of a sort (no overwrite
// unasked, a run log line before each item, a journal, the sweep of the
// group folders it made and could not fill). Junk stays behind.

#include <string>
#include <vector>

#include "engine/asker/asker.h"
#include "engine/core/sort_settings.h"
#include "engine/sort/sort_run.h"
#include "engine/transfer/transfer.h"

namespace norvane {

struct ImportSources {
    std::vector<std::string> folders;  // as CheckImport settled them
    TransferMode mode = TransferMode::Copy;
    // Each copy (a move across file systems copies too) is read back after
    // its flush and kept only when it equals what was read from the source;
    // one that differs is removed, its source kept, and the item failed.
    bool verify = true;
    // Where a file's bytes are looked for in the archive: a file found there
    // under any name is already there, not copied again (when moving, its
    // source is removed, journaled). Off: only names are compared, as a
    // conflict.
    enum class Duplicates { GroupFolder, WholeArchive, Off };
    Duplicates duplicates = Duplicates::GroupFolder;
};

// `settings.inputPath` is the archive, which the caller has checked (and
// made) with the sources: CheckImport. Each source is walked by the
// settings' subfolder mode; every group folder is made in the archive.
// The report's folder to open is the archive. With options.makeBackup, a
// move first backs up each source beside it ("<source>backup", or the first
// free "(2)", ...) and asks whether to go on without a backup that is not
// complete; a copy makes none.
RunReport RunImport(const SortSettings& settings, const ImportSources& sources, Asker& asker,
                    const RunOptions& options);

}  // namespace norvane
