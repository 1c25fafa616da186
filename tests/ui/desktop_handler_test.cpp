// Which program the desktop opens a kind of file with, from real
// freedesktop.org lists and desktop files in a private set of folders.

#include <QStringList>
#include <QTest>

#include "tests/support/scoped_environment.h"
#include "tests/support/temp_tree.h"
#include "tests/ui/qt_test_main.h"
#include "ui/desktop_handler.h"

namespace norvane::testing {

// Checks which desktop file is named as the handler of folders, from lists written for the
// purpose. Each row of the data method gives a value for the current desktop, a set of files and
// the handler expected; the test method runs once per row. It builds the files below a temporary
// folder, points the XDG variables there and then asks for the handler of inode/directory. The
// variables have to be set and the files written before that one call, since the answer is
// compared straight away.
class DesktopHandlerTest : public QObject {
    Q_OBJECT

private slots:
    void theDesktopsListsNameTheHandler_data() {
        // Files as path (below the private folder), then contents.
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("handler");
        // An empty handler stands for no answer; QCOMPARE takes a null and an empty QString as
        // equal.
        QTest::newRow("nothing at all") << QString() << QStringList{} << QString();
        // Both files set a default for folders, so only the order of the two places decides. The
        // semicolon that ends the entry is not part of the name expected.
        QTest::newRow("the user's default before the system's")
            << QString()
            << QStringList{"config/mimeapps.list",
                           "[Default Applications]\ninode/directory=mine.desktop;\n",
                           "config-dirs/mimeapps.list",
                           "[Default Applications]\ninode/directory=system.desktop;\n"}
            << QStringLiteral("mine.desktop");
        // XDG_CURRENT_DESKTOP is a list split at colons. No list is written for X-Cinnamon, so the
        // answer has to come from the second name, KDE, whose file name has it in lower case.
        QTest::newRow("the desktop's own list before the common one")
            << QStringLiteral("X-Cinnamon:KDE")
            << QStringList{"config/mimeapps.list",
                           "[Default Applications]\ninode/directory=common.desktop\n",
                           "config/kde-mimeapps.list",
                           "[Default Applications]\ninode/directory=org.kde.dolphin.desktop;\n"}
            << QStringLiteral("org.kde.dolphin.desktop");
        // The type asked for does occur in the file, but only under the removed associations,
        // which must not count as a handler.
        QTest::newRow("another type's default is no handler")
            << QString()
            << QStringList{"config/mimeapps.list",
                           "[Default Applications]\ntext/plain=editor.desktop;\n"
                           "[Removed Associations]\ninode/directory=gone.desktop;\n"}
            << QString();
        // Two programs are listed and the first is expected.
        QTest::newRow("an added association when there is no default")
            << QString()
            << QStringList{"data/applications/mimeapps.list",
                           "[Added Associations]\ninode/directory=added.desktop;other.desktop;\n"}
            << QStringLiteral("added.desktop");
        // The cache names two programs for folders; the first one wins here too.
        QTest::newRow("a program installed for the type")
            << QString()
            << QStringList{"data-dirs/applications/mimeinfo.cache",
                           "[MIME Cache]\ntext/plain=editor.desktop;\n"
                           "inode/directory=nemo.desktop;norvane.desktop;\n"}
            << QStringLiteral("nemo.desktop");
        // With no mimeinfo.cache, the MimeType lines are all there is to go by. Folders come
        // second in files.desktop, after text/plain, so matching just the first type of a line
        // would miss it.
        QTest::newRow("a desktop file where the folder has no cache")
            << QString()
            << QStringList{"data-dirs/applications/editor.desktop",
                           "[Desktop Entry]\nType=Application\nMimeType=text/plain;\n",
                           "data-dirs/applications/files.desktop",
                           "[Desktop "
                           "Entry]\nType=Application\nMimeType=text/plain;inode/directory;\n"}
            << QStringLiteral("files.desktop");
        // Writing "inner" below it turns mimeapps.list into a folder.
        QTest::newRow("a folder named like a list is not read")
            << QString() << QStringList{"config/mimeapps.list/inner", "inode/directory=x.desktop\n"}
            << QString();
    }

    void theDesktopsListsNameTheHandler() {
        QFETCH(QString, desktop);
        QFETCH(QStringList, files);
        QFETCH(QString, handler);
        TempDir root;
        MakeFolders(root / "config");
        // All five variables are set in each row, so that the lists of the desktop running the
        // test do not decide the result. These objects are declared after root and so are
        // destroyed before it.
        const ScopedEnvironmentValue configHome("XDG_CONFIG_HOME", root / "config");
        const ScopedEnvironmentValue configDirs("XDG_CONFIG_DIRS", root / "config-dirs");
        const ScopedEnvironmentValue dataHome("XDG_DATA_HOME", root / "data");
        const ScopedEnvironmentValue dataDirs("XDG_DATA_DIRS", root / "data-dirs");
        const ScopedEnvironmentValue currentDesktop("XDG_CURRENT_DESKTOP", desktop.toStdString());
        // Steps over pairs: four entries give index 0 and 2, an empty list gives no step. Paths
        // and contents must therefore alternate in each row.
        for (qsizetype index = 0; index + 1 < files.size(); index += 2) {
            WriteFile(root / files[index].toStdString(), files[index + 1].toStdString());
        }

        QCOMPARE(DesktopHandlerFor(QStringLiteral("inode/directory")), handler);
    }
};

}  // namespace norvane::testing

NORVANE_QTEST_MAIN(norvane::testing::DesktopHandlerTest)
#include "desktop_handler_test.moc"
