// The main dialog as a person meets it: defaults, texts, keyboard, layout and
// the About box.

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "tests/ui/qt_test_main.h"
#include "tests/ui/ui_test_support.h"
#include "ui/about_dialog.h"
#include "ui/app_icon.h"
#include "ui/dialog_units.h"
#include "ui/labelled_frame.h"
#include "ui/main_dialog.h"
#include "ui/path_text.h"
#include "ui/resource_ids.h"

namespace norvane::testing {

// Each test builds its own dialog and drives it with real key, mouse and drop events, so the tests
// share no state and can run in any order. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once for each row. StandIns takes the place of message
// boxes and the folder picker where a test could open them; it has to exist before the dialog is
// used.
class MainDialogTest : public QObject {
    Q_OBJECT

private:
    template <typename Control>
    static Control* ControlOf(const CNorvaneDlg& dialog, int id) {
        // QVERIFY can't be used here, because it returns without a value. qFatal ends the whole
        // test program instead, so callers may use the result without checking for null.
        auto* control = qobject_cast<Control*>(dialog.Control(id));
        if (control == nullptr) {
            qFatal("control %d is missing or of another kind", id);
        }
        return control;
    }

    static QStringList Items(const QComboBox* box) {
        QStringList items;
        for (int index = 0; index < box->count(); ++index) {
            items << box->itemText(index);
        }
        return items;
    }

    // Opens "More options" as a person would, with its toggle.
    static void OpenMoreOptions(const CNorvaneDlg& dialog) {
        auto* toggle = ControlOf<QToolButton>(dialog, IDC_MORE_OPTIONS);
        // The toggle closes an open section, so clicking it again would undo what the caller
        // wants.
        if (!toggle->isChecked()) {
            QTest::mouseClick(toggle, Qt::LeftButton);
        }
    }

    // A control's place in the dialog, wherever it is nested.
    static QRect PlaceInDialog(const CNorvaneDlg& dialog, const QWidget* control) {
        // geometry() is relative to the direct parent. Mapping the top left corner to the dialog
        // makes controls from different frames comparable.
        return QRect(control->mapTo(&dialog, QPoint(0, 0)), control->size());
    }

    // Whether the About box came up, modal, for the command `id`: the watcher
    // closes a box that opens while the command runs or from the events it
    // left to run, so a box opened late is still counted against its id.
    static bool AboutOpensFor(CNorvaneDlg& dialog, int id) {
        // Stays false unless the watcher runs, and the box has to be modal when it does.
        bool modal = false;
        // The variable keeps the watcher alive through the command and the wait below. Rejecting
        // the box also ends its event loop, without which a modal OnSysCommand would not return.
        auto watcher = WhenModalOpens<CAboutDlg>([&modal](CAboutDlg* about) {
            modal = about->isModal();
            about->reject();
        });
        dialog.OnSysCommand(id);
        // Lets events queued by the command run, so that a box opened late belongs to this id and
        // not to the next one tried.
        QTest::qWait(50);
        return watcher->fired() && modal;
    }

private slots:
    void opensWithTheDefaults() {
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Norvane"));
        QCOMPARE(ControlOf<QComboBox>(dialog, IDC_TIME_STAMP)->currentIndex(), 0);
        QCOMPARE(ControlOf<QComboBox>(dialog, IDC_SUBFOLDER)->currentIndex(), 0);
        QCOMPARE(ControlOf<QComboBox>(dialog, IDC_DEPTH)->currentIndex(), 0);
        QVERIFY(ControlOf<QRadioButton>(dialog, IDC_MULTIPLE_LEVEL)->isChecked());
        QVERIFY(!ControlOf<QRadioButton>(dialog, IDC_SINGLE_LEVEL)->isChecked());
        // The members already agree with the controls here, before any DoDataExchange.
        QCOMPARE(dialog.layoutChoice(), 0);
        QCOMPARE(ControlOf<QLineEdit>(dialog, IDC_INPUT_FOLDER)->text(), QString());
        QCOMPARE(dialog.inputFolder(), QString());
        // Typing can start at once, without a click or a Tab first.
        QCOMPARE(QApplication::focusWidget(), dialog.Control(IDC_INPUT_FOLDER));
        QVERIFY(!dialog.windowIcon().isNull());
    }

    void listsKeepTheirOrderAndExactTexts_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("items");
        // The blank at the end of "Last Modified " belongs to the text and is compared with it.
        QTest::newRow("time stamp")
            << IDC_TIME_STAMP
            << QStringList{"Last Modified ", "Created", "Last Accessed", "Date Taken"};
        QTest::newRow("subfolder")
            << IDC_SUBFOLDER << QStringList{"Move", "Don't Move", "Recursive"};
        QTest::newRow("depth") << IDC_DEPTH
                               << QStringList{"Year", "Month", "Day", "Hour", "Minute", "Second"};
    }

    void listsKeepTheirOrderAndExactTexts() {
        QFETCH(int, id);
        QFETCH(QStringList, items);
        CNorvaneDlg dialog;
        auto* box = ControlOf<QComboBox>(dialog, id);
        // Compares the number of items along with their texts and order.
        QCOMPARE(Items(box), items);
        QVERIFY(!box->isEditable());
        // Choosing the second text gives index 1, whatever its alphabetical place.
        box->setCurrentText(items[1]);
        // In alphabetical order "Month" would stand at index 3, after Day, Hour and Minute; here
        // it has to be at 1, after Year.
        QCOMPARE(box->currentIndex(), 1);
    }

    // The settings are read from the item chosen, not from where it stands.
    void eachListItemCarriesItsSetting_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QList<int>>("values");
        QTest::newRow("time stamp")
            << IDC_TIME_STAMP
            << QList<int>{int(TimeStampKind::LastModified), int(TimeStampKind::Created),
                          int(TimeStampKind::LastAccessed), int(TimeStampKind::DateTaken)};
        QTest::newRow("subfolder")
            << IDC_SUBFOLDER
            << QList<int>{int(SubfolderMode::Move), int(SubfolderMode::DontMove),
                          int(SubfolderMode::Recursive)};
        QTest::newRow("depth") << IDC_DEPTH
                               << QList<int>{int(FolderDepth::Year),   int(FolderDepth::Month),
                                             int(FolderDepth::Day),    int(FolderDepth::Hour),
                                             int(FolderDepth::Minute), int(FolderDepth::Second)};
    }

    void eachListItemCarriesItsSetting() {
        QFETCH(int, id);
        QFETCH(QList<int>, values);
        CNorvaneDlg dialog;
        auto* box = ControlOf<QComboBox>(dialog, id);
        QList<int> carried;
        for (int index = 0; index < box->count(); ++index) {
            // toInt() gives 0 for an item without data, which could pass for a real setting of
            // value 0, so the presence of the data is checked first.
            QVERIFY(box->itemData(index).isValid());
            carried << box->itemData(index).toInt();
        }
        QCOMPARE(carried, values);
    }

    // The ampersand in a text marks the letter that works with Alt, and the repeated blanks before
    // the bracket count too. A changed mnemonic fails here as well as in the keyboard tests.
    void controlsCarryTheirExactTexts() {
        CNorvaneDlg dialog;
        QCOMPARE(ControlOf<QRadioButton>(dialog, IDC_MULTIPLE_LEVEL)->text(),
                 QStringLiteral("&Multiple Level Folder (Year/Month/Day etc...)"));
        QCOMPARE(ControlOf<QRadioButton>(dialog, IDC_SINGLE_LEVEL)->text(),
                 QStringLiteral("Single &Level Folder   (YearMonthDay etc...)"));
        QCOMPARE(ControlOf<QCheckBox>(dialog, IDC_PADDED_NAMES)->text(),
                 QStringLiteral("&Zero-padded numbers (2011/03/14)"));
        QVERIFY(!ControlOf<QCheckBox>(dialog, IDC_PADDED_NAMES)->isChecked());
        // The one check box of these two that starts checked: a backup is made unless the person
        // says no.
        QVERIFY(ControlOf<QCheckBox>(dialog, IDC_BACKUP_FIRST)->isChecked());
        QCOMPARE(ControlOf<QPushButton>(dialog, IDC_BROWSE)->text(), QStringLiteral("..."));
        QCOMPARE(ControlOf<QPushButton>(dialog, IDC_START)->text(), QStringLiteral("&Start"));
        QCOMPARE(ControlOf<QPushButton>(dialog, IDC_UNDO_LAST_RUN)->text(),
                 QStringLiteral("Undo Last &Run..."));
        QCOMPARE(ControlOf<QPushButton>(dialog, IDC_PREVIEW)->text(),
                 QStringLiteral("&Preview..."));

        QStringList groupTitles;
        for (const QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
            groupTitles << group->title();
        }
        // Sorted, so the order in which the frames are created doesn't matter. The empty title is
        // that of a frame without a heading, and it comes first.
        groupTitles.sort();
        QCOMPARE(groupTitles, (QStringList{"", "Date taken from, in this order",
                                           "Folder Creation Mode:", "Input &Folder", "Settings"}));
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            // The last-run line is empty until a folder's last run is known;
            // the example follows the folder and the choices.
            if (label != dialog.Control(IDC_LAST_RUN) &&
                label != dialog.Control(IDC_FOLDER_EXAMPLE)) {
                labels << label->text();
            }
        }
        labels.sort();
        // QStringList sorts by character code, in which the ampersand comes before the letters.
        // That is why "&Down to:" leads the list and "S&ubFolder:" stands before "Sort &into:"; a
        // new label has to be entered at the place this order gives it.
        QCOMPARE(labels,
                 (QStringList{"&Down to:", "&Extra sources:", "Clock s&hift:", "D&ay starts at:",
                              "Folder &names:", "Group by &time:", "Ne&w file names:",
                              "S&ubFolder:", "Sort &into:"}));
        QCOMPARE(ControlOf<QToolButton>(dialog, IDC_MORE_OPTIONS)->text(),
                 QStringLiteral("More &options"));
        QCOMPARE(ControlOf<QLineEdit>(dialog, IDC_CLOCK_SHIFT)->text(), QString());
        // The day starts at midnight unless told otherwise.
        QCOMPARE(ControlOf<QLineEdit>(dialog, IDC_DAY_START)->text(), QStringLiteral("00:00"));
    }

    // Every label leads to its control, every control tells assistive
    // technology what it is and what it does, and no two mnemonics collide.
    void labelsHaveBuddiesAndControlsHaveNames() {
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            // The last-run line labels nothing: it is a link of its own; the
            // example only shows what the folder names come to.
            if (label == dialog.Control(IDC_LAST_RUN) ||
                label == dialog.Control(IDC_FOLDER_EXAMPLE)) {
                continue;
            }
            // The key marked in a label moves the focus to its buddy, so a label needs both the
            // buddy and the ampersand for its mnemonic to work.
            QVERIFY2(label->buddy() != nullptr, qPrintable(label->text()));
            QVERIFY2(label->text().contains(QLatin1Char('&')), qPrintable(label->text()));
        }
        for (const LabelledFrame* frame : dialog.findChildren<LabelledFrame*>()) {
            // A frame's title can have a mnemonic as well, so it needs a control to lead to just
            // as a label does.
            QVERIFY2(frame->buddy() != nullptr, qPrintable(frame->title()));
        }
        const QStringList mnemonics = Mnemonics(dialog);
        // A set drops repeats: with the letters f, d and f it would hold two of the three, and the
        // sizes compared below would differ.
        const QStringList distinct(QSet<QString>(mnemonics.begin(), mnemonics.end()).values());
        QCOMPARE(distinct.size(), mnemonics.size());

        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            // A widget without the property gives an invalid value, which toInt() turns into 0.
            // This passes over the helper widgets that Qt makes inside its controls.
            if (control->property(kControlIdProperty).toInt() <= 0) {
                continue;
            }
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY(accessible != nullptr);
            QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(control->objectName()));
            // The name is read aloud, so the mark for the mnemonic must have been taken out of it.
            QVERIFY2(!accessible->text(QAccessible::Name).contains(QLatin1Char('&')),
                     qPrintable(control->objectName()));
            QVERIFY2(!accessible->text(QAccessible::Description).trimmed().isEmpty(),
                     qPrintable(control->objectName()));
        }
        // A box tells its value as its name here; its label comes with it.
        for (const int id : {IDC_DEPTH, IDC_TIME_STAMP, IDC_SUBFOLDER}) {
            // Each entry pairs the related element with the kind of relation. The check below
            // takes the first one and makes sure that it is a real QLabel.
            const auto labels = QAccessible::queryAccessibleInterface(dialog.Control(id))
                                    ->relations(QAccessible::Label);
            QVERIFY2(!labels.isEmpty(), qPrintable(dialog.Control(id)->objectName()));
            QVERIFY(qobject_cast<QLabel*>(labels.constFirst().first->object()) != nullptr);
        }
    }

    // The letters are those after the ampersands in the texts, such as a for "D&ay starts at:".
    // Alt+B has a test of its own because it opens the picker instead of moving the focus.
    void mnemonicsTakeTheKeyboardToTheirControls_data() {
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<int>("focusedId");
        QTest::newRow("input folder") << QChar('f') << IDC_INPUT_FOLDER;
        QTest::newRow("down to") << QChar('d') << IDC_DEPTH;
        QTest::newRow("multiple level") << QChar('m') << IDC_MULTIPLE_LEVEL;
        QTest::newRow("single level") << QChar('l') << IDC_SINGLE_LEVEL;
        QTest::newRow("group by time") << QChar('t') << IDC_TIME_STAMP;
        QTest::newRow("subfolder") << QChar('u') << IDC_SUBFOLDER;
        QTest::newRow("zero-padded") << QChar('z') << IDC_PADDED_NAMES;
        QTest::newRow("backup first") << QChar('c') << IDC_BACKUP_FIRST;
        QTest::newRow("clock shift") << QChar('h') << IDC_CLOCK_SHIFT;
        QTest::newRow("day starts at") << QChar('a') << IDC_DAY_START;
        QTest::newRow("folder names") << QChar('n') << IDC_FOLDER_NAMES;
        QTest::newRow("more options") << QChar('o') << IDC_MORE_OPTIONS;
    }

    void mnemonicsTakeTheKeyboardToTheirControls() {
        QFETCH(QChar, letter);
        QFETCH(int, focusedId);
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        // The section's controls take their keys while it is open; its
        // toggle's key opens it.
        if (focusedId != IDC_MORE_OPTIONS) {
            // Left out for the toggle's own row: with the section already open, its key would
            // close it and the last check of the test would fail.
            OpenMoreOptions(dialog);
        }
        // The dialog opens with the focus in the folder box. Starting from Start makes the row for
        // that box prove a real move.
        dialog.Control(IDC_START)->setFocus();
        // Sent to the widget that has the focus, as the keyboard would do; the window then matches
        // it with its mnemonics.
        QTest::keyClick(QApplication::focusWidget(), letter.toLatin1(), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), dialog.Control(focusedId));
        if (auto* radio = qobject_cast<QRadioButton*>(dialog.Control(focusedId))) {
            // The mnemonic presses the button as well as focusing it, and Qt may finish that press
            // a moment later, so the state is waited for.
            QTRY_VERIFY(radio->isChecked());
        }
        if (focusedId == IDC_MORE_OPTIONS) {
            QTRY_VERIFY(ControlOf<QToolButton>(dialog, IDC_MORE_OPTIONS)->isChecked());
        }
    }

    void altBOpensThePicker() {
        StandIns standIns;
        // An empty answer stands for a picker that was cancelled. The test is about the picker
        // opening, not about its result.
        standIns.ChooseFolder(QString());
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::AltModifier);
        // Waits, as the press caused by a shortcut may end after keyClick has returned.
        QTRY_COMPARE(standIns.pickerTitles().size(), size_t{1});
    }

    // Reading order; the layout pair is one stop, the checked button; the
    // section's controls are stops while it is open.
    void tabVisitsEveryControlInReadingOrder_data() {
        QTest::addColumn<bool>("singleLevel");
        QTest::addColumn<int>("layoutStop");
        QTest::addColumn<bool>("open");
        QTest::newRow("multiple level checked") << false << IDC_MULTIPLE_LEVEL << false;
        QTest::newRow("single level checked") << true << IDC_SINGLE_LEVEL << false;
        QTest::newRow("more options open") << false << IDC_MULTIPLE_LEVEL << true;
    }

    void tabVisitsEveryControlInReadingOrder() {
        QFETCH(bool, singleLevel);
        QFETCH(int, layoutStop);
        QFETCH(bool, open);
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        if (singleLevel) {
            ControlOf<QRadioButton>(dialog, IDC_SINGLE_LEVEL)->setChecked(true);
        }
        // The walk starts in the folder box, so the first stop is the button after it. The folder
        // box itself comes last, when Tab wraps round.
        QList<int> expected{IDC_BROWSE,     IDC_DEPTH,     layoutStop,       IDC_PADDED_NAMES,
                            IDC_TIME_STAMP, IDC_SUBFOLDER, IDC_BACKUP_FIRST, IDC_MORE_OPTIONS};
        if (open) {
            OpenMoreOptions(dialog);
            // The date sources count, and take the keyboard, for Date Taken only.
            ControlOf<QComboBox>(dialog, IDC_TIME_STAMP)->setCurrentIndex(3);
            // Choosing the second item in both name boxes turns on their templates, so the two
            // template fields are expected among the stops.
            ControlOf<QComboBox>(dialog, IDC_FOLDER_NAMES)->setCurrentIndex(1);
            ControlOf<QComboBox>(dialog, IDC_FILE_NAMES)->setCurrentIndex(1);
            expected << QList<int>{IDC_FOLDER_NAMES,  IDC_FOLDER_TEMPLATE, IDC_FILE_NAMES,
                                   IDC_FILE_TEMPLATE, IDC_LOWER_EXTENSION, IDC_CLOCK_SHIFT,
                                   IDC_DAY_START,     IDC_DATE_EMBEDDED,   IDC_DATE_SIDECAR,
                                   IDC_DATE_NAME,     IDC_DATE_MODIFIED};
            // Remove waits for a source to be chosen.
            expected << QList<int>{IDC_SORT_INTO, IDC_SORT_INTO_BROWSE, IDC_IMPORT_MODE,
                                   IDC_IMPORT_SOURCES, IDC_ADD_SOURCE};
        }
        expected << QList<int>{IDC_PREVIEW, IDC_START, IDC_UNDO_LAST_RUN, IDC_INPUT_FOLDER};
        dialog.Control(IDC_INPUT_FOLDER)->setFocus();
        QList<int> visited;
        for (int step = 0; step < expected.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // A stop without an id would be noted as 0, so a stray widget in the chain shows up in
            // the comparison instead of being passed over.
            visited << QApplication::focusWidget()->property(kControlIdProperty).toInt();
        }
        QCOMPARE(visited, expected);

        QList<int> backwards;
        for (int step = 0; step < expected.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            backwards << QApplication::focusWidget()->property(kControlIdProperty).toInt();
        }
        // Going back from the folder box meets the other stops in reverse and the box itself at
        // the end. For the stops A, B, C and the box, the expected order is C, B, A and the box,
        // so the reversed copy skips the box and it is added afterwards.
        QList<int> reversed(expected.rbegin() + 1, expected.rend());
        reversed << IDC_INPUT_FOLDER;
        QCOMPARE(backwards, reversed);
    }

    // Within the pair, the arrow keys move the focus and the choice together. Tab can't reach the
    // unchecked button, so this is how the keyboard gets to it.
    void arrowKeysMoveWithinTheLayoutPair() {
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        auto* multiple = ControlOf<QRadioButton>(dialog, IDC_MULTIPLE_LEVEL);
        auto* single = ControlOf<QRadioButton>(dialog, IDC_SINGLE_LEVEL);
        multiple->setFocus(Qt::TabFocusReason);
        QTest::keyClick(multiple, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), single);
        QVERIFY(single->isChecked());
        QTest::keyClick(single, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), multiple);
        QVERIFY(multiple->isChecked());
    }

    // The texts are ones a tidy-up would change: outer blanks, a closing slash, a relative path, a
    // folder that doesn't exist and backslashes. None of them may be altered on the way through
    // the dialog.
    void dataExchangeKeepsThePathAsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("blanks around") << QStringLiteral("  /tmp/Photos  ");
        QTest::newRow("trailing slash") << QStringLiteral("/tmp/Photos/");
        QTest::newRow("relative") << QStringLiteral("Photos");
        QTest::newRow("missing folder") << QStringLiteral("/no/such/folder");
        QTest::newRow("backslashes") << QStringLiteral("C:\\Photos\\");
    }

    void dataExchangeKeepsThePathAsTyped() {
        QFETCH(QString, typed);
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        QTest::keyClicks(dialog.Control(IDC_INPUT_FOLDER), typed);
        // True copies from the controls into the members and false copies back. The box is emptied
        // between the two, so the text compared at the end can only have come from the member.
        dialog.DoDataExchange(true);
        QCOMPARE(dialog.inputFolder(), typed);
        // Loading puts the member back unchanged.
        ControlOf<QLineEdit>(dialog, IDC_INPUT_FOLDER)->clear();
        dialog.DoDataExchange(false);
        QCOMPARE(ControlOf<QLineEdit>(dialog, IDC_INPUT_FOLDER)->text(), typed);
    }

    void radioButtonsGiveTheLayoutChoice() {
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        auto* multiple = ControlOf<QRadioButton>(dialog, IDC_MULTIPLE_LEVEL);
        auto* single = ControlOf<QRadioButton>(dialog, IDC_SINGLE_LEVEL);
        QTest::mouseClick(single, Qt::LeftButton);
        QVERIFY(!multiple->isChecked());
        // layoutChoice() is read after an exchange, which brings the buttons' state into the
        // member: 0 for multiple levels and 1 for a single level.
        dialog.DoDataExchange(true);
        QCOMPARE(dialog.layoutChoice(), 1);
        QTest::mouseClick(multiple, Qt::LeftButton);
        QVERIFY(!single->isChecked());
        dialog.DoDataExchange(true);
        QCOMPARE(dialog.layoutChoice(), 0);
    }

    // Rows cover boxes, radio buttons, check boxes, edits and the toggle, and both Enter keys,
    // which Qt tells apart as Key_Return and Key_Enter.
    void enterOnAChoiceKeepsTheDialogAndTheChoices_data() {
        QTest::addColumn<int>("focusedId");
        QTest::addColumn<int>("key");
        QTest::newRow("depth box") << IDC_DEPTH << int(Qt::Key_Return);
        QTest::newRow("time stamp box") << IDC_TIME_STAMP << int(Qt::Key_Return);
        QTest::newRow("subfolder box") << IDC_SUBFOLDER << int(Qt::Key_Return);
        QTest::newRow("chosen layout button") << IDC_SINGLE_LEVEL << int(Qt::Key_Return);
        QTest::newRow("other layout button") << IDC_MULTIPLE_LEVEL << int(Qt::Key_Return);
        QTest::newRow("zero-padded box") << IDC_PADDED_NAMES << int(Qt::Key_Return);
        QTest::newRow("clock shift") << IDC_CLOCK_SHIFT << int(Qt::Key_Return);
        QTest::newRow("day start") << IDC_DAY_START << int(Qt::Key_Return);
        QTest::newRow("keypad enter") << IDC_DEPTH << int(Qt::Key_Enter);
        QTest::newRow("more options") << IDC_MORE_OPTIONS << int(Qt::Key_Return);
        QTest::newRow("folder names") << IDC_FOLDER_NAMES << int(Qt::Key_Return);
        QTest::newRow("folder template") << IDC_FOLDER_TEMPLATE << int(Qt::Key_Return);
        QTest::newRow("date source") << IDC_DATE_NAME << int(Qt::Key_Return);
    }

    // QDialog turns Enter into a click on its default button. Here it has to do nothing at all: no
    // run starts, no choice is lost and the dialog stays open with the focus where it was.
    void enterOnAChoiceKeepsTheDialogAndTheChoices() {
        QFETCH(int, focusedId);
        QFETCH(int, key);
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        QTest::keyClicks(dialog.Control(IDC_INPUT_FOLDER), QStringLiteral("/typed/path"));
        // Every choice away from where the dialog opens.
        ControlOf<QComboBox>(dialog, IDC_DEPTH)->setCurrentIndex(2);
        ControlOf<QComboBox>(dialog, IDC_SUBFOLDER)->setCurrentIndex(1);
        ControlOf<QRadioButton>(dialog, IDC_SINGLE_LEVEL)->setChecked(true);
        ControlOf<QCheckBox>(dialog, IDC_PADDED_NAMES)->setChecked(true);
        // Has to come before the focus is set below, since the controls of a closed section are
        // hidden and can't take it.
        OpenMoreOptions(dialog);
        // Index 3 is Date Taken. The date sources take the keyboard for that choice alone, so the
        // row for the date source depends on it.
        ControlOf<QComboBox>(dialog, IDC_TIME_STAMP)->setCurrentIndex(3);
        ControlOf<QComboBox>(dialog, IDC_FOLDER_NAMES)->setCurrentIndex(1);
        auto* folderTemplate = ControlOf<QLineEdit>(dialog, IDC_FOLDER_TEMPLATE);
        folderTemplate->setText(QStringLiteral("%Y/%B"));
        ControlOf<QCheckBox>(dialog, IDC_DATE_NAME)->setChecked(false);

        dialog.Control(focusedId)->setFocus();
        // The key goes straight to the control under test, whichever widget the window has active.
        QTest::keyClick(dialog.Control(focusedId), Qt::Key(key));

        QVERIFY(dialog.isVisible());
        // focusWidget() of the dialog names the control that holds its focus, so Enter must not
        // have moved on to the next one either.
        QCOMPARE(dialog.Control(focusedId), dialog.focusWidget());
        QCOMPARE(ControlOf<QComboBox>(dialog, IDC_DEPTH)->currentIndex(), 2);
        QCOMPARE(ControlOf<QComboBox>(dialog, IDC_TIME_STAMP)->currentIndex(), 3);
        QCOMPARE(ControlOf<QComboBox>(dialog, IDC_SUBFOLDER)->currentIndex(), 1);
        QVERIFY(ControlOf<QRadioButton>(dialog, IDC_SINGLE_LEVEL)->isChecked());
        QVERIFY(ControlOf<QCheckBox>(dialog, IDC_PADDED_NAMES)->isChecked());
        QCOMPARE(ControlOf<QLineEdit>(dialog, IDC_INPUT_FOLDER)->text(),
                 QStringLiteral("/typed/path"));
        // Matters most in the toggle's own row, where Enter must not fold the section away.
        QVERIFY(ControlOf<QToolButton>(dialog, IDC_MORE_OPTIONS)->isChecked());
        QCOMPARE(ControlOf<QComboBox>(dialog, IDC_FOLDER_NAMES)->currentIndex(), 1);
        QCOMPARE(folderTemplate->text(), QStringLiteral("%Y/%B"));
        QVERIFY(!ControlOf<QCheckBox>(dialog, IDC_DATE_NAME)->isChecked());
        dialog.DoDataExchange(true);
        QCOMPARE(dialog.layoutChoice(), 1);
        // Nothing ran and nothing was asked.
        QVERIFY(!dialog.runInProgress());
        // No message box was shown. A run started by mistake could also show itself by asking
        // something.
        QVERIFY(standIns.boxes().empty());
        QVERIFY(standIns.pickerTitles().empty());
    }

    void escapeAndTheCloseButtonCloseAsCancel() {
        CNorvaneDlg escaped;
        QVERIFY(ShowActive(escaped));
        // The edit has no use for Escape and leaves it to the dialog, which rejects itself.
        QTest::keyClick(escaped.Control(IDC_INPUT_FOLDER), Qt::Key_Escape);
        QVERIFY(!escaped.isVisible());
        QCOMPARE(escaped.result(), int(QDialog::Rejected));

        CNorvaneDlg closed;
        QVERIFY(ShowActive(closed));
        // close() returns true when the window really closed, so nothing held it back, and the
        // result is the same as for Escape.
        QVERIFY(closed.close());
        QCOMPARE(closed.result(), int(QDialog::Rejected));
    }

    void enterOnTheBrowseButtonOpensThePicker() {
        StandIns standIns;
        TempDir folder;
        // This folder exists, as one chosen in a real picker would.
        standIns.ChooseFolder(ToQString(folder.path()));
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        dialog.Control(IDC_BROWSE)->setFocus();
        QTest::keyClick(dialog.Control(IDC_BROWSE), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        // Comparing the whole list shows that one picker opened, not two, along with its title.
        QCOMPARE(standIns.pickerTitles(),
                 std::vector<QString>{QStringLiteral("Please select source path")});
        QCOMPARE(ControlOf<QLineEdit>(dialog, IDC_INPUT_FOLDER)->text(), ToQString(folder.path()));
    }

    void aCancelledPickerLeavesTheTypedText() {
        StandIns standIns;
        // The picker reports a cancel as an empty text, which must not be put into the box.
        standIns.ChooseFolder(QString());
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        QTest::keyClicks(dialog.Control(IDC_INPUT_FOLDER), QStringLiteral("/kept"));
        QTest::mouseClick(dialog.Control(IDC_BROWSE), Qt::LeftButton);
        QCOMPARE(standIns.pickerTitles().size(), size_t{1});
        QCOMPARE(ControlOf<QLineEdit>(dialog, IDC_INPUT_FOLDER)->text(), QStringLiteral("/kept"));
        // The member has to hold the typed text too, and not the empty answer of the picker.
        dialog.DoDataExchange(true);
        QCOMPARE(dialog.inputFolder(), QStringLiteral("/kept"));
    }

    // Qt gives a name that is not UTF-8 with replacement marks; the box shows
    // its bytes as marks of their own, and they go back as the same bytes.
    void aPickedNameThatIsNotUtf8KeepsItsBytes() {
        TempDir root;
        // The blank after \xfe also ends the escape. With the digits straight behind it, the
        // compiler would read them as part of the hexadecimal number.
        const std::string folder = root / "Trip \xff\xfe 2011";
        MakeFolders(folder);
        StandIns standIns;
        standIns.ChooseFolder(QFile::decodeName(QByteArray::fromStdString(folder)));
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        QTest::mouseClick(dialog.Control(IDC_BROWSE), Qt::LeftButton);
        const QString shown = ControlOf<QLineEdit>(dialog, IDC_INPUT_FOLDER)->text();
        // Each byte that isn't valid UTF-8 is shown as the code 0xDC00 plus the byte, so 0xFF
        // becomes 0xDCFF and 0xFE becomes 0xDCFE. Such codes stand for no character of their own,
        // which is what lets PathBytes turn them back.
        QVERIFY2(shown.contains(QChar(0xDCFF)) && shown.contains(QChar(0xDCFE)), qPrintable(shown));
        dialog.DoDataExchange(true);
        // Compared as bytes: both sides turned into text could look alike even after the bytes had
        // changed.
        QCOMPARE(QByteArray::fromStdString(PathBytes(dialog.inputFolder())),
                 QByteArray::fromStdString(folder));
    }

    // A folder dragged from a file manager onto the window (or the box)
    // fills the box; anything else is refused and changes nothing.
    void aDroppedFolderFillsTheBox_data() {
        // Bytes rather than QString, because a name with \xff in it has no exact form as ordinary
        // text.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("isFolder");
        QTest::newRow("folder") << QByteArray("Photos 2011") << true;
        QTest::newRow("not UTF-8") << QByteArray("Trip \xff") << true;
        QTest::newRow("file") << QByteArray("a.jpg") << false;
    }

    void aDroppedFolderFillsTheBox() {
        QFETCH(QByteArray, name);
        QFETCH(bool, isFolder);
        TempDir root;
        const std::string path = root / name.toStdString();
        isFolder ? MakeFolders(path) : WriteFile(path, "x");
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        auto* edit = ControlOf<QLineEdit>(dialog, IDC_INPUT_FOLDER);
        // Gives the box a text of its own, so that a drop has to replace it and not add to it, and
        // a refused one visibly leaves it alone.
        QTest::keyClicks(edit, QStringLiteral("/typed"));

        QMimeData data;
        // Percent-encoding works on the bytes and spares the slashes: "Photos 2011" becomes
        // "Photos%202011" and the byte 0xFF becomes "%FF". A URL built from a QString could not
        // carry that byte.
        data.setUrls({QUrl::fromEncoded("file://" +
                                        QByteArray::fromStdString(path).toPercentEncoding("/"))});
        const QPoint onTheBox = edit->geometry().center();
        // The events keep just a pointer to the data, so the data is declared before them and
        // outlives them.
        QDragEnterEvent enter(onTheBox, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &enter);
        // A drag source goes on to the drop when the enter event was accepted. The test sends the
        // drop in both cases, so a refused file is also shown to change nothing if it arrives
        // anyway.
        QCOMPARE(enter.isAccepted(), isFolder);
        QDropEvent drop(QPointF(onTheBox), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &drop);

        if (!isFolder) {
            QCOMPARE(edit->text(), QStringLiteral("/typed"));
            return;
        }
        QCOMPARE(QByteArray::fromStdString(PathBytes(edit->text())),
                 QByteArray::fromStdString(path));
        // The folder can be edited at once after the drop, without a click into the box.
        QCOMPARE(QApplication::focusWidget(), edit);
        QVERIFY(!edit->acceptDrops());  // the box leaves drops to the window
    }

    void pickingAFolderKeepsTheOtherChoicesAsTheyAre() {
        StandIns standIns;
        // The root exists on any system this runs on, so no temporary folder is needed.
        standIns.ChooseFolder(QStringLiteral("/"));
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        // Moves the layout away from its default first; otherwise a reset by the picker would go
        // unnoticed.
        QTest::mouseClick(dialog.Control(IDC_SINGLE_LEVEL), Qt::LeftButton);
        QTest::mouseClick(dialog.Control(IDC_BROWSE), Qt::LeftButton);
        QCOMPARE(ControlOf<QLineEdit>(dialog, IDC_INPUT_FOLDER)->text(), QStringLiteral("/"));
        QVERIFY(ControlOf<QRadioButton>(dialog, IDC_SINGLE_LEVEL)->isChecked());
    }

    void isFixedInSizeCentredAndWithoutMinimiseOrMaximise() {
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        // Dialog units follow the font, so the expected pixels are worked out from the font in use
        // and the test holds at other font sizes.
        const DialogUnits units(dialog.font());
        // The template's 190 units, a row for the padded-names check box and
        // two for the last-run line and one for the clock options.
        const QSize templateSize(units.ToPixelsX(313), units.ToPixelsY(240));
        QCOMPARE(dialog.size(), templateSize);
        // With the smallest and the largest size equal to the current one, the window can't be
        // resized.
        QCOMPARE(dialog.minimumSize(), templateSize);
        QCOMPARE(dialog.maximumSize(), templateSize);
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        const QPoint offCentre =
            dialog.frameGeometry().center() - dialog.screen()->availableGeometry().center();
        // Both centres are rounded to whole pixels, so each axis may be off by one: an offset of
        // 1, 1 gives a length of 2.
        QVERIFY2(offCentre.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
    }

    // Left, top, width and height in dialog units. The edit ends at 35 + 232 = 267, where the
    // browse button starts. In the bottom row Preview ends at 24 + 81 = 105 and Start at 111 + 98
    // = 209, which leaves 6 units before each next button. Moving one of them means working these
    // sums out again.
    void controlsSitAtTheirTemplatePlaces_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QRect>("units");
        QTest::newRow("path edit") << IDC_INPUT_FOLDER << QRect(35, 29, 232, 12);
        QTest::newRow("browse") << IDC_BROWSE << QRect(267, 28, 13, 14);
        QTest::newRow("start") << IDC_START << QRect(111, 212, 98, 18);
        // Beside Start, its right edge on the frames' right edge.
        QTest::newRow("undo last run") << IDC_UNDO_LAST_RUN << QRect(215, 212, 77, 18);
        // Before Start, its left edge on the frames' left edge.
        QTest::newRow("preview") << IDC_PREVIEW << QRect(24, 212, 81, 18);
    }

    void controlsSitAtTheirTemplatePlaces() {
        QFETCH(int, id);
        QFETCH(QRect, units);
        CNorvaneDlg dialog;
        const DialogUnits converter(dialog.font());
        // The dialog isn't shown here, so the places are already set when it has been constructed.
        QCOMPARE(dialog.Control(id)->geometry(),
                 converter.ToPixels(units.x(), units.y(), units.width(), units.height()));
    }

    // What a person would see as broken: a text cut off, controls on top of
    // each other, or a control outside its frame or the window.
    void nothingIsClippedOrOverlapping_data() {
        QTest::addColumn<bool>("open");
        QTest::newRow("more options closed") << false;
        QTest::newRow("more options open") << true;
    }

    void nothingIsClippedOrOverlapping() {
        QFETCH(bool, open);
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        if (open) {
            OpenMoreOptions(dialog);
        }
        const QRect client = dialog.rect();
        QList<QWidget*> controls;
        for (const int id : {IDC_INPUT_FOLDER, IDC_BROWSE, IDC_DEPTH, IDC_MULTIPLE_LEVEL,
                             IDC_SINGLE_LEVEL, IDC_PADDED_NAMES, IDC_TIME_STAMP, IDC_START,
                             IDC_SUBFOLDER, IDC_UNDO_LAST_RUN, IDC_PREVIEW, IDC_MORE_OPTIONS}) {
            controls << dialog.Control(id);
        }
        for (const int id :
             {IDC_FOLDER_NAMES, IDC_FOLDER_TEMPLATE, IDC_CLOCK_SHIFT, IDC_DAY_START,
              IDC_DATE_EMBEDDED, IDC_DATE_SIDECAR, IDC_DATE_NAME, IDC_DATE_MODIFIED}) {
            // Tells both ways: the section's controls show when it is open and are hidden when it
            // is closed. Hidden ones are left out of the list, as the checks below are about what
            // a person sees.
            QCOMPARE(dialog.Control(id)->isVisible(), open);
            if (!open) {
                continue;
            }
            controls << dialog.Control(id);
        }
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            // A line shown only sometimes is checked where it shows.
            if (label->isVisible()) {
                controls << label;
            }
        }
        for (QWidget* control : controls) {
            QVERIFY2(client.contains(PlaceInDialog(dialog, control)),
                     qPrintable(control->objectName()));
            // On top where it lies: no frame hides it or takes its clicks.
            const QWidget* hit = dialog.childAt(PlaceInDialog(dialog, control).center());
            // The hit may be a part inside the control, so an ancestor counts as well. Where
            // nothing is hit, childAt() gives null and the check fails.
            QVERIFY2(
                hit == control || control->isAncestorOf(hit),
                qPrintable(control->objectName() + " / " + control->property("text").toString()));
            // Edits and boxes may be narrower than the width they would like, since their content
            // scrolls or is cut by design. Push buttons ask for wide margins, so their texts are
            // measured on their own after the loop.
            QVERIFY2(control->width() >= control->sizeHint().width() ||
                         qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
                         qobject_cast<QPushButton*>(control),
                     qPrintable(control->objectName()));
            for (QWidget* other : controls) {
                if (other != control) {
                    // Controls that merely touch pass: a QRect ends one pixel before its left plus
                    // its width, so the edit and the browse button beside it share no pixel.
                    QVERIFY2(
                        !PlaceInDialog(dialog, control).intersects(PlaceInDialog(dialog, other)),
                        qPrintable(control->objectName() + " / " + other->objectName()));
                }
            }
            const auto framedBy = [&](const QGroupBox* group) {
                return PlaceInDialog(dialog, group).contains(PlaceInDialog(dialog, control));
            };
            const QList<QGroupBox*> groups = dialog.findChildren<QGroupBox*>();
            // The three buttons of the bottom row and the toggle stand outside the frames; all
            // other controls listed have to lie wholly inside one.
            if (control != dialog.Control(IDC_START) &&
                control != dialog.Control(IDC_UNDO_LAST_RUN) &&
                control != dialog.Control(IDC_PREVIEW) &&
                control != dialog.Control(IDC_MORE_OPTIONS)) {
                QVERIFY2(std::any_of(groups.begin(), groups.end(), framedBy),
                         qPrintable(control->objectName()));
            }
        }
        // Push-button texts fit their buttons.
        for (const int id : {IDC_BROWSE, IDC_START, IDC_UNDO_LAST_RUN, IDC_PREVIEW}) {
            auto* button = ControlOf<QPushButton>(dialog, id);
            // The text is measured with its ampersand, which isn't drawn, so the real text is a
            // little narrower than what is required to fit.
            QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) < button->width());
        }
    }

    void aboutOpensFromTheContextMenu() {
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        // A choice away from the default, so that the last check can tell whether the menu or the
        // box reset the dialog.
        QTest::mouseClick(dialog.Control(IDC_SINGLE_LEVEL), Qt::LeftButton);

        QString menuText;
        QVariant menuCommand;
        // The menu runs its own event loop inside sendEvent below, so whatever is to happen in it
        // must be queued beforehand. The timer fires once that loop is running.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu != nullptr);
            QCOMPARE(menu->actions().size(), 1);
            menuText = menu->actions().first()->text();
            menuCommand = menu->actions().first()->data();
            // Down highlights the first entry and Return runs it. The text and command are read
            // before, while the menu is still there.
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QString aboutTitle;
        QString aboutText;
        bool okHadFocus = false;
        bool okIsDefault = false;
        QPoint aboutCentre;
        // Also set up before the event is sent. The values are copied out because the box is gone
        // by the time they are checked, and a failed check in here would leave just this function
        // and not the test.
        auto watcher = WhenModalOpens<CAboutDlg>([&](CAboutDlg* about) {
            aboutTitle = about->windowTitle();
            aboutText = about->findChild<QLabel*>(QStringLiteral("aboutText"))->text();
            okHadFocus = about->focusWidget() == about->okButton();
            okIsDefault = about->okButton()->isDefault();
            aboutCentre = about->frameGeometry().center();
            // Sent to the box and not to its button, so closing depends on OK being the default.
            // Until it closes, sendEvent below does not return.
            QTest::keyClick(about, Qt::Key_Return);
        });

        // A point near the corner where no control lies, so the window itself gets the event.
        const QPoint background(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, background,
                                dialog.mapToGlobal(background));
        QApplication::sendEvent(&dialog, &event);

        QVERIFY(watcher->fired());
        QCOMPARE(menuText, QStringLiteral("&About Norvane..."));
        QCOMPARE(menuCommand.toInt(), IDM_ABOUT);
        QCOMPARE(aboutTitle, QStringLiteral("About Norvane"));
        QCOMPARE(aboutText, QStringLiteral("Norvane, Version 1.0"));
        QVERIFY(okHadFocus);
        QVERIFY(okIsDefault);
        // Allows a few pixels for rounding in both centres.
        QVERIFY((aboutCentre - dialog.frameGeometry().center()).manhattanLength() <= 4);
        // Back in the main dialog, nothing changed.
        QVERIFY(dialog.isVisible());
        QVERIFY(ControlOf<QRadioButton>(dialog, IDC_SINGLE_LEVEL)->isChecked());
    }

    // The last four bits of the id don't count: the sixteen ids from 0x0010 to 0x001F all come to
    // 0x0010 without them. The neighbours 0x000F and 0x0020 come to 0x0000 and 0x0020, and 0x0110
    // shows that the higher bits do count.
    void aboutOpensForEveryIdOfItsCommand() {
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        for (int id = 0x0010; id <= 0x001F; ++id) {
            // The id is printed in hexadecimal on a failure, as the loop would otherwise not tell
            // which one went wrong.
            QVERIFY2(AboutOpensFor(dialog, id), qPrintable(QString::number(id, 16)));
        }
        // Other commands take their usual way.
        for (const int id : {0x0000, 0x000F, 0x0020, 0x0110, 0xF060, 0xF010}) {
            QVERIFY2(!AboutOpensFor(dialog, id), qPrintable(QString::number(id, 16)));
        }
    }

    // The box is shown here without exec(), so the test goes on while it is open and can send
    // Escape itself, with no watcher needed.
    void aboutBoxShowsTheIconAndClosesWithEscape() {
        CAboutDlg about;
        QVERIFY(ShowActive(about));
        const auto* icon = about.findChild<QLabel*>(QStringLiteral("aboutIcon"));
        QVERIFY(icon != nullptr);
        // A label whose image failed to load still exists, so finding it isn't enough; the pixmap
        // must hold something.
        QVERIFY(!icon->pixmap().isNull());
        QVERIFY(!about.windowIcon().isNull());
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
    }
};

}  // namespace norvane::testing

// The moc file is included below because the class with Q_OBJECT is defined in this source and not
// in a header; without it the slots would have no code to be found and called by.
NORVANE_QTEST_MAIN(norvane::testing::MainDialogTest)
#include "main_dialog_test.moc"
