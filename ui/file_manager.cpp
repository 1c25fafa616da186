#include "ui/file_manager.h"

#include <QDesktopServices>
#include <QDir>
#include <utility>

namespace norvane {
namespace {

UrlOpener& CurrentOpener() {
    static UrlOpener opener;
    return opener;
}

}  // namespace

QString AbsoluteFolderPath(const QString& folder) {
    if (QDir::isAbsolutePath(folder)) {
        return folder;
    }
    QString current = QDir::currentPath();
    if (!current.endsWith(QLatin1Char('/'))) {
        current += QLatin1Char('/');
    }
    return current + folder;
}

void OpenInFileManager(const QString& folder) {
    const QUrl url = QUrl::fromLocalFile(AbsoluteFolderPath(folder));
    const UrlOpener& opener = CurrentOpener();
    if (opener) {
        opener(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

UrlOpener SetUrlOpener(UrlOpener opener) {
    return std::exchange(CurrentOpener(), std::move(opener));
}

}  // namespace norvane
