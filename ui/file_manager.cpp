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

void OpenUrl(const QUrl& url) {
    const UrlOpener& opener = CurrentOpener();
    if (opener) {
        opener(url);
        return;
    }
    QDesktopServices::openUrl(url);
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
    OpenUrl(QUrl::fromLocalFile(AbsoluteFolderPath(folder)));
}

void OpenWithDesktop(const QString& file) {
    OpenUrl(QUrl::fromLocalFile(file));
}

UrlOpener SetUrlOpener(UrlOpener opener) {
    return std::exchange(CurrentOpener(), std::move(opener));
}

}  // namespace norvane
