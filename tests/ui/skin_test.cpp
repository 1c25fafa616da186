// The skin: found next to the executable first, then in the data folder; a
// missing or broken one leaves the standard look and shows nothing.

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include "app/skin_loader.h"
#include "tests/ui/ui_test_support.h"
#include "ui/main_dialog.h"
#include "ui/resource_ids.h"

namespace norvane::testing {
namespace {

const QString kSkinName = QStringLiteral("skin.skin");
const std::string kValidSheet = "QDialog { background-color: #f4f6f9; }\n";

// What a person meets in a dialog, skinned or not.
QStringList DialogFacts() {
    CNorvaneDlg dialog;
    QStringList facts{dialog.windowTitle()};
    for (const int id : {IDC_TIME_STAMP, IDC_SUBFOLDER, IDC_DEPTH}) {
        const auto* box = qobject_cast<QComboBox*>(dialog.Control(id));
        facts << QString::number(box->currentIndex()) << box->currentText();
    }
    facts << qobject_cast<QLineEdit*>(dialog.Control(IDC_INPUT_FOLDER))->text();
    facts << QString::number(
        qobject_cast<QRadioButton*>(dialog.Control(IDC_MULTIPLE_LEVEL))->isChecked());
    facts << QString::number(dialog.width()) << QString::number(dialog.height());
    return facts;
}

}  // namespace

class SkinTest : public QObject {
    Q_OBJECT

private:
    QStringList m_unskinnedFacts;

private slots:
    void initTestCase() {
        qApp->setStyleSheet(QString());
        m_unskinnedFacts = DialogFacts();
    }

    void init() {
        // Nothing the loader does may reach the person or the terminal.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("parse|skin|style")));
    }

    void cleanup() { qApp->setStyleSheet(QString()); }

    void aMissingOrBrokenSkinLeavesTheStandardLook_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("missing") << false << QByteArray();
        QTest::newRow("unclosed rule") << true << QByteArray("QPushButton { color: red");
        QTest::newRow("stray braces") << true << QByteArray("}}}{{{");
        QTest::newRow("not a sheet") << true << QByteArray("garbage");
        QTest::newRow("binary") << true << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        QTest::newRow("not UTF-8") << true << QByteArray("QDialog { color: \xff\xfe; }");
    }

    void aMissingOrBrokenSkinLeavesTheStandardLook() {
        QFETCH(bool, present);
        QFETCH(QByteArray, contents);
        TempDir folder;
        if (present) {
            WriteFile(folder / "skin.skin", contents.toStdString());
        }
        StandIns standIns;
        SkinLoader loader(QStringList{ToQString(folder.path())});
        QVERIFY(!loader.Load(kSkinName));
        QCOMPARE(qApp->styleSheet(), QString());
        QVERIFY(standIns.boxes().empty());
        QCOMPARE(DialogFacts(), m_unskinnedFacts);
    }

    void aBrokenSkinReplacesNoEarlierLook() {
        TempDir folder;
        WriteFile(folder / "skin.skin", "QPushButton { color: red");
        QVERIFY(ApplyStyleSheet(QString::fromStdString(kValidSheet)));
        SkinLoader loader(QStringList{ToQString(folder.path())});
        QVERIFY(!loader.Load(kSkinName));
        QCOMPARE(qApp->styleSheet(), QString());
    }

    void theExecutablesFolderComesFirst() {
        TempDir executableFolder;
        TempDir dataFolder;
        WriteFile(executableFolder / "skin.skin", "QDialog { color: #010203; }");
        WriteFile(dataFolder / "skin.skin", "QDialog { color: #040506; }");
        SkinLoader loader(
            QStringList{ToQString(executableFolder.path()), ToQString(dataFolder.path())});
        QVERIFY(loader.Load(kSkinName));
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("#010203")));
    }

    void theDataFolderServesWhenTheExecutablesFolderHasNone() {
        TempDir executableFolder;
        TempDir dataFolder;
        WriteFile(dataFolder / "skin.skin", "QDialog { color: #040506; }");
        SkinLoader loader(
            QStringList{ToQString(executableFolder.path()), ToQString(dataFolder.path())});
        QVERIFY(loader.Load(kSkinName));
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("#040506")));
    }

    void theProcessLoaderLooksBesideTheExecutableThenInTheDataFolder() {
        const QStringList folders = SkinLoader::Instance().searchFolders();
        QCOMPARE(folders.size(), 2);
        QCOMPARE(folders[0], QCoreApplication::applicationDirPath());
        QCOMPARE(folders[1], QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                             QStringLiteral("/../share/norvane")));
        QCOMPARE(&SkinLoader::Instance(), &SkinLoader::Instance());
    }

    void theShippedSkinLoadsAndChangesOnlyTheLook() {
        const QString source = qEnvironmentVariable("NORVANE_SOURCE_DIR");
        QVERIFY2(!source.isEmpty(), "NORVANE_SOURCE_DIR names the source tree");
        SkinLoader loader(QStringList{source + QStringLiteral("/res")});
        QVERIFY(loader.Load(kSkinName));
        QVERIFY(!qApp->styleSheet().isEmpty());
        QStringList skinnedFacts = DialogFacts();
        // The skin may not change the dialog's size: it keeps the desktop font.
        QCOMPARE(skinnedFacts, m_unskinnedFacts);
    }
};

}  // namespace norvane::testing

QTEST_MAIN(norvane::testing::SkinTest)
#include "skin_test.moc"
