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

// What came of asking the desktop to open something.
enum class OpenOutcome {
    Opened,
    // Nothing on the desktop opens that kind of thing, or the opener failed.
    NoProgram,
    // The desktop would start this very program (it is set to open folders):
    // a second Norvane instead of the file manager, so it is not asked.
    WouldStartItself,
};

// Asks the desktop's file manager to show `folder`, unless the desktop has no
// program for folders or its program for them is this one.
OpenOutcome OpenInFileManager(const QString& folder);

// Asks the desktop to open the text file `file` (the run log) with its
// program for text, unless it has none.
OpenOutcome OpenWithDesktop(const QString& file);

// What to tell the person when `outcome` is not Opened: why nothing opened and
// where `path` (a folder, or the log when `isLog`) is. Empty when it opened.
QString NotOpenedText(OpenOutcome outcome, const QString& path, bool isLog);

// Who opens: by default the desktop. Tests record the request instead; the
// previous opener is returned so it can be put back. Empty means the desktop.
// True when the request was handed on.
using UrlOpener = std::function<bool(const QUrl& url)>;
UrlOpener SetUrlOpener(UrlOpener opener);

}  // namespace norvane
