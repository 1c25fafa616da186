#include "ui/folder_picker.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>
#include <utility>

#include "engine/sys/folder_listing.h"
#include "ui/path_text.h"

namespace norvane {
namespace {

// One chooser for the whole process, never destroyed: Qt's folder chooser
// stores its history and sidebar in ~/.config/QtProject.conf when it is
// destroyed, and the program writes no settings file. Its state stays in
// memory for as long as the program runs.
QFileDialog& TheChooser() {
    static QFileDialog* const chooser = [] {
        auto* dialog = new QFileDialog(nullptr);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        return dialog;
    }();
    return *chooser;
}

QString AskThePerson(const QString& title) {
    QFileDialog& chooser = TheChooser();
    chooser.setWindowTitle(title);
    // Every time at the home folder, nothing chosen yet.
    chooser.setDirectory(QDir::homePath());
    chooser.selectFile(QString());
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return {};
    }
    return QDir::cleanPath(QDir(chooser.selectedFiles().constFirst()).absolutePath());
}

FolderChooser& CurrentChooser() {
    static FolderChooser chooser;
    return chooser;
}

// The name in `folder` (a path as bytes, ending in '/') that Qt shows as
// `shown`: Qt replaces bytes that are not UTF-8 with U+FFFD, so such a name
// is found again among the folder's entries. Empty when none or several fit.
std::string ListedNameShownAs(const std::string& folder, const QString& shown) {
    const FolderListing listing = FolderListing::Open(folder);
    std::string found;
    int matches = 0;
    for (std::size_t index = 0; index < listing.size(); ++index) {
        const std::string_view name = listing.name(index);
        if (QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) == shown) {
            found = std::string(name);
            ++matches;
        }
    }
    return matches == 1 ? found : std::string();
}

// The folder chooser gives text; names that are not UTF-8 lost their bytes on
// the way. Each such level is found again in its parent folder, so the path
// names the folder that was picked.
QString WithOriginalBytes(const QString& chosen) {
    if (!chosen.contains(QChar::ReplacementCharacter) || !chosen.startsWith(QLatin1Char('/'))) {
        return chosen;
    }
    std::string path = "/";
    const QStringList levels = chosen.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype index = 0; index < levels.size(); ++index) {
        const QString& level = levels[index];
        std::string name = PathBytes(level);
        if (level.contains(QChar::ReplacementCharacter)) {
            name = ListedNameShownAs(path, level);
            if (name.empty()) {
                return chosen;
            }
        }
        path += name;
        if (index + 1 < levels.size()) {
            path += '/';
        }
    }
    return PathText(path);
}

}  // namespace

QString BrowseForFolder(const QString& title) {
    const FolderChooser& chooser = CurrentChooser();
    return WithOriginalBytes(chooser ? chooser(title) : AskThePerson(title));
}

FolderChooser SetFolderChooser(FolderChooser chooser) {
    return std::exchange(CurrentChooser(), std::move(chooser));
}

}  // namespace norvane
