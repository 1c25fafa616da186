#include "ui/folder_picker.h"

#include <QDir>
#include <QFileDialog>
#include <utility>

namespace norvane {
namespace {

QString AskThePerson(const QString& title) {
    // No owner: the chooser stands on its own, as the folder-browse dialog does.
    const QString chosen = QFileDialog::getExistingDirectory(nullptr, title, QDir::homePath(),
                                                             QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) {
        return {};
    }
    return QDir::cleanPath(QDir(chosen).absolutePath());
}

FolderChooser& CurrentChooser() {
    static FolderChooser chooser;
    return chooser;
}

}  // namespace

QString BrowseForFolder(const QString& title) {
    const FolderChooser& chooser = CurrentChooser();
    return chooser ? chooser(title) : AskThePerson(title);
}

FolderChooser SetFolderChooser(FolderChooser chooser) {
    return std::exchange(CurrentChooser(), std::move(chooser));
}

}  // namespace norvane
