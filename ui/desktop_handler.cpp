/*
 * Finds the desktop id of the application that handles a MIME type by reading the freedesktop
 * configuration files directly. DesktopHandlerFor asks the mimeapps.list files for a default, then
 * for an added association, and last the installed applications. IdsIn parses all the file kinds
 * involved, since they share the same group and key syntax. A missing or unreadable file counts as
 * an empty one, and an empty result means no handler was found.
 */
#include "ui/desktop_handler.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace norvane {
namespace {

// Lists and desktop files are small; anything larger is not one of them.
constexpr qint64 kMaxListBytes = 1 << 20;
constexpr int kMaxDesktopFiles = 4000;

// Relative entries are dropped: "/opt/share:data:/usr/share" gives /opt/share and /usr/share. The
// fallback is used only when no absolute folder is left.
QStringList FoldersFrom(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    QStringList folders;
    for (const QString& folder : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder)) {
            folders.push_back(folder);
        }
    }
    if (folders.isEmpty() && !fallback.isEmpty()) {
        folders.push_back(fallback);
    }
    return folders;
}

// An unset or empty variable is not an absolute path either, so it also leads to the folder below
// home.
QString HomeFolderFrom(const char* variable, const QString& belowHome) {
    const QString value = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(value)) {
        return value;
    }
    return QDir::homePath() + QLatin1Char('/') + belowHome;
}

QStringList SystemFoldersFrom(const char* variable, const QStringList& fallback) {
    const QStringList folders = FoldersFrom(variable, {});
    return folders.isEmpty() ? fallback : folders;
}

// Where the mimeapps.list files are, most important first.
QStringList MimeappsLists() {
    QStringList desktops;
    for (const QString& desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        desktops.push_back(desktop.toLower());
    }
    QStringList folders;
    folders.push_back(HomeFolderFrom("XDG_CONFIG_HOME", QStringLiteral(".config")));
    folders += SystemFoldersFrom("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
    folders.push_back(HomeFolderFrom("XDG_DATA_HOME", QStringLiteral(".local/share")) +
                      QStringLiteral("/applications"));
    for (const QString& data : SystemFoldersFrom(
             "XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")})) {
        folders.push_back(data + QStringLiteral("/applications"));
    }
    QStringList lists;
    for (const QString& folder : folders) {
        // The desktop's own lists come before the general one of the same folder. With
        // "ubuntu:GNOME" each folder gives ubuntu-mimeapps.list, gnome-mimeapps.list and
        // mimeapps.list, whether or not they exist.
        for (const QString& desktop : desktops) {
            lists.push_back(folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list"));
        }
        lists.push_back(folder + QStringLiteral("/mimeapps.list"));
    }
    return lists;
}

// The folders that hold desktop files, most important first.
QStringList ApplicationFolders() {
    QStringList folders{HomeFolderFrom("XDG_DATA_HOME", QStringLiteral(".local/share")) +
                        QStringLiteral("/applications")};
    for (const QString& data : SystemFoldersFrom(
             "XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")})) {
        folders.push_back(data + QStringLiteral("/applications"));
    }
    return folders;
}

// At most 1048576 bytes are read, and the rest of a longer file is ignored. Folders and missing
// files give an empty array.
QByteArray ReadBounded(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.read(kMaxListBytes);
}

// The desktop ids given for `mimeType` in the group `group` of an ini-style
// text ("[group]" lines, "key=id;id;" lines).
QStringList IdsIn(const QByteArray& text, const QByteArray& group, const QByteArray& mimeType) {
    QStringList ids;
    bool inGroup = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            // Any other header ends the group, so keys under "[Desktop Action ...]" are not taken
            // for those of "[Desktop Entry]".
            inGroup = line == '[' + group + ']';
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inGroup || equals < 0 || line.left(equals).trimmed() != mimeType) {
            continue;
        }
        // "image/png=a.desktop;b.desktop;" gives two ids; the empty piece after the last semicolon
        // is dropped.
        for (const QByteArray& id : line.mid(equals + 1).split(';')) {
            if (!id.trimmed().isEmpty()) {
                ids.push_back(QString::fromUtf8(id.trimmed()));
            }
        }
    }
    return ids;
}

// The first list with an id for the type decides, and later ones are not read.
QString FirstIdIn(const QStringList& lists, const QByteArray& group, const QByteArray& mimeType) {
    for (const QString& list : lists) {
        const QStringList ids = IdsIn(ReadBounded(list), group, mimeType);
        if (!ids.isEmpty()) {
            return ids.front();
        }
    }
    return {};
}

// A desktop file of `folder` that names `mimeType` in its MimeType key.
QString DesktopFileFor(const QString& folder, const QByteArray& mimeType) {
    // Sorting by name makes the choice repeatable when several applications name the type. The
    // name returned has no folder, the same form as the ids in the lists.
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    int looked = 0;
    for (const QString& name : names) {
        if (++looked > kMaxDesktopFiles) {
            break;
        }
        // MimeType is written as a semicolon list too, so here IdsIn returns MIME types, not
        // desktop ids.
        const QStringList types =
            IdsIn(ReadBounded(folder + QLatin1Char('/') + name), "Desktop Entry", "MimeType");
        if (types.contains(QString::fromUtf8(mimeType))) {
            return name;
        }
    }
    return {};
}

QString InstalledHandlerFor(const QByteArray& mimeType) {
    for (const QString& folder : ApplicationFolders()) {
        const QString cache = folder + QStringLiteral("/mimeinfo.cache");
        if (QFileInfo(cache).isFile()) {
            const QStringList ids = IdsIn(ReadBounded(cache), "MIME Cache", mimeType);
            if (!ids.isEmpty()) {
                return ids.front();
            }
            // Where a cache exists it speaks for its folder: if it lacks the type, the desktop
            // files there are not opened one by one.
            continue;
        }
        const QString found = DesktopFileFor(folder, mimeType);
        if (!found.isEmpty()) {
            return found;
        }
    }
    return {};
}

}  // namespace

QString DesktopHandlerFor(const QString& mimeType) {
    const QByteArray type = mimeType.toUtf8();
    const QStringList lists = MimeappsLists();
    // Each group is looked for in all the lists before the next is tried, so a default in the
    // least important list still wins over an added association in the most important one.
    QString handler = FirstIdIn(lists, "Default Applications", type);
    if (handler.isEmpty()) {
        handler = FirstIdIn(lists, "Added Associations", type);
    }
    if (handler.isEmpty()) {
        handler = InstalledHandlerFor(type);
    }
    return handler;
}

}  // namespace norvane
