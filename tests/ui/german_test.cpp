// The program in German, as the desktop's language chooses it: every window
// shows its texts whole (no widget narrower than its text needs) and inside
// its frame.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <algorithm>

#include "app/skin_loader.h"
#include "app/translations.h"
#include "engine/transfer/transfer.h"
#include "tests/ui/qt_test_main.h"
#include "tests/ui/ui_test_support.h"
#include "ui/about_dialog.h"
#include "ui/conflict_dialog.h"
#include "ui/error_dialog.h"
#include "ui/main_dialog.h"
#include "ui/preview_window.h"
#include "ui/progress_window.h"
#include "ui/resource_ids.h"

namespace norvane::testing {
namespace {

// What a text needs: a label's, a button's, a frame title's or a box's
// longest item's size hint, which Qt works out from the text and the style.
void ExpectWholeTexts(QWidget& window) {
    // findChildren goes down through all levels but leaves out the window itself. Children of a
    // window not yet shown are not visible and would all be skipped, so callers show the window
    // first. A failed check returns from this function alone; the calling test goes on.
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible()) {
            continue;
        }
        // Names the widget in a failure message. A widget without a text or title property gives
        // an empty string there, so the quotes hold whichever it has.
        const QString what = QStringLiteral("%1 %4 \"%2%3\"")
                                 .arg(QString::fromLatin1(widget->metaObject()->className()),
                                      widget->property("text").toString(),
                                      widget->property("title").toString(), widget->objectName());
        if (const auto* button = qobject_cast<QPushButton*>(widget)) {
            // A push button's hint has a minimum width of its own: its text
            // is what has to fit.
            QString text = button->text();
            // The ampersand marks the mnemonic and takes no room: "&Starten" is measured as
            // "Starten".
            text.remove(QLatin1Char('&'));
            QVERIFY2(button->fontMetrics().horizontalAdvance(text) < button->width(),
                     qPrintable(what));
            // Push buttons end here, before the size hint and the place in the parent are looked
            // at.
            continue;
        }
        // A label that wraps can go on to another line, so its hint is no least width, and a label
        // with a picture has no text to measure. Check boxes and radio buttons come in as
        // QAbstractButton; push buttons have already left the loop.
        const auto* label = qobject_cast<QLabel*>(widget);
        const bool measured =
            (label != nullptr && !label->wordWrap() && label->pixmap().isNull()) ||
            qobject_cast<QAbstractButton*>(widget) != nullptr ||
            qobject_cast<QComboBox*>(widget) != nullptr;
        if (measured) {
            QVERIFY2(widget->width() >= widget->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 < %3")
                                    .arg(what)
                                    .arg(widget->width())
                                    .arg(widget->sizeHint().width())));
        }
        // The title is measured by itself, against the full width of the frame.
        if (const auto* group = qobject_cast<QGroupBox*>(widget)) {
            const int titleWidth = group->fontMetrics().horizontalAdvance(group->title());
            QVERIFY2(titleWidth < group->width(), qPrintable(what));
        }
        // A child's geometry is in its parent's coordinates, which is why it is held against the
        // parent's rect. That does not hold for windows of their own, and the inner parts of line
        // edits and combo boxes are placed by Qt.
        if (widget->parentWidget() != nullptr && !widget->isWindow() &&
            qobject_cast<QLineEdit*>(widget->parentWidget()) == nullptr &&
            qobject_cast<QComboBox*>(widget->parentWidget()) == nullptr) {
            QVERIFY2(widget->parentWidget()->rect().contains(widget->geometry()), qPrintable(what));
        }
    }
}

}  // namespace

// Qt Test calls initTestCase once, before the other slots, so the German texts and the skin are in
// place when the first window is built. If it fails, the other tests are not run. Each test builds
// its own windows, which take their texts from that shared state.
class GermanTest : public QObject {
    Q_OBJECT

private slots:
    // German, with the shipped skin, as the program starts.
    void initTestCase() {
        QVERIFY(LoadTranslations(QLocale(QStringLiteral("de_DE"))));
        QVERIFY(SkinLoader(QStringList{ShippedSkinFolder()}).Load(QStringLiteral("skin.skin")));
    }

    void theDialogSpeaksGerman() {
        CNorvaneDlg dialog;
        // The text is compared with its ampersand, so a changed mnemonic fails here as well.
        QCOMPARE(qobject_cast<QAbstractButton*>(dialog.Control(IDC_START))->text(),
                 QStringLiteral("&Starten"));
        // Items count from 0: this is the third depth.
        QCOMPARE(qobject_cast<QComboBox*>(dialog.Control(IDC_DEPTH))->itemText(2),
                 QStringLiteral("Tag"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Norvane"));
    }

    // The German texts choose their own mnemonics: no two may share a key.
    void noTwoMnemonicsShareAKey() {
        CNorvaneDlg dialog;
        PreviewWindow preview(SortPlan{}, QStringLiteral("/home/user/Photos"), nullptr);
        for (const QWidget* window :
             {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&preview)}) {
            const QStringList mnemonics = Mnemonics(*window);
            QVERIFY(!mnemonics.isEmpty());
            // The set drops repeats, so the sizes differ exactly when a key occurs twice: S, A, S
            // would leave 2 of 3. The check for an empty list comes first because 0 equals 0 would
            // pass.
            const QStringList distinct(QSet<QString>(mnemonics.begin(), mnemonics.end()).values());
            QVERIFY2(distinct.size() == mnemonics.size(), qPrintable(mnemonics.join(u' ')));
        }
    }

    void theMainDialogShowsEveryTextWhole() {
        CNorvaneDlg dialog;
        // Has to come before the texts are measured, as only visible widgets are.
        QVERIFY(ShowActive(dialog));
        ExpectWholeTexts(dialog);
        // Frames still hold what they surround.
        const QList<QGroupBox*> frames = dialog.findChildren<QGroupBox*>();
        // One frame holding the control whole is enough. Both geometries are relative to their
        // parents, so the comparison means something only while control and frame share one.
        for (const int id : {IDC_INPUT_FOLDER, IDC_BROWSE, IDC_DEPTH, IDC_MULTIPLE_LEVEL,
                             IDC_SINGLE_LEVEL, IDC_TIME_STAMP, IDC_SUBFOLDER}) {
            const QRect place = dialog.Control(id)->geometry();
            QVERIFY2(std::any_of(frames.begin(), frames.end(),
                                 [&place](const QGroupBox* frame) {
                                     return frame->geometry().contains(place);
                                 }),
                     qPrintable(dialog.Control(id)->objectName()));
        }
    }

    void theRunsWindowsShowEveryTextWhole() {
        CAboutDlg about;
        QVERIFY(ShowActive(about));
        ExpectWholeTexts(about);
        about.hide();

        // Stays shown to the end of the test, as the parent of two dialogs. Those are declared
        // later and so destroyed first; the other way round, the parent would delete objects that
        // live on the stack.
        ProgressWindow progress(nullptr);
        progress.Show({RunPhase::Backup, 12, 345678, "/home/user/Photos/a.jpg"});
        QVERIFY(ShowActive(progress));
        ExpectWholeTexts(progress);

        ConflictQuestion question;
        question.phase = RunPhase::Backup;
        // The two files differ in all that is shown of them; their time stamps lie 10,000,000
        // seconds apart, about 116 days.
        question.incoming = {"/home/user/Photos/a.jpg", false, 2048, TimeStamp{1300000000, 0}};
        question.existing = {"/home/user/Photosbackup/a.jpg", false, 10, TimeStamp{1290000000, 0}};
        ConflictDialog conflict(question, &progress);
        QVERIFY(ShowActive(conflict));
        ExpectWholeTexts(conflict);
        QCOMPARE(conflict.applyToAllBox()->text(),
                 QStringLiteral("&Für alle Konflikte so verfahren"));
        conflict.hide();

        ErrorReport error;
        error.phase = RunPhase::Backup;
        // The destination lies below the item, in keeping with the cause given.
        error.item = "/home/user/Photos/";
        error.destination = "/home/user/Photos/backup";
        error.cause = make_error_code(TransferError::DestinationInsideSource);
        ErrorDialog errorDialog(error, &progress);
        QVERIFY(ShowActive(errorDialog));
        ExpectWholeTexts(errorDialog);
        // The label is found by its object name, so that name has to stay "cause".
        QCOMPARE(errorDialog.findChild<QLabel*>(QStringLiteral("cause"))->text(),
                 QStringLiteral("Der Zielordner ist ein Unterordner des Quellordners."));
        errorDialog.hide();

        // The same window again with its other texts; it was not hidden in between, so its widgets
        // still get measured.
        progress.ShowPlanning();
        progress.ShowLookedAt(123456);
        ExpectWholeTexts(progress);

        // One plain move, one with an error and one entry left alone, so that the preview has each
        // of these to show. The plan is moved into the window and is not used afterwards.
        SortPlan plan;
        plan.AddMove("a.jpg", "2011/3/14/a.jpg", false, true, {});
        plan.AddMove("b.jpg", "2011/3/14/b.jpg", false, false,
                     make_error_code(TransferError::NotAFolderOnPath));
        plan.AddLeftAlone("2010", LeftAloneReason::GroupFolder);
        PreviewWindow preview(std::move(plan), QStringLiteral("/home/user/Photos"), nullptr);
        QVERIFY(ShowActive(preview));
        ExpectWholeTexts(preview);
        QCOMPARE(preview.startButton()->text(), QStringLiteral("&Starten"));
    }
};

}  // namespace norvane::testing

NORVANE_QTEST_MAIN(norvane::testing::GermanTest)
#include "german_test.moc"
