/*
 * Asks the desktop to open a folder or the log, and words the message for when that fails. Both
 * requests take one path: find the program set for the type, refuse if there is none or if it is
 * this program, then turn the path into a URL and pass it to the opener. The opener is one
 * process-wide function that can be swapped; while it is empty, QDesktopServices does the work.
 */
#include "ui/file_manager.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <utility>

#include "ui/desktop_handler.h"
#include "ui/path_text.h"

namespace norvane {
namespace {

// Returned by reference so that SetUrlOpener can replace the stored function in place; it starts
// out empty.
UrlOpener& CurrentOpener() {
    static UrlOpener opener;
    return opener;
}

bool OpenUrl(const QUrl& url) {
    const UrlOpener& opener = CurrentOpener();
    if (opener) {
        return opener(url);
    }
    return QDesktopServices::openUrl(url);
}

// The handler is looked up first: the desktop would otherwise start whatever
// it is set to, this program included, or silently do nothing.
OpenOutcome OpenAs(const QString& path, const QString& mimeType) {
    const QString handler = DesktopHandlerFor(mimeType);
    if (handler.isEmpty()) {
        return OpenOutcome::NoProgram;
    }
    const QString ownName = QGuiApplication::desktopFileName();
    // Desktop ids end in ".desktop" and Qt's name for the program does not: a name of "norvane"
    // matches the handler "norvane.desktop".
    if (!ownName.isEmpty() && handler == ownName + QStringLiteral(".desktop")) {
        return OpenOutcome::WouldStartItself;
    }
    return OpenUrl(FolderUrl(path)) ? OpenOutcome::Opened : OpenOutcome::NoProgram;
}

}  // namespace

QString AbsoluteFolderPath(const QString& folder) {
    if (QDir::isAbsolutePath(folder)) {
        return folder;
    }
    QString current = QDir::currentPath();
    // Only the root folder already ends in '/': from "/" the name "a" gives "/a" rather than
    // "//a", and from "/srv" it gives "/srv/a".
    if (!current.endsWith(QLatin1Char('/'))) {
        current += QLatin1Char('/');
    }
    return current + folder;
}

QUrl FolderUrl(const QString& folder) {
    const QString absolute = AbsoluteFolderPath(folder);
    const QByteArray bytes = QByteArray::fromStdString(PathBytes(absolute));
    // A round trip shows whether the path's bytes are valid UTF-8: if decoding them gives the same
    // text, QUrl can take the text without losing anything.
    if (QString::fromUtf8(bytes) == absolute) {
        return QUrl::fromLocalFile(absolute);
    }
    // Bytes that are not UTF-8 travel percent-encoded, as file managers expect.
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"));
}

OpenOutcome OpenInFileManager(const QString& folder) {
    return OpenAs(folder, QStringLiteral("inode/directory"));
}

OpenOutcome OpenWithDesktop(const QString& file) {
    return OpenAs(file, QStringLiteral("text/plain"));
}

QString NotOpenedText(OpenOutcome outcome, const QString& path, bool isLog) {
    const QString absolute = AbsoluteFolderPath(path);
    switch (outcome) {
        case OpenOutcome::Opened:
            return {};
        case OpenOutcome::WouldStartItself:
            return QCoreApplication::translate("Norvane",
                                               "This desktop opens folders with Norvane itself, "
                                               "so the folder is not opened. It is here:\n%1")
                .arg(absolute);
        // Leaves the switch for the two messages below, which differ by what was to be opened.
        case OpenOutcome::NoProgram:
            break;
    }
    if (isLog) {
        return QCoreApplication::translate(
                   "Norvane",
                   "There is no program on this desktop to show the log. It is here:\n%1")
            .arg(absolute);
    }
    return QCoreApplication::translate(
               "Norvane",
               "There is no file manager on this desktop to open the folder. It is here:\n%1")
        .arg(absolute);
}

UrlOpener SetUrlOpener(UrlOpener opener) {
    return std::exchange(CurrentOpener(), std::move(opener));
}

}  // namespace norvane
