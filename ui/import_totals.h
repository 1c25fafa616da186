#pragma once

#include "engine/core/sort_settings.h"
#include "engine/import/import_run.h"
#include "engine/import/import_size.h"

namespace norvane {

// The files and bytes an import of `sources` into `settings.inputPath` will
// carry, listed before it begins: what the walk places, without the junk it
// leaves and the files whose group folder in the archive holds one of their
// size (those are most likely there already).
ImportSize ImportTotals(const SortSettings& settings, const ImportSources& sources);

}  // namespace norvane
