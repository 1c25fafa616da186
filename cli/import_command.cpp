/*
 * Has an import checked, makes its archive folder where one is missing, and then writes the
 * checked paths back into the command line.
 */
#include "cli/import_command.h"

#include <iostream>

#include "cli/display.h"
#include "engine/import/import_check.h"

namespace norvane::cli {

bool SettleImport(CommandLine& line) {
    ImportRequest request;
    request.archive = line.archive;
    request.sources = line.sources;
    request.mode = line.importMode;
    request.grouping = line.settings;
    const ImportCheck check = CheckImport(request);
    if (!check.accepted()) {
        std::cerr << "norvane-sort: " << DisplayPath(check.refusal) << "\n";
        return false;
    }
    // A dry run makes nothing, the archive included.
    if (check.archiveToMake && line.command == Command::DryRun) {
        std::cerr << "norvane-sort: the archive folder " << DisplayPath(check.archive)
                  << " does not exist; the import would make it\n";
    } else if (check.archiveToMake) {
        // The folder is made only after the check has accepted the whole request, so a refusal
        // leaves nothing behind on disk.
        if (const std::error_code error = MakeArchive(check)) {
            std::cerr << "norvane-sort: the archive " << DisplayPath(check.archive)
                      << " could not be made: " << error.message() << "\n";
            return false;
        }
        std::cerr << "norvane-sort: made the archive folder " << DisplayPath(check.archive) << "\n";
    }
    // Reached only when nothing can fail any more, so a refused import leaves `line` as it was.
    // inputPath has to change together with the archive.
    line.archive = check.archive;
    line.settings.inputPath = check.archive;
    line.sources = check.sources;
    return true;
}

}  // namespace norvane::cli
