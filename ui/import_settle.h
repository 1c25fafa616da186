#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/sort_settings.h"
#include "engine/import/import_run.h"

class QWidget;

namespace norvane {

// An import the dialog may start: the archive and the sources as the check
// settled them (absolute, without trailing slashes), and how they go.
struct SettledImport {
    std::string archive;
    ImportSources sources;
};

// A folder as the dialog takes a typed one: a leading "~" is the home
// folder, trailing slashes go. Empty when it is relative (the dialog has no
// working folder its user could know) or empty.
std::string TypedFolder(const QString& text);

// Checks the import of `sources` into `archiveText` before anything
// happens, as norvane-sort checks it; a refusal gets a box on `owner` saying
// why, and none comes back. With `makeArchive`, an archive that is missing
// but whose parent is there is made (a preview makes nothing: it plans for
// the archive still to make).
std::optional<SettledImport> SettleImport(QWidget* owner, const QString& archiveText,
                                          const std::vector<std::string>& sources,
                                          TransferMode mode, const SortSettings& grouping,
                                          bool makeArchive);

}  // namespace norvane
