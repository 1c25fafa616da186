// The skin: found next to the executable first, then in the data folder; a
// missing or broken one leaves the standard look and shows nothing.

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include "app/skin_loader.h"
#include "tests/ui/qt_test_main.h"
#include "tests/ui/ui_test_support.h"
#include "ui/conflict_dialog.h"
#include "ui/main_dialog.h"
#include "ui/resource_ids.h"

namespace norvane::testing {
namespace {

// Loads skins with SkinLoader and checks the resulting application style sheet, the state of the
// dialogs and the pixels they draw. Sheet and palette belong to the whole application, so
// initTestCase records the look without a skin once, and cleanup puts sheet and palette back after
// every test. The loader tests write small sheets into temporary folders, while the readability
// and focus tests load the shipped skin under a light and a dark palette and measure contrast in
// grabbed images. DialogFacts is the yardstick for everything a skin must leave alone.
const QString kSkinName = QStringLiteral("skin.skin");
const std::string kValidSheet = "QDialog { background-color: #f4f6f9; }\n";

// What a person meets in a dialog, skinned or not.
QStringList DialogFacts() {
    // Built afresh on each call, so the facts show the skin in force at that moment. All values
    // become strings in a fixed order, so two calls can be compared as lists, and a mismatch names
    // the index that differs.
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
    // Recorded once without a skin and read by the later tests, which compare their own
    // DialogFacts() with it.
    QStringList m_unskinnedFacts;
    QPalette m_standardPalette;

    // Style and palette are set before the skin is loaded, so the sheet is applied with the
    // palette under test already in place. Fusion draws its controls from the palette, which makes
    // the light and dark cases differ.
    static void ShippedSkinWith(const QPalette& palette) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(palette);
        QVERIFY(SkinLoader(QStringList{ShippedSkinFolder()}).Load(kSkinName));
    }

    static void ExpectReadableTexts(QWidget& window) {
        int measured = 0;
        for (QWidget* control : window.findChildren<QWidget*>()) {
            // Hidden and disabled controls are not held to the limit. The named line edit is the
            // one Qt puts inside a spin box, a part of that control and not one of its own.
            if (!control->isVisible() || !control->isEnabled() ||
                control->objectName() == QStringLiteral("qt_spinbox_lineedit")) {
                continue;
            }
            const double contrast = RenderedTextContrast(control);
            if (contrast == 0) {
                continue;  // shows no text
            }
            ++measured;
            // property() gives an empty string where a control has no such property, so this names
            // buttons by their text and group boxes by their title in the failure message.
            const QString what = control->metaObject()->className() + QStringLiteral(" ") +
                                 control->objectName() + QStringLiteral(" ") +
                                 control->property("text").toString() +
                                 control->property("title").toString();
            // 4.5:1 is the contrast that the WCAG ask for in text of normal size.
            QVERIFY2(contrast >= 4.5,
                     qPrintable(QStringLiteral("%1: %2:1").arg(what).arg(contrast, 0, 'f', 2)));
        }
        // Guards against passing on nothing: if the loop had skipped every control, no contrast
        // would have been checked at all.
        QVERIFY(measured >= 5);
    }

    // The control and a few pixels around it, where a ring would be drawn.
    static QImage GrabAround(QWidget& window, QWidget* control) {
        // geometry() is relative to the parent, so this fits controls placed directly in the
        // window. Three pixels are added on each side: a control of 100 by 20 gives an image of
        // 106 by 26.
        const QRect around = control->geometry().adjusted(-3, -3, 3, 3);
        return window.grab(around).toImage().convertToFormat(QImage::Format_RGB32);
    }

private slots:
    // Qt Test runs this once before the other slots. The sheet is cleared first so that the facts
    // are those of the plain look.
    void initTestCase() {
        qApp->setStyleSheet(QString());
        m_standardPalette = QApplication::palette();
        m_unskinnedFacts = DialogFacts();
    }

    // Runs before each test and each data row. The pattern has to be set here and not in
    // initTestCase, because Qt Test forgets it when a test function ends.
    void init() {
        // Nothing the loader does may reach the person or the terminal.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("parse|skin|style")));
    }

    // Runs after a failed test too, so a skin or palette left by one test does not reach the next.
    void cleanup() {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(m_standardPalette);
    }

    void aMissingOrBrokenSkinLeavesTheStandardLook_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("missing") << false << QByteArray();
        QTest::newRow("unclosed rule") << true << QByteArray("QPushButton { color: red");
        QTest::newRow("stray braces") << true << QByteArray("}}}{{{");
        QTest::newRow("not a sheet") << true << QByteArray("garbage");
        // The length is given because the data contains zero bytes; without it QByteArray would
        // stop at the first one and the row would test a shorter file.
        QTest::newRow("binary") << true << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        // Well formed as a sheet apart from two bytes that cannot occur in UTF-8, so the encoding
        // is the only ground for refusing it.
        QTest::newRow("not UTF-8") << true << QByteArray("QDialog { color: \xff\xfe; }");
    }

    void aMissingOrBrokenSkinLeavesTheStandardLook() {
        QFETCH(bool, present);
        QFETCH(QByteArray, contents);
        TempDir folder;
        // In the missing row the folder exists but stays empty, so the loader searches a real
        // place and finds no file.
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

    // The loader leaves the standard look, not the one a skin set before it.
    void aBrokenSkinAfterAGoodOneFallsBackToTheStandardLook() {
        TempDir folder;
        WriteFile(folder / "skin.skin", "QPushButton { color: red");
        // Puts a valid sheet in force first. The broken one must then clear it, so an empty sheet
        // afterwards is the loader's doing and not just the starting state.
        QVERIFY(ApplyStyleSheet(QStringLiteral("QDialog { background-color: #102030; }")));
        SkinLoader loader(QStringList{ToQString(folder.path())});
        QVERIFY(!loader.Load(kSkinName));
        QCOMPARE(qApp->styleSheet(), QString());
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        // A point just inside the corner shows the bare background of the dialog, clear of its
        // controls.
        const QColor corner = dialog.grab().toImage().pixelColor(2, 2);
        QVERIFY2(corner != QColor(0x10, 0x20, 0x30), qPrintable(corner.name()));
        QCOMPARE(corner, dialog.palette().color(QPalette::Window));
    }

    void theExecutablesFolderComesFirst() {
        TempDir executableFolder;
        TempDir dataFolder;
        // Both sheets are valid and differ only in colour, so the colour found in the application
        // sheet tells which file was read.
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
        // cleanPath resolves the "..", so an executable in /opt/x/bin gives /opt/x/share/norvane.
        QCOMPARE(folders[1], QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                             QStringLiteral("/../share/norvane")));
        QCOMPARE(&SkinLoader::Instance(), &SkinLoader::Instance());
    }

    // Every text of the dialog and of the conflict question, as drawn, stands
    // out from what it is drawn on, with the desktop's light or dark palette.
    void textsAreReadableInLightAndDarkPalettes_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void textsAreReadableInLightAndDarkPalettes() {
        QFETCH(bool, dark);
        ShippedSkinWith(dark ? DarkPalette() : LightPalette());
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        // An empty input field would have no text of its own to measure, so it gets a path.
        qobject_cast<QLineEdit*>(dialog.Control(IDC_INPUT_FOLDER))
            ->setText(QStringLiteral("/home/user/Photos"));
        ExpectReadableTexts(dialog);

        ConflictQuestion question;
        question.incoming = {"/home/user/Photos/a.jpg", false, 2048, TimeStamp{1300000000, 0}};
        question.existing = {"/home/user/Photos/2011/a.jpg", false, 10, TimeStamp{1290000000, 0}};
        ConflictDialog conflict(question, &dialog);
        QVERIFY(ShowActive(conflict));
        ExpectReadableTexts(conflict);
    }

    // A desktop that turns dark while the program runs takes it along.
    void aSchemeChangedWhileOpenIsFollowed() {
        ShippedSkinWith(LightPalette());
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        // The dialog is already open and is not rebuilt. Handling the events lets the change reach
        // its controls before anything is measured.
        QApplication::setPalette(DarkPalette());
        QCoreApplication::processEvents();
        ExpectReadableTexts(dialog);
        const QColor corner = dialog.grab().toImage().pixelColor(2, 2);
        QCOMPARE(corner, DarkPalette().color(QPalette::Window));
    }

    // Whatever has the keyboard shows it with a ring that stands out (3:1,
    // as for any part of a control one has to see) from what was there.
    void theFocusIsVisibleInLightAndDarkPalettes_data() {
        textsAreReadableInLightAndDarkPalettes_data();
    }

    void theFocusIsVisibleInLightAndDarkPalettes() {
        QFETCH(bool, dark);
        ShippedSkinWith(dark ? DarkPalette() : LightPalette());
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        // Rings show once the keyboard has moved the focus, as Tab does.
        QTest::keyClick(dialog.Control(IDC_INPUT_FOLDER), Qt::Key_Tab);
        for (const int id :
             {IDC_INPUT_FOLDER, IDC_BROWSE, IDC_DEPTH, IDC_MULTIPLE_LEVEL, IDC_PADDED_NAMES,
              IDC_TIME_STAMP, IDC_SUBFOLDER, IDC_START, IDC_UNDO_LAST_RUN}) {
            QWidget* control = dialog.Control(id);
            // The focus has to rest on some other control for the first image. That is Start, or
            // Browse when Start itself is being measured.
            QWidget* elsewhere = dialog.Control(id == IDC_START ? IDC_BROWSE : IDC_START);
            elsewhere->setFocus(Qt::TabFocusReason);
            // The two images differ only in where the focus is, so a pixel with strong contrast
            // between them belongs to the focus mark.
            const QImage before = GrabAround(dialog, control);
            control->setFocus(Qt::TabFocusReason);
            QVERIFY(control->hasFocus());
            const QImage after = GrabAround(dialog, control);
            int ringPixels = 0;
            for (int y = 0; y < after.height(); ++y) {
                for (int x = 0; x < after.width(); ++x) {
                    if (ContrastRatio(after.pixelColor(x, y), before.pixelColor(x, y)) >= 3.0) {
                        ++ringPixels;
                    }
                }
            }
            // Asks for at least as many changed pixels as the control is wide: for a width of 80,
            // one full edge of a ring one pixel thick is enough, while a few stray pixels are not.
            QVERIFY2(
                ringPixels >= control->width(),
                qPrintable(
                    QStringLiteral("%1: %2 pixels").arg(control->objectName()).arg(ringPixels)));
        }
    }

    void theShippedSkinLoadsAndChangesOnlyTheLook() {
        SkinLoader loader(QStringList{ShippedSkinFolder()});
        QVERIFY(loader.Load(kSkinName));
        QVERIFY(!qApp->styleSheet().isEmpty());
        // Taken with the skin in force; title, choices, folder text and size must all equal the
        // facts recorded without it.
        QStringList skinnedFacts = DialogFacts();
        // The skin may not change the dialog's size: it keeps the desktop font.
        QCOMPARE(skinnedFacts, m_unskinnedFacts);
    }
};

}  // namespace norvane::testing

NORVANE_QTEST_MAIN(norvane::testing::SkinTest)
#include "skin_test.moc"
