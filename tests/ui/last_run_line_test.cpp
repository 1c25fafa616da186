// The line under the folder box that offers the choices of the folder's last
// run, in the real dialog, over real folders sorted by the real engine into a
// temporary state folder.

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <ctime>
#include <memory>
#include <variant>

#include "engine/sort/folder_template.h"
#include "engine/sort/sort_run.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"
#include "tests/ui/qt_test_main.h"
#include "tests/ui/ui_test_support.h"
#include "ui/date_text.h"
#include "ui/last_run_line.h"
#include "ui/last_run_lookup.h"
#include "ui/main_dialog.h"
#include "ui/resource_ids.h"

namespace norvane::testing {
namespace {

// Long enough for a look after the pause in typing to have answered.
constexpr int kAnswerWaitMs = 5000;

// Gives null when the id is unknown or the control is of another kind, since that is what
// qobject_cast returns. The tests use the result without a check, so the type named at each call
// has to be the one the dialog really builds for that id.
template <typename Control>
Control* ControlOf(const CNorvaneDlg& dialog, int id) {
    return qobject_cast<Control*>(dialog.Control(id));
}

}  // namespace

// Each test sorts a fresh Photos folder with RunSort, which logs the run inside the temporary
// state folder, and then opens a dialog that finds the run by the folder typed. The run has to be
// finished before the folder is entered, as the lookup reads what is logged by then.
class LastRunLineTest : public QObject {
    Q_OBJECT

private:
    // Declared before m_stateHome, whose folder lies inside this one, so that even without
    // cleanup() the members would be destroyed in the right order, the inner one first.
    std::unique_ptr<TempDir> m_dir;
    std::unique_ptr<ScopedStateHome> m_stateHome;
    std::string m_photos;

    // A run of Photos with these choices, as Start makes one.
    void Sort(FolderDepth depth, FolderLayout layout, GroupNames names) {
        // Gives the run a file to sort. The name carries the current second, so two calls within
        // the same second write the same name.
        WriteFile(m_photos + "/a" + std::to_string(std::time(nullptr)) + ".jpg", "a");
        SortSettings settings;
        settings.inputPath = m_photos;
        settings.depth = depth;
        settings.layout = layout;
        settings.names = names;
        RunOptions options;
        options.makeBackup = false;
        options.logPath = m_stateHome->logPath();
        // Lies 1000 seconds ahead of the clock, so the file written a moment ago is older than the
        // start of the run.
        options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
        ScriptedAsker asker;
        // On a failure QCOMPARE leaves just this helper. The calling test goes on, though it is
        // already marked as failed.
        QCOMPARE(RunSort(settings, asker, options).ending, RunEnding::Completed);
    }

    static QLabel* Line(const CNorvaneDlg& dialog) {
        return ControlOf<QLabel>(dialog, IDC_LAST_RUN);
    }

    static QString Today() { return DateText(QDate::currentDate()); }

private slots:
    void init() {
        m_dir = std::make_unique<TempDir>();
        m_stateHome = std::make_unique<ScopedStateHome>(*m_dir / "state");
        // Beside the state folder and not above it, so the log is never among the files to sort.
        m_photos = *m_dir / "Photos";
        MakeFolders(m_photos);
    }

    void cleanup() {
        // The state folder goes first because it lies inside m_dir.
        m_stateHome.reset();
        m_dir.reset();
    }

    void offersTheChoicesThatDifferAndAClickSetsThem() {
        // Two runs with nothing in common: the text expected below is that of the second, so the
        // latest run is the one offered.
        Sort(FolderDepth::Month, FolderLayout::MultipleLevel, GroupNames::Plain);
        Sort(FolderDepth::Day, FolderLayout::SingleLevel, GroupNames::Padded);
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        QVERIFY(!Line(dialog)->isVisible());

        QTest::keyClicks(dialog.Control(IDC_INPUT_FOLDER), ToQString(m_photos));
        // The answer comes after a pause in typing, so the check keeps the event loop running and
        // repeats until the line shows or 5000 ms are over.
        QTRY_VERIFY_WITH_TIMEOUT(Line(dialog)->isVisible(), kAnswerWaitMs);
        QCOMPARE(Line(dialog)->text(),
                 QStringLiteral("Sorted on %1 by day, joined names, zero-padded: "
                                "<a href=\"use\">use these settings</a>")
                     .arg(Today()));
        // The whole line fits in the input frame, under the folder box.
        const QRect line = Line(dialog)->geometry();
        // A wrapped text needs more height the narrower the label is; heightForWidth gives the
        // need at the width the label really has.
        QVERIFY(line.height() >= Line(dialog)->heightForWidth(line.width()));
        QVERIFY(line.top() >= dialog.Control(IDC_INPUT_FOLDER)->geometry().bottom());
        QVERIFY(line.top() >= dialog.Control(IDC_BROWSE)->geometry().bottom());
        const auto frames = dialog.findChildren<QGroupBox*>();
        QVERIFY(std::any_of(frames.begin(), frames.end(), [&](const QGroupBox* frame) {
            return frame->geometry().contains(line) &&
                   frame->geometry().contains(dialog.Control(IDC_INPUT_FOLDER)->geometry());
        }));
        // The label itself is hit at its centre, so no other control covers the link.
        QCOMPARE(dialog.childAt(line.center()), Line(dialog));

        // Sent straight from the label, which spares finding the link's pixels. The argument is
        // the href in the text above.
        emit Line(dialog)->linkActivated(QStringLiteral("use"));

        QCOMPARE(ControlOf<QComboBox>(dialog, IDC_DEPTH)->currentData().toInt(),
                 static_cast<int>(FolderDepth::Day));
        QVERIFY(ControlOf<QRadioButton>(dialog, IDC_SINGLE_LEVEL)->isChecked());
        QVERIFY(!ControlOf<QRadioButton>(dialog, IDC_MULTIPLE_LEVEL)->isChecked());
        QVERIFY(ControlOf<QCheckBox>(dialog, IDC_PADDED_NAMES)->isChecked());
        QCOMPARE(ControlOf<QComboBox>(dialog, IDC_TIME_STAMP)->currentIndex(), 0);
        QCOMPARE(ControlOf<QComboBox>(dialog, IDC_SUBFOLDER)->currentIndex(), 0);
        QCOMPARE(ControlOf<QLineEdit>(dialog, IDC_INPUT_FOLDER)->text(), ToQString(m_photos));
        QVERIFY(!Line(dialog)->isVisible());
    }

    // A run with folder and file name templates is offered with them, and a
    // click puts them into the boxes of More options.
    void offersTheTemplatesOfTheRunAndAClickSetsThem() {
        SortSettings settings;
        settings.inputPath = m_photos;
        // Parse returns either a template or something else in a variant. The two checks below end
        // the test before std::get could throw on the wrong alternative.
        auto folders = FolderTemplate::Parse("%Y/%m", EnglishNames());
        auto files = FolderTemplate::ParseFileName("%Y%m%d-{name}", EnglishNames());
        QVERIFY(std::holds_alternative<FolderTemplate>(folders));
        QVERIFY(std::holds_alternative<FolderTemplate>(files));
        settings.folderTemplate =
            std::make_shared<const FolderTemplate>(std::get<FolderTemplate>(std::move(folders)));
        settings.renameTemplate =
            std::make_shared<const FolderTemplate>(std::get<FolderTemplate>(std::move(files)));
        settings.lowerExtension = true;
        WriteFile(m_photos + "/a.JPG", "a");
        RunOptions options;
        options.makeBackup = false;
        options.logPath = m_stateHome->logPath();
        options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
        ScriptedAsker asker;
        QCOMPARE(RunSort(settings, asker, options).ending, RunEnding::Completed);
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));

        QTest::keyClicks(dialog.Control(IDC_INPUT_FOLDER), ToQString(m_photos));
        QTRY_VERIFY_WITH_TIMEOUT(Line(dialog)->isVisible(), kAnswerWaitMs);
        // arg() replaces place markers made of a percent sign and digits, so %1 becomes the date
        // while %Y, %m and %d stay as they are.
        QCOMPARE(Line(dialog)->text(),
                 QStringLiteral("Sorted on %1 by folders %Y/%m, files named %Y%m%d-{name}, "
                                "lower-case extension: <a href=\"use\">use these settings</a>")
                     .arg(Today()));

        emit Line(dialog)->linkActivated(QStringLiteral("use"));

        QCOMPARE(ControlOf<QComboBox>(dialog, IDC_FOLDER_NAMES)->currentIndex(), 1);
        QCOMPARE(ControlOf<QLineEdit>(dialog, IDC_FOLDER_TEMPLATE)->text(),
                 QStringLiteral("%Y/%m"));
        QCOMPARE(ControlOf<QComboBox>(dialog, IDC_FILE_NAMES)->currentIndex(), 1);
        QCOMPARE(ControlOf<QLineEdit>(dialog, IDC_FILE_TEMPLATE)->text(),
                 QStringLiteral("%Y%m%d-{name}"));
        QVERIFY(ControlOf<QCheckBox>(dialog, IDC_LOWER_EXTENSION)->isChecked());
        // isVisible() needs all parents shown too, so this also proves that the click opened More
        // options.
        QVERIFY(dialog.Control(IDC_FILE_TEMPLATE)->isVisible());
        QVERIFY(!Line(dialog)->isVisible());

        // The names kept again: the run differs in them only.
        ControlOf<QComboBox>(dialog, IDC_FILE_NAMES)->setCurrentIndex(0);
        // Checked without waiting: the run already found is compared again as soon as a choice
        // changes.
        QVERIFY(Line(dialog)->isVisible());
        // The folder template matches again by now, yet the text still names it: the line
        // describes the whole run and not just the difference.
        QVERIFY2(Line(dialog)->text().contains(QStringLiteral(
                     "by folders %Y/%m, files named %Y%m%d-{name}, lower-case extension:")),
                 qPrintable(Line(dialog)->text()));
    }

    void hidesWhenTheChoicesMatchAndWhenTheFolderChanges() {
        Sort(FolderDepth::Hour, FolderLayout::MultipleLevel, GroupNames::Plain);
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        auto* depth = ControlOf<QComboBox>(dialog, IDC_DEPTH);
        auto* edit = ControlOf<QLineEdit>(dialog, IDC_INPUT_FOLDER);
        // The run was made without the closing slash, so this spelling has to lead to the same
        // folder.
        QTest::keyClicks(edit, ToQString(m_photos) + QStringLiteral("/"));
        QTRY_VERIFY_WITH_TIMEOUT(Line(dialog)->isVisible(), kAnswerWaitMs);
        QVERIFY(
            Line(dialog)->text().startsWith(QStringLiteral("Sorted on %1 by hour: ").arg(Today())));

        depth->setCurrentIndex(depth->findData(static_cast<int>(FolderDepth::Hour)));
        QVERIFY(!Line(dialog)->isVisible());
        depth->setCurrentIndex(depth->findData(static_cast<int>(FolderDepth::Minute)));
        QVERIFY(Line(dialog)->isVisible());

        // Another folder: hidden at once, and it stays so for a folder never
        // sorted.
        QTest::keyClicks(edit, QStringLiteral("x"));
        QVERIFY(!Line(dialog)->isVisible());
        // Nothing is expected to appear, so there is nothing to poll for; four pauses give a
        // lookup for the new text time to answer.
        QTest::qWait(LastRunLookup::kPauseMs * 4);
        QVERIFY(!Line(dialog)->isVisible());
        QVERIFY(!dialog.lastRunLine()->lastRun());
        // Back to the sorted folder: offered again.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTRY_VERIFY_WITH_TIMEOUT(Line(dialog)->isVisible(), kAnswerWaitMs);
    }

    // Nothing is stored: the dialog opens with its defaults whatever was
    // sorted before, the folder given or not, until the line is clicked.
    void everyStartShowsTheDefaults() {
        // All three choices differ from the defaults, so any that leaked into the new dialog would
        // fail a check below.
        Sort(FolderDepth::Second, FolderLayout::SingleLevel, GroupNames::Padded);
        CNorvaneDlg dialog;
        dialog.ShowInputFolder(ToQString(m_photos));
        QVERIFY(ShowActive(dialog));
        QTRY_VERIFY_WITH_TIMEOUT(Line(dialog)->isVisible(), kAnswerWaitMs);
        QCOMPARE(ControlOf<QComboBox>(dialog, IDC_DEPTH)->currentIndex(), 0);
        QVERIFY(ControlOf<QRadioButton>(dialog, IDC_MULTIPLE_LEVEL)->isChecked());
        QVERIFY(!ControlOf<QCheckBox>(dialog, IDC_PADDED_NAMES)->isChecked());
    }

    void theFolderATextNames() {
        const ScopedEnvironmentValue home("HOME", "/home/someone");
        // The tilde becomes the value of HOME and both closing slashes go. The root alone keeps
        // its slash, and a relative or empty text names no folder, which is told by an empty
        // string.
        QCOMPARE(FolderNamedBy(QStringLiteral("~/Photos//")), std::string("/home/someone/Photos"));
        QCOMPARE(FolderNamedBy(QStringLiteral("/")), std::string("/"));
        QCOMPARE(FolderNamedBy(QStringLiteral("Photos")), std::string());
        QCOMPARE(FolderNamedBy(QString()), std::string());
    }
};

}  // namespace norvane::testing

NORVANE_QTEST_MAIN(norvane::testing::LastRunLineTest)
#include "last_run_line_test.moc"
