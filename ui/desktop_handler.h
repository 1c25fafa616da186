#pragma once

#include <QString>

namespace norvane {

// The desktop id (such as "org.gnome.Nautilus.desktop") of the program the
// desktop opens files of `mimeType` with, as the freedesktop.org lists say:
// the "Default Applications" of the mimeapps.list files first (the user's
// before the system's, a desktop's own list before the common one), then the
// "Added Associations", then the programs installed for the type
// (mimeinfo.cache, or the desktop files themselves where a folder has no
// cache). Empty when nothing on the desktop opens the type. Every file read is
// bounded in size and number.
QString DesktopHandlerFor(const QString& mimeType);

}  // namespace norvane
