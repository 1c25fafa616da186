#pragma once

#include <QString>
#include <functional>

namespace norvane {

inline constexpr const char* kBrowseTitle =
    QT_TRANSLATE_NOOP("Norvane", "Please select source path");

// Lets the person choose a folder of the file system, starting at the home
// folder with nothing preselected. Returns its full path (no trailing '/'
// except for "/" itself), or the empty string when the person gives up.
QString BrowseForFolder(const QString& title);

// Who chooses: by default a person, in Qt's folder chooser. Tests put
// themselves in the person's place; the previous chooser is returned so it can
// be put back. An empty chooser means the person again.
using FolderChooser = std::function<QString(const QString& title)>;
FolderChooser SetFolderChooser(FolderChooser chooser);

}  // namespace norvane
