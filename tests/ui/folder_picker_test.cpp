// The folder picker as a person uses it: Qt's real folder chooser, with HOME
// pointed at a temporary folder before anything of Qt reads it, so that a
// settings file written anywhere below it is seen.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "tests/support/private_state.h"
#include "tests/ui/ui_test_support.h"
#include "ui/folder_picker.h"

namespace norvane::testing {
namespace {

std::unique_ptr<TempDir> g_home;

// Picks `name` in the home folder the chooser opens at, by typing it into the
// chooser's name field, then Choose.
QString PickWithTheRealChooser(const QString& name) {
    auto watcher = WhenModalOpens<QFileDialog>([&name](QFileDialog* chooser) {
        auto* field = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (field != nullptr) {
            field->setText(name);
        }
        QMetaObject::invokeMethod(chooser, "accept");
    });
    const QString picked = BrowseForFolder(QStringLiteral("Please select source path"));
    if (!watcher->fired()) {
        return QStringLiteral("(no chooser came up)");
    }
    return picked;
}

}  // namespace

class FolderPickerTest : public QObject {
    Q_OBJECT

private slots:
    void pickingWritesNoSettingsFile() {
        MakeFolders(*g_home / "Photos");
        const std::vector<std::string> before = ListTree(g_home->path());
        for (int time = 0; time < 2; ++time) {
            QCOMPARE(PickWithTheRealChooser(QStringLiteral("Photos")),
                     ToQString(*g_home / "Photos"));
        }
        QCoreApplication::processEvents();
        QCOMPARE(ListTree(g_home->path()), before);
    }
};

}  // namespace norvane::testing

int main(int argc, char** argv) {
    const norvane::testing::PrivateStateFolders privateState;
    // Before QApplication: Qt reads where settings go once.
    norvane::testing::g_home = std::make_unique<norvane::testing::TempDir>();
    ::setenv("HOME", norvane::testing::g_home->path().c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    QApplication app(argc, argv);
    norvane::testing::FolderPickerTest test;
    const int result = QTest::qExec(&test, argc, argv);
    norvane::testing::g_home.reset();
    return result;
}

#include "folder_picker_test.moc"
