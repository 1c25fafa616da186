#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace norvane {

// The folder as the file manager is asked to open it: a relative path is taken
// from the program's current folder; the text is otherwise kept as it is, its
// trailing '/' included.
QString AbsoluteFolderPath(const QString& folder);

// The folder's address for the file manager; a name that is not UTF-8 keeps
// its bytes.
QUrl FolderUrl(const QString& folder);

// Asks the desktop's file manager to show `folder`; the outcome is not looked
// at (nothing can be done about a desktop without a file manager).
void OpenInFileManager(const QString& folder);

// Asks the desktop to open the file `file` with the program it uses for its
// kind (the run log: a text viewer); the outcome is not looked at.
void OpenWithDesktop(const QString& file);

// Who opens: by default the desktop. Tests record the request instead; the
// previous opener is returned so it can be put back. Empty means the desktop.
using UrlOpener = std::function<void(const QUrl& url)>;
UrlOpener SetUrlOpener(UrlOpener opener);

}  // namespace norvane
