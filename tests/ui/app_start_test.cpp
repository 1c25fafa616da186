// Start-up: the application object, its name and version, and the modal run
// of the main dialog that ends start-up when the dialog closes.

#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <algorithm>

#include "app/norvane_app.h"
#include "tests/ui/ui_test_support.h"
#include "ui/main_dialog.h"
#include "ui/resource_ids.h"

namespace norvane::testing {

class AppStartTest : public QObject {
    Q_OBJECT

private slots:
    void theApplicationIsNamedAfterItsExecutable() {
        QCOMPARE(QCoreApplication::applicationName(),
                 QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.0.0.1"));
        QVERIFY(!QApplication::windowIcon().isNull());
    }

    // The skin is looked for, the dialog comes up with nothing said, and
    // closing it ends start-up.
    void startUpRunsTheDialogUntilItCloses_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("focusedId");
        QTest::newRow("escape") << int(Qt::Key_Escape) << IDC_INPUT_FOLDER;
        // Enter in the folder box would start a run.
        QTest::newRow("enter") << int(Qt::Key_Return) << IDC_DEPTH;
    }

    void startUpRunsTheDialogUntilItCloses() {
        QFETCH(int, key);
        QFETCH(int, focusedId);
        StandIns standIns;
        QString title;
        QString path;
        auto watcher = WhenModalOpens<CNorvaneDlg>([&](CNorvaneDlg* dialog) {
            title = dialog->windowTitle();
            path = qobject_cast<QLineEdit*>(dialog->Control(IDC_INPUT_FOLDER))->text();
            dialog->Control(focusedId)->setFocus();
            QTest::keyClick(dialog->Control(focusedId), Qt::Key(key));
        });
        auto* app = dynamic_cast<CNorvaneApp*>(qApp);
        QVERIFY(app != nullptr);
        QCOMPARE(app->InitInstance(), 0);
        QVERIFY(watcher->fired());
        QCOMPARE(title, QStringLiteral("Norvane"));
        QCOMPARE(path, QString());
        QVERIFY(standIns.boxes().empty());
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(),
                             QApplication::topLevelWidgets().end(),
                             [](const QWidget* widget) { return widget->isVisible(); }));
    }
};

}  // namespace norvane::testing

int main(int argc, char** argv) {
    norvane::CNorvaneApp app(argc, argv);
    norvane::testing::AppStartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "app_start_test.moc"
