/*
 * Turns a typed archive and a list of sources into an import that may start, or shows a box and
 * returns nothing. The archive text becomes an absolute path first, then the check judges the
 * whole request. MakeArchive runs only after the check has accepted, so a refused import leaves no
 * new folder behind.
 */
#include "ui/import_settle.h"

#include <QCoreApplication>
#include <QDir>

#include "engine/import/import_check.h"
#include "engine/input/input_folder_check.h"
#include "ui/engine_texts.h"
#include "ui/message_box.h"
#include "ui/path_text.h"

namespace norvane {

std::string TypedFolder(const QString& text) {
    std::string folder = PathBytes(text);
    // Only a bare "~" or a leading "~/" is expanded: "~/Photos//" ends as the home path plus
    // "/Photos", while "~other/x" stays relative and gives an empty result.
    if (folder == "~" || folder.starts_with("~/")) {
        folder = PathBytes(QDir::homePath()) + folder.substr(1);
    }
    // The size test keeps the root folder: "///" shrinks to "/" and stops there.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder.starts_with('/') ? folder : std::string();
}

std::optional<SettledImport> SettleImport(QWidget* owner, const QString& archiveText,
                                          const std::vector<std::string>& sources,
                                          TransferMode mode, const SortSettings& grouping,
                                          bool makeArchive) {
    ImportRequest request;
    request.archive = TypedFolder(archiveText);
    if (request.archive.empty()) {
        // The box quotes the text as typed, since the settled path is empty here.
        ShowAppMessageBox(owner, QCoreApplication::translate(
                                     "Norvane", "The folder to sort into, %1, is not a full path.")
                                         .arg(archiveText) +
                                     QLatin1Char(' ') + EngineText(kFullPathNeededText));
        return std::nullopt;
    }
    request.sources = sources;
    request.mode = mode;
    request.grouping = grouping;
    const ImportCheck check = CheckImport(request);
    if (!check.accepted()) {
        // The check names the folders and figures in its own words.
        ShowAppMessageBox(owner,
                          QCoreApplication::translate("Norvane", "The import cannot begin: %1")
                              .arg(PathText(check.refusal)));
        return std::nullopt;
    }
    if (makeArchive) {
        if (const std::error_code error = MakeArchive(check)) {
            ShowAppMessageBox(
                owner, QCoreApplication::translate("Norvane",
                                                   "The folder to sort into, %1, could not be "
                                                   "made: %2")
                           .arg(PathText(check.archive), CauseDisplayText(error)));
            return std::nullopt;
        }
    }
    SettledImport settled;
    // Archive and sources come from the check, not from the request, so the import runs on the
    // very paths that were accepted.
    settled.archive = check.archive;
    settled.sources.folders = check.sources;
    settled.sources.mode = mode;
    return settled;
}

}  // namespace norvane
