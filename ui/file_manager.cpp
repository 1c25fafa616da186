/*
 * Turns a path into a file address and hands it to whoever opens addresses: the replaceable opener
 * if one is set, otherwise the desktop. Folders and files take the same route.
 */
#include "ui/file_manager.h"

#include <QDesktopServices>
#include <QDir>
#include <utility>

#include "ui/path_text.h"

namespace norvane {
namespace {

// Starts out empty, which selects the desktop; the reference lets SetUrlOpener swap the stored
// value in place.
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

QUrl FolderUrl(const QString& folder) {
    const QString absolute = AbsoluteFolderPath(folder);
    const QByteArray bytes = QByteArray::fromStdString(PathBytes(absolute));
    // Decoding back tests whether the text can carry the name: a byte 0xFF decodes to U+FFFD, the
    // comparison fails, and the address below is built from the bytes, with '/' left unescaped as
    // separator.
    if (QString::fromUtf8(bytes) == absolute) {
        return QUrl::fromLocalFile(absolute);
    }
    // Bytes that are not UTF-8 travel percent-encoded, as file managers expect.
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"));
}

void OpenInFileManager(const QString& folder) {
    OpenUrl(FolderUrl(folder));
}

void OpenWithDesktop(const QString& file) {
    OpenUrl(FolderUrl(file));
}

UrlOpener SetUrlOpener(UrlOpener opener) {
    return std::exchange(CurrentOpener(), std::move(opener));
}

}  // namespace norvane
