// The main dialog's "More options" over real folders, with the real engine:
// only the person (message-box answers) and the file manager stand in.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <ctime>
#include <memory>

#include "engine/sort/folder_template.h"
#include "tests/ui/qt_test_main.h"
#include "tests/ui/ui_test_support.h"
#include "ui/main_dialog.h"
#include "ui/plan_model.h"
#include "ui/preview_window.h"
#include "ui/resource_ids.h"

namespace norvane::testing {
namespace {

using Tree = std::vector<std::string>;

// Looks the widget up by its id and casts it with qobject_cast, which gives null both for a
// missing widget and for one of another class. Either way qFatal ends the whole test program
// instead of failing one test, so callers can use the result without a null check.
template <typename Control>
Control* ControlOf(const CNorvaneDlg& dialog, int id) {
    auto* control = qobject_cast<Control*>(dialog.Control(id));
    if (control == nullptr) {
        qFatal("control %d is missing or of another kind", id);
    }
    return control;
}

// The folder typed, the section opened, no backup: what a run places is all
// there is to see.
void Prepare(CNorvaneDlg& dialog, const std::string& folder) {
    // The keys are added to whatever the box already holds, so this expects a fresh dialog with an
    // empty folder box. The last click flips the section rather than opening it: on a dialog whose
    // section is already open it would close it.
    QTest::keyClicks(dialog.Control(IDC_INPUT_FOLDER), ToQString(folder));
    ControlOf<QCheckBox>(dialog, IDC_BACKUP_FIRST)->setChecked(false);
    QTest::mouseClick(dialog.Control(IDC_MORE_OPTIONS), Qt::LeftButton);
}

// The order matters. The edit box is disabled until entry 1 is chosen, and choosing it fills the
// box with a starting template, so the old text is selected and deleted afterwards. Calling this
// again on the same dialog replaces the template typed before.
void TypeTemplate(CNorvaneDlg& dialog, const QString& text) {
    ControlOf<QComboBox>(dialog, IDC_FOLDER_NAMES)->setCurrentIndex(1);
    auto* edit = ControlOf<QLineEdit>(dialog, IDC_FOLDER_TEMPLATE);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The counterpart of TypeTemplate for file names. Here too the choice comes first, because it
// enables the box and puts a default template in it that has to be cleared before typing.
void TypeFileTemplate(CNorvaneDlg& dialog, const QString& text) {
    ControlOf<QComboBox>(dialog, IDC_FILE_NAMES)->setCurrentIndex(1);
    auto* edit = ControlOf<QLineEdit>(dialog, IDC_FILE_TEMPLATE);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// A photo and its sidecar, shot on 14 March 2019 at 12:30:05.
std::string MakeShot(const TempDir& root) {
    const std::string in = root / "in";
    WriteFile(in + "/IMG_1.JPG", "photo");
    WriteFile(in + "/IMG_1.xmp", "sidecar");
    SetTimes(in + "/IMG_1.JPG", LocalSeconds(2019, 3, 14, 12, 30, 5));
    SetTimes(in + "/IMG_1.xmp", LocalSeconds(2019, 3, 14, 12, 30, 5));
    // Waits for the clock to reach the next whole second, so that whatever the test does next
    // happens in a later second than the writing of the files. The loop looks every 20 ms and
    // takes at most about one second.
    const std::time_t created = std::time(nullptr);
    while (std::time(nullptr) == created) {
        QTest::qSleep(20);
    }
    return in;
}

// Every "Goes to" of the plan's items, below each group.
QStringList Destinations(PlanModel& model, const QModelIndex& parent = {}) {
    // The model hands out children on demand, so rowCount could be short for a parent that has not
    // been fetched yet. This runs for each parent the recursion enters, the root included.
    if (model.canFetchMore(parent)) {
        model.fetchMore(parent);
    }
    QStringList destinations;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex item = model.index(row, PlanModel::NameColumn, parent);
        // An item with children is a group: its own destination is left out and its children's are
        // appended instead. The result is in the model's order, depth first, so a caller that
        // compares against a fixed list sorts it first.
        if (model.hasChildren(item)) {
            destinations << Destinations(model, item);
        } else {
            destinations
                << model.index(row, PlanModel::DestinationColumn, parent).data().toString();
        }
    }
    return destinations;
}

// QVERIFY returns from the function it stands in, so a run that does not become idle records a
// failure here and the calling test still goes on to its next line.
void ClickStart(CNorvaneDlg& dialog) {
    QTest::mouseClick(dialog.Control(IDC_START), Qt::LeftButton);
    QVERIFY(WaitUntilIdle(dialog));
}

QString Example(const CNorvaneDlg& dialog) {
    return ControlOf<QLabel>(dialog, IDC_FOLDER_EXAMPLE)->text();
}

// The example line's whole text, which a long one shows in its tip.
QString WholeExample(const CNorvaneDlg& dialog) {
    // Tests that compare or search the full line use this, since the label's own text may be
    // shortened when the line is long.
    return ControlOf<QLabel>(dialog, IDC_FOLDER_EXAMPLE)->toolTip();
}

}  // namespace

// Qt Test runs each private slot as a test of its own, with init and cleanup around it; a slot
// ending in _data supplies the rows for the slot of the same name. Each test, and each row,
// therefore gets a new state home and builds its own dialog, and nothing carries over from one to
// the next.
class MoreOptionsTest : public QObject {
    Q_OBJECT

private:
    // Declared before m_stateHome, which is built from its path, so that member destruction also
    // takes the state home first and the directory last.
    std::unique_ptr<TempDir> m_state;
    std::unique_ptr<ScopedStateHome> m_stateHome;

private slots:
    void init() {
        m_state = std::make_unique<TempDir>();
        m_stateHome = std::make_unique<ScopedStateHome>(m_state->path());
    }

    // Undoes init in reverse: the state home goes while its directory still exists. Qt Test calls
    // this after a failed test as well.
    void cleanup() {
        m_stateHome.reset();
        m_state.reset();
    }

    // Closed on every start; opening grows the dialog downwards with the
    // buttons below the section, closing gives the closed dialog back.
    void theSectionOpensAndClosesWithTheDialogAroundIt() {
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        auto* toggle = ControlOf<QToolButton>(dialog, IDC_MORE_OPTIONS);
        QWidget* templateEdit = dialog.Control(IDC_FOLDER_TEMPLATE);
        QVERIFY(!toggle->isChecked());
        QVERIFY(!templateEdit->isVisible());
        // Size and button position are taken before the first click, as the reference for both the
        // growth and the return to the closed layout.
        const QSize closed = dialog.size();
        const QRect start = dialog.Control(IDC_START)->geometry();

        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(templateEdit->isVisible());
        QVERIFY(dialog.Control(IDC_DATE_NAME)->isVisible());
        QCOMPARE(dialog.width(), closed.width());
        QVERIFY(dialog.height() > closed.height());
        // Equal minimum and maximum sizes mean that the opened dialog has a fixed size, just
        // fitted to the section.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        const QWidget* lowest = dialog.Control(IDC_DATE_MODIFIED);
        // The box's own geometry is relative to its parent widget, so its bottom edge is mapped
        // into the dialog's coordinates before it is compared with the Start button.
        const int sectionBottom = lowest->mapTo(&dialog, QPoint(0, lowest->height())).y();
        QVERIFY(dialog.Control(IDC_START)->geometry().top() > sectionBottom);
        QVERIFY(dialog.rect().contains(dialog.Control(IDC_UNDO_LAST_RUN)->geometry()));

        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!templateEdit->isVisible());
        QCOMPARE(dialog.size(), closed);
        QCOMPARE(dialog.Control(IDC_START)->geometry(), start);
    }

    void aTemplateOfYourOwnNamesTheFoldersOfTheRun() {
        TempDir root;
        const std::string in = MakePhotos(root);
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        Prepare(dialog, in);
        TypeTemplate(dialog, QStringLiteral("%Y-%m"));

        ClickStart(dialog);

        // The template has no slash, so each month is a single folder level. "Trip" is moved as a
        // whole: the folder goes under 2013-01 and c.jpg stays inside it. The extra parentheses
        // keep the commas of the braced list from splitting the macro's arguments.
        QCOMPARE(ListTree(in), (Tree{"2011-03/", "2011-03/a.jpg", "2012-07/", "2012-07/b.jpg",
                                     "2013-01/", "2013-01/Trip/", "2013-01/Trip/c.jpg"}));
    }

    void thePreviewShowsTheFoldersTheTemplateNames() {
        TempDir root;
        const std::string in = MakePhotos(root);
        // Lists the whole temporary root and not just the input folder, so something written
        // beside the input would show up too.
        const Tree before = ListTree(root.path());
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        Prepare(dialog, in);
        TypeTemplate(dialog, QStringLiteral("%Y-%m"));
        QStringList groups;
        // Set up before the press, so that it is waiting when the preview opens. The groups are
        // copied out while the window and its model exist, and the close button ends the modal
        // window so that the test can go on.
        auto watcher = WhenModalOpens<PreviewWindow>([&groups](PreviewWindow* preview) {
            const PlanModel& model = *preview->model();
            for (int row = 0; row < model.rowCount(); ++row) {
                groups << model.index(row, PlanModel::NameColumn).data().toString();
            }
            preview->closeButton()->click();
        });

        QTest::mouseClick(dialog.Control(IDC_PREVIEW), Qt::LeftButton);
        QVERIFY(WaitUntilIdle(dialog));

        // Tells a preview that did not open from one that opened with the wrong groups.
        QVERIFY(watcher->fired());
        QCOMPARE(groups, (QStringList{"2011-03", "2012-07", "2013-01"}));
        QCOMPARE(ListTree(root.path()), before);
    }

    // Choosing "Custom…" starts the box from the choices above.
    void theTemplateBoxStartsFromTheChoicesAbove() {
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        QTest::mouseClick(dialog.Control(IDC_MORE_OPTIONS), Qt::LeftButton);
        // Depth and padding are set before "Custom…" is chosen, because the template is made from
        // them at that moment: entry 2 with padded names gives %Y/%m/%d.
        ControlOf<QComboBox>(dialog, IDC_DEPTH)->setCurrentIndex(2);
        ControlOf<QCheckBox>(dialog, IDC_PADDED_NAMES)->setChecked(true);
        auto* edit = ControlOf<QLineEdit>(dialog, IDC_FOLDER_TEMPLATE);
        QVERIFY(!edit->isEnabled());
        ControlOf<QComboBox>(dialog, IDC_FOLDER_NAMES)->setCurrentIndex(1);
        QVERIFY(edit->isEnabled());
        QCOMPARE(edit->text(), QStringLiteral("%Y/%m/%d"));
    }

    // A folder or file name template that cannot be used: the example line
    // says why before anything is pressed, and Start and Preview refuse it
    // with the same check as norvane-sort's --folders and --rename.
    void aTemplateThatCannotBeUsedIsRefusedWithItsReason_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("fileNames");
        QTest::addColumn<bool>("preview");
        // The four rows cover both kinds of template with both buttons. A text added here must be
        // one the engine refuses, or the test stops where it checks the parse result.
        QTest::newRow("folders, start") << QStringLiteral("%Y//%m") << false << false;
        QTest::newRow("folders, preview") << QStringLiteral("%Y/{nope}") << false << true;
        QTest::newRow("file names, start") << QStringLiteral("%Y/{name}") << true << false;
        QTest::newRow("file names, preview") << QStringLiteral("IMG {nope}") << true << true;
    }

    void aTemplateThatCannotBeUsedIsRefusedWithItsReason() {
        QFETCH(QString, typed);
        QFETCH(bool, fileNames);
        QFETCH(bool, preview);
        TempDir root;
        const std::string in = fileNames ? MakeShot(root) : MakePhotos(root);
        const Tree before = ListTree(root.path());
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        Prepare(dialog, in);
        if (fileNames) {
            TypeFileTemplate(dialog, typed);
        } else {
            TypeTemplate(dialog, typed);
        }
        // The expected reason comes from the engine's own parser and description, so the test
        // follows a change of wording without being edited. The check below comes before std::get,
        // which throws when the variant holds a usable template.
        const auto parsed = fileNames
                                ? FolderTemplate::ParseFileName(typed.toStdString(), EnglishNames())
                                : FolderTemplate::Parse(typed.toStdString(), EnglishNames());
        QVERIFY(std::holds_alternative<TemplateProblem>(parsed));
        const QString reason = QString::fromStdString(
            DescribeTemplateProblem(typed.toStdString(), std::get<TemplateProblem>(parsed)));
        QVERIFY2(WholeExample(dialog).contains(reason), qPrintable(WholeExample(dialog)));

        QTest::mouseClick(dialog.Control(preview ? IDC_PREVIEW : IDC_START), Qt::LeftButton);
        QVERIFY(WaitUntilIdle(dialog));

        // Exactly one message is expected, and this check also guards the call to front() below,
        // which needs a non-empty list.
        QCOMPARE(standIns.boxes().size(), size_t{1});
        QVERIFY2(standIns.boxes().front().request.text.contains(reason),
                 qPrintable(standIns.boxes().front().request.text));
        QCOMPARE(ListTree(root.path()), before);
        // A last run start of zero stands for no run recorded: the refusal comes before a run is
        // noted, just as the tree shows no file moved.
        QCOMPARE(m_stateHome->lastRunStart(), std::int64_t{0});
        // The focus ends in the box that holds the refused template, ready for correction. A focus
        // widget exists only while a window is active, which is why the dialog is shown through
        // ShowActive.
        QCOMPARE(QApplication::focusWidget(),
                 dialog.Control(fileNames ? IDC_FILE_TEMPLATE : IDC_FOLDER_TEMPLATE));
    }

    // The files keep their names unless a template of their own is chosen.
    void fileNamesAreKeptUntilATemplateIsChosen() {
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        QTest::mouseClick(dialog.Control(IDC_MORE_OPTIONS), Qt::LeftButton);
        auto* names = ControlOf<QComboBox>(dialog, IDC_FILE_NAMES);
        auto* edit = ControlOf<QLineEdit>(dialog, IDC_FILE_TEMPLATE);
        auto* lower = ControlOf<QCheckBox>(dialog, IDC_LOWER_EXTENSION);
        QCOMPARE(names->currentText(), QStringLiteral("Keep the names"));
        QVERIFY(!edit->isEnabled());
        // The lower-case option belongs to the file name template: it is disabled while names are
        // kept and becomes available together with the edit box.
        QVERIFY(!lower->isEnabled());
        names->setCurrentIndex(1);
        QVERIFY(edit->isEnabled());
        QVERIFY(lower->isEnabled());
        QCOMPARE(edit->text(), QStringLiteral("%Y%m%d-%H%M%S"));
    }

    // The run renames the photo and its sidecar, and the preview shows the
    // same names before it.
    void aFileNameTemplateRenamesTheFilesAsThePreviewShows() {
        TempDir root;
        const std::string in = MakeShot(root);
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        Prepare(dialog, in);
        TypeTemplate(dialog, QStringLiteral("%Y/%m"));
        TypeFileTemplate(dialog, QStringLiteral("%Y%m%d-%H%M%S"));
        ControlOf<QCheckBox>(dialog, IDC_LOWER_EXTENSION)->setChecked(true);
        QStringList destinations;
        auto watcher = WhenModalOpens<PreviewWindow>([&destinations](PreviewWindow* preview) {
            destinations = Destinations(*preview->model());
            preview->closeButton()->click();
        });
        QTest::mouseClick(dialog.Control(IDC_PREVIEW), Qt::LeftButton);
        QVERIFY(WaitUntilIdle(dialog));
        QVERIFY(watcher->fired());
        // The test is about the names and not about the order in which the model lists them.
        destinations.sort();
        // 14 March 2019 at 12:30:05 gives the folder 2019/03 and the name 20190314-123005. The
        // photo's .JPG becomes .jpg through the lower-case option, and the sidecar gets the same
        // stem as its photo.
        QCOMPARE(destinations,
                 (QStringList{"2019/03/20190314-123005.jpg", "2019/03/20190314-123005.xmp"}));

        // The preview left the files where they were, so the same dialog can now run the same
        // options, and the resulting tree has to match the destinations shown.
        ClickStart(dialog);

        QCOMPARE(ListTree(in), (Tree{"2019/", "2019/03/", "2019/03/20190314-123005.jpg",
                                     "2019/03/20190314-123005.xmp"}));
    }

    // The example shows the folder and the file name together.
    void theExampleShowsTheFileNameTheTemplateGives() {
        TempDir root;
        const std::string in = MakeShot(root);
        // Set before the dialog is built, so that %B gives "March" whatever the machine's
        // language.
        const ScopedEnvironmentValue language("LC_ALL", "C");
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        QTest::mouseClick(dialog.Control(IDC_MORE_OPTIONS), Qt::LeftButton);
        TypeTemplate(dialog, QStringLiteral("%Y/%m %B/%d"));
        TypeFileTemplate(dialog, QStringLiteral("%Y%m%d-%H%M%S"));
        // No folder is typed yet, so the line uses a built-in sample whose time ends in 00
        // seconds. Once the folder is typed, the real photo's 05 seconds and upper-case .JPG take
        // its place.
        QCOMPARE(WholeExample(dialog),
                 QStringLiteral("Example: 2019/03 March/14/20190314-123000.jpg"));
        QTest::keyClicks(dialog.Control(IDC_INPUT_FOLDER), ToQString(in));
        QCOMPARE(WholeExample(dialog),
                 QStringLiteral("Example: 2019/03 March/14/20190314-123005.JPG"));
        // Clicks four pixels in from the left edge, at half height, since the default click
        // position is the widget's centre.
        QTest::mouseClick(dialog.Control(IDC_LOWER_EXTENSION), Qt::LeftButton, {},
                          QPoint(4, dialog.Control(IDC_LOWER_EXTENSION)->height() / 2));
        QCOMPARE(WholeExample(dialog),
                 QStringLiteral("Example: 2019/03 March/14/20190314-123005.jpg"));
        // Back to keeping the names: the photo shows as IMG_1.JPG even though the lower-case box
        // is still checked, so that option has no effect without a file name template.
        ControlOf<QComboBox>(dialog, IDC_FILE_NAMES)->setCurrentIndex(0);
        QCOMPARE(WholeExample(dialog), QStringLiteral("Example: 2019/03 March/14/IMG_1.JPG"));
    }

    // A file named with the day it was shot, last written years before.
    void theDateSourcesCheckedAreTheOnesTheRunReads_data() {
        QTest::addColumn<bool>("nameRead");
        QTest::addColumn<Tree>("sorted");
        // The two dates are set apart on purpose: the name says 2019 and the modified time says
        // 2011, so the year folder shows which source was used.
        QTest::newRow("all sources") << true << Tree{"2019/", "2019/IMG_20190314_123005.jpg"};
        QTest::newRow("name not read") << false << Tree{"2011/", "2011/IMG_20190314_123005.jpg"};
    }

    void theDateSourcesCheckedAreTheOnesTheRunReads() {
        QFETCH(bool, nameRead);
        QFETCH(Tree, sorted);
        TempDir root;
        const std::string in = root / "in";
        // The content is no real image, so there is no date inside to read and the choice is left
        // to the name and the file times.
        WriteFile(in + "/IMG_20190314_123005.jpg", "not a photo's bytes");
        SetTimes(in + "/IMG_20190314_123005.jpg", LocalSeconds(2011, 3, 14));
        const std::time_t created = std::time(nullptr);
        while (std::time(nullptr) == created) {
            QTest::qSleep(20);
        }
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        Prepare(dialog, in);
        auto* nameBox = ControlOf<QCheckBox>(dialog, IDC_DATE_NAME);
        // The source boxes can be changed only after entry 3 of the time stamp list is chosen, so
        // this order is needed before the click below.
        QVERIFY(!nameBox->isEnabled());
        ControlOf<QComboBox>(dialog, IDC_TIME_STAMP)->setCurrentIndex(3);
        QVERIFY(nameBox->isEnabled());
        if (!nameRead) {
            // On its mark: the box is wider than its text.
            QTest::mouseClick(nameBox, Qt::LeftButton, {}, QPoint(4, nameBox->height() / 2));
            // Makes sure the click landed on the mark; otherwise the run would read the name after
            // all and fail with a misleading tree.
            QVERIFY(!nameBox->isChecked());
        }

        ClickStart(dialog);

        QCOMPARE(ListTree(in), sorted);
    }

    // The example is the first item of the folder in the box, named as the
    // run would name its folder, and follows the folder and the template.
    void theExampleFollowsTheFolderAndTheTemplate() {
        TempDir root;
        const std::string in = MakePhotos(root);
        const std::string other = root / "other";
        WriteFile(other + "/IMG_1.jpg", "x");
        SetTimes(other + "/IMG_1.jpg", LocalSeconds(2015, 6, 2));
        // Month names in English, whatever the machine's language.
        const ScopedEnvironmentValue language("LC_ALL", "C");
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        QTest::mouseClick(dialog.Control(IDC_MORE_OPTIONS), Qt::LeftButton);
        // With an empty folder box the line falls back to a made-up photo, sorted by year alone
        // under the default choices.
        QCOMPARE(Example(dialog), QStringLiteral("Example: 2019/IMG_1234.jpg"));
        QTest::keyClicks(dialog.Control(IDC_INPUT_FOLDER), ToQString(in));
        // "Trip" sorts before "a.jpg".
        QCOMPARE(Example(dialog), QStringLiteral("Example: 2013/Trip"));
        TypeTemplate(dialog, QStringLiteral("%Y/%m %B"));
        QCOMPARE(Example(dialog), QStringLiteral("Example: 2013/01 January/Trip"));
        auto* folder = ControlOf<QLineEdit>(dialog, IDC_INPUT_FOLDER);
        // Replaces the whole path in one step; typing would add the second path to the end of the
        // first.
        folder->setText(ToQString(other));
        QCOMPARE(Example(dialog), QStringLiteral("Example: 2015/06 June/IMG_1.jpg"));
        // 12:00 on 2 June counts for 1 June when the day starts at 13:00.
        TypeTemplate(dialog, QStringLiteral("%Y-%m-%d"));
        // Noon on 2 June stays on 2 June here, which shows that the default day start lies no
        // later than noon and gives the next check its starting point.
        QCOMPARE(Example(dialog), QStringLiteral("Example: 2015-06-02/IMG_1.jpg"));
        auto* dayStart = ControlOf<QLineEdit>(dialog, IDC_DAY_START);
        dayStart->selectAll();
        // The digits replace the selected time and are typed without a separator.
        QTest::keyClicks(dayStart, QStringLiteral("1300"));
        QCOMPARE(Example(dialog), QStringLiteral("Example: 2015-06-01/IMG_1.jpg"));
    }
};

}  // namespace norvane::testing

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it is included
// below, after the definition. Qt Test finds the test slots through that generated code.
NORVANE_QTEST_MAIN(norvane::testing::MoreOptionsTest)
#include "more_options_test.moc"
