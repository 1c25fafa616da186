/*
 * Adds up the files and bytes of each source, measuring them all against one shared view of the
 * archive when duplicates are looked for.
 */
#include "ui/import_totals.h"

#include <fcntl.h>

#include <optional>

#include "engine/core/unique_fd.h"
#include "engine/sort/archive_duplicates.h"

namespace norvane {

ImportSize ImportTotals(const SortSettings& settings, const ImportSources& sources) {
    const UniqueFd archiveFd(
        ::open(settings.inputPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Stays empty when duplicates are off or the archive cannot be opened, for instance because it
    // is not made yet. It uses the descriptor of archiveFd, which is declared first and so
    // outlives it.
    std::optional<ArchiveDuplicates> there;
    if (archiveFd.valid() && sources.duplicates != ImportSources::Duplicates::Off) {
        there.emplace(archiveFd.get(), sources.duplicates == ImportSources::Duplicates::WholeArchive
                                           ? ArchiveDuplicates::Scope::WholeArchive
                                           : ArchiveDuplicates::Scope::GroupFolder);
    }
    ImportSize totals;
    for (const std::string& source : sources.folders) {
        const ImportSize size = SizeOfImport(source, settings, there ? &*there : nullptr);
        totals.files += size.files;
        totals.bytes += size.bytes;
    }
    return totals;
}

}  // namespace norvane
