// The Start command over real folders, with the real engine: only the person
// (message-box answers, the folder picker) and the file manager stand in.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

#include "engine/sort/sort_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/unmovable.h"
#include "tests/ui/qt_test_main.h"
#include "tests/ui/ui_test_support.h"
#include "ui/conflict_dialog.h"
#include "ui/error_dialog.h"
#include "ui/main_dialog.h"
#include "ui/progress_window.h"
#include "ui/resource_ids.h"
#include "ui/run_messages.h"

namespace norvane::testing {
namespace {

using Tree = std::vector<std::string>;

// The cast gives null when the control under that id is not a line edit. Callers use the result
// unchecked, so a change of the widget's type would crash the tests here instead of failing a
// comparison.
QLineEdit* PathEdit(const CNorvaneDlg& dialog) {
    return qobject_cast<QLineEdit*>(dialog.Control(IDC_INPUT_FOLDER));
}

// Sends real key events one character at a time, so the edit's own input handling runs as it would
// for a person. The keys add to what the edit holds: the path comes out right because it is typed
// into a dialog just built, whose edit is still empty.
void TypePath(CNorvaneDlg& dialog, const QString& path) {
    QTest::keyClicks(PathEdit(dialog), path);
}

// The click returns while the run is still going on in its worker, so the wait is what lets the
// caller look at the results. A failed QVERIFY leaves this helper and not the calling test, which
// then goes on to its own checks.
void ClickStart(CNorvaneDlg& dialog) {
    QTest::mouseClick(dialog.Control(IDC_START), Qt::LeftButton);
    QVERIFY(WaitUntilIdle(dialog));
}

// The index is the zero-based position in the list, so reordering a combo box's entries changes
// what the tests pick. For IDC_DEPTH, 0 groups by year, 1 by month and 2 by day; for
// IDC_TIME_STAMP, 3 is Date Taken.
void Choose(CNorvaneDlg& dialog, int boxId, int index) {
    qobject_cast<QComboBox*>(dialog.Control(boxId))->setCurrentIndex(index);
}

// The photos in a folder whose name leaves no room for "backup" after it:
// the backup's name is longer than any name can be, so its copy fails.
std::string MakePhotosWithNoRoomForABackup(const TempDir& root) {
    // The usual limit for one name on Linux file systems is 255 bytes. The folder's 250 fit, but
    // with the 6 of "backup" the copy would need 256, so making it fails while the folder itself
    // stays fully usable.
    const std::string made = MakePhotos(root);
    const std::string in = root / std::string(250, 'p');
    // If the rename fails, the photos are still under their first name and that path is returned.
    // A backup then has room, so the callers fail at their check that the error dialog opened.
    if (::rename(made.c_str(), in.c_str()) != 0) {
        return made;
    }
    return in;
}

// Looks at the entry itself and does not follow a link, so a link whose target is gone still
// counts as existing. This matters for the checks that nothing was left behind.
bool Exists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

}  // namespace

class StartCommandTest : public QObject {
    Q_OBJECT

private:
    // Holds the program's state apart from the folder being sorted, so listings of a test's own
    // root show the photos and their backup but no log. It is declared before m_stateHome, which
    // uses its path, and so is destroyed after it.
    std::unique_ptr<TempDir> m_state;
    // Both are pointers because one test object serves the whole program, while the state has to
    // be new for each test.
    std::unique_ptr<ScopedStateHome> m_stateHome;

    // For runs that placed everything and asked nothing: the count of exactly one box also fails
    // the test if a question, a refusal or a second message was shown. The size is compared first
    // because a failed comparison returns, so front() is not reached on an empty list.
    void ExpectAllDone(const StandIns& standIns) {
        QCOMPARE(standIns.boxes().size(), size_t{1});
        const MessageBoxRequest& box = standIns.boxes().front().request;
        QCOMPARE(box.text, QStringLiteral("All done, Click Ok to open output."));
        QCOMPARE(box.caption, QCoreApplication::applicationName());
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

private slots:
    // Runs before each test and again before each data row. A fresh state folder is what lets
    // tests expect lastRunStart() to be 0 and the log to be absent until a run has really started.
    void init() {
        m_state = std::make_unique<TempDir>();
        m_stateHome = std::make_unique<ScopedStateHome>(m_state->path());
    }

    // The state home goes before the folder its path lies in. Qt Test calls this after a failed
    // test as well, so one failure does not leave its state to the next test.
    void cleanup() {
        m_stateHome.reset();
        m_state.reset();
    }

    // ListTree ends a folder's name with a slash. With one level the date's numbers are joined
    // without padding or separators: 14 March 2011 becomes 2011314 and 1 July 2012 becomes 201271.
    void aWholeRunSortsTheFolderAndOpensIt_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("singleLevel");
        QTest::addColumn<Tree>("sorted");
        // The subfolder moves whole: Trip keeps its name inside the year, and c.jpg stays in it
        // without being grouped on its own.
        QTest::newRow("years, nested")
            << 0 << false << Tree{"2011/", "2011/a.jpg", "2012/",          "2012/b.jpg",
                                  "2013/", "2013/Trip/", "2013/Trip/c.jpg"};
        // A moved subfolder takes the group's name followed by its own.
        QTest::newRow("days, one level")
            << 2 << true << Tree{"2011314/",     "2011314/a.jpg", "201271/",
                                 "201271/b.jpg", "201315Trip/",   "201315Trip/c.jpg"};
    }

    void aWholeRunSortsTheFolderAndOpensIt() {
        QFETCH(int, depth);
        QFETCH(bool, singleLevel);
        QFETCH(Tree, sorted);
        TempDir root;
        const std::string in = MakePhotos(root);
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        Choose(dialog, IDC_DEPTH, depth);
        // The click toggles the box. It starts unchecked, so one click turns the option on, and
        // the nested row gets its layout by leaving it alone.
        if (singleLevel) {
            QTest::mouseClick(dialog.Control(IDC_SINGLE_LEVEL), Qt::LeftButton);
        }

        ClickStart(dialog);

        QCOMPARE(ListTree(in), sorted);
        // The backup's name is the folder's path with "backup" joined straight on, so it lands
        // beside the folder. Its listing must equal the tree from before the sort, which shows
        // that the copy was finished before the first item moved.
        QCOMPARE(ListTree(in + "backup"), kUnsorted);
        ExpectAllDone(standIns);
        // The URL ends in a slash, which QUrl counts in a comparison, so the same path without it
        // would fail here.
        QCOMPARE(standIns.openedUrls(),
                 std::vector<QUrl>{QUrl::fromLocalFile(ToQString(in + "/"))});
        QVERIFY(standIns.pickerTitles().empty());
        // The edit keeps the typed text; the dialog is ready for the next run.
        QCOMPARE(PathEdit(dialog)->text(), ToQString(in));
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.Control(IDC_START)->isEnabled());
        QVERIFY(!dialog.runInProgress());
        QVERIFY(m_stateHome->lastRunStart() > 0);
        QVERIFY(Exists(m_stateHome->logPath()));
    }

    // Three ways to a date in one run. IMG_1.jpg goes by its date taken (2011/03) and not by its
    // last write in October 2020. IMG_1.AAE follows the photo whose name it shares, although it
    // was written just now. notes.txt holds no date taken and falls back to its last write,
    // 2018/01. Padding gives 03 where the month would otherwise be 3.
    void dateTakenWithPaddedNamesGroupsAPhotoByItsShot() {
        TempDir root;
        const std::string in = root / "in";
        MakePhoto(in + "/IMG_1.jpg", PhotoFormat::Jpeg, {"2011:03:04 05:06:07", {}, {}, {}, {}});
        SetTimes(in + "/IMG_1.jpg", LocalSeconds(2020, 10, 11));
        WriteFile(in + "/IMG_1.AAE", "edits");
        WriteFile(in + "/notes.txt", "n");
        SetTimes(in + "/notes.txt", LocalSeconds(2018, 1, 2));
        const std::time_t created = std::time(nullptr);
        // A run leaves alone what is newer than its start, and the start is kept in whole seconds.
        // A file written at 100.9 s would look newer than a run recorded as 100, so the test waits
        // until the clock shows the next second before it starts one.
        while (std::time(nullptr) == created) {
            QTest::qSleep(20);
        }
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        Choose(dialog, IDC_DEPTH, 1);
        Choose(dialog, IDC_TIME_STAMP, 3);
        QTest::mouseClick(dialog.Control(IDC_PADDED_NAMES), Qt::LeftButton);

        ClickStart(dialog);

        QCOMPARE(ListTree(in), (Tree{"2011/", "2011/03/", "2011/03/IMG_1.AAE", "2011/03/IMG_1.jpg",
                                     "2018/", "2018/01/", "2018/01/notes.txt"}));
        ExpectAllDone(standIns);
    }

    // The shift keeps a photo of 02:30 on its day (04:30 after it); the
    // file's 03:00 counts for the day before.
    void theClockOptionsShiftPhotosAndStartTheDayLater() {
        TempDir root;
        const std::string in = root / "in";
        // Without the shift, 02:30 would fall before the day's start at 04:00 and the photo would
        // land in 2011/3/3. With two hours added it is 04:30 and stays in 2011/3/4, so the
        // expected path proves that the shift is applied before the day is chosen.
        MakePhoto(in + "/IMG_1.jpg", PhotoFormat::Jpeg, {"2011:03:04 02:30:00", {}, {}, {}, {}});
        SetTimes(in + "/IMG_1.jpg", LocalSeconds(2020, 10, 11));
        WriteFile(in + "/notes.txt", "n");
        // At 03:00 the file is before the day's start and goes to 1 January. Had the photos' shift
        // been applied to it too, it would be 05:00 and land in 2018/1/2.
        SetTimes(in + "/notes.txt", LocalSeconds(2018, 1, 2, 3, 0));
        const std::time_t created = std::time(nullptr);
        while (std::time(nullptr) == created) {
            QTest::qSleep(20);
        }
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        Choose(dialog, IDC_DEPTH, 2);
        Choose(dialog, IDC_TIME_STAMP, 3);
        // The blanks around the value and the empty entry after the semicolon are part of the
        // test: both have to be ignored, not reported as a shift that is not understood.
        QTest::keyClicks(dialog.Control(IDC_CLOCK_SHIFT), QStringLiteral(" +02:00 ; "));
        auto* dayStart = qobject_cast<QLineEdit*>(dialog.Control(IDC_DAY_START));
        // The edit already holds a time. Selecting all makes the first key replace it; otherwise
        // the digits would be added to the old value.
        dayStart->selectAll();
        // The digits go in without a colon, as the edit puts that in itself: 0400 is taken as
        // 04:00.
        QTest::keyClicks(dayStart, QStringLiteral("0400"));

        ClickStart(dialog);

        QCOMPARE(ListTree(in), (Tree{"2011/", "2011/3/", "2011/3/4/", "2011/3/4/IMG_1.jpg", "2018/",
                                     "2018/1/", "2018/1/1/", "2018/1/1/notes.txt"}));
        ExpectAllDone(standIns);
    }

    // The last column is the beginning of the message and not all of it, since the test compares
    // with startsWith.
    void aClockOptionNotUnderstoodIsSaidAndNothingStarts_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        // The first entry is valid and the second is not. The message quotes the second alone, so
        // the person sees which part of a longer list to correct.
        QTest::newRow("shift") << IDC_CLOCK_SHIFT << QStringLiteral("+01:00; Pixel 3=+1h")
                               << QStringLiteral(
                                      "The clock shift \"Pixel 3=+1h\" is not understood.");
        // Grouped by the last write, which is never shifted.
        QTest::newRow("shift of file times")
            << IDC_CLOCK_SHIFT << QStringLiteral("+01:00")
            << QStringLiteral(
                   "A clock shift moves the dates taken read from the photos: choose "
                   "Date Taken under Group by time");
        // The message shows "25:" although 25 was typed, because the colon belongs to the edit's
        // text even when no minutes follow.
        QTest::newRow("day start")
            << IDC_DAY_START << QStringLiteral("25")
            << QStringLiteral("The day's start \"25:\" is not a time of day.");
    }

    void aClockOptionNotUnderstoodIsSaidAndNothingStarts() {
        QFETCH(int, id);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        TempDir root;
        const std::string in = MakePhotos(root);
        // Lists the root and not just the input folder, so that a backup made beside it before the
        // refusal would also show as a change.
        const Tree before = ListTree(root.path());
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        auto* edit = qobject_cast<QLineEdit*>(dialog.Control(id));
        edit->selectAll();
        QTest::keyClicks(edit, typed);

        ClickStart(dialog);

        QCOMPARE(standIns.boxes().size(), size_t{1});
        QVERIFY2(standIns.boxes().front().request.text.startsWith(said),
                 qPrintable(standIns.boxes().front().request.text));
        QCOMPARE(ListTree(root.path()), before);
        // The focus has to land on the field with the mistake. Qt reports a focus widget just for
        // an active window, which is why the dialog is shown with ShowActive.
        QCOMPARE(QApplication::focusWidget(), dialog.Control(id));
    }

    // Feeds RunSummaryText a report filled by hand, so no folder or dialog is needed. The counts
    // are made up and need not add up: 3, 2, 4, 1 and 1 make 11 against 5 placed and 1 failed, and
    // the text prints them as they are.
    void theEndBoxOfARunByDateTakenSaysWhichClockGroupedTheItems() {
        RunReport report;
        report.placed = 5;
        report.failed = 1;
        report.byDateTaken = 3;
        report.byExportSidecar = 2;
        report.byFileName = 4;
        report.byModifiedTime = 1;
        report.withMainFile = 1;
        // One unbroken piece of text is compared, which fixes the order of the lines and that
        // nothing comes between them. A new line in this part of the summary has to be added here
        // too.
        QVERIFY(RunSummaryText(report).contains(
            QStringLiteral("Left alone (newer than the run): 0\nGrouped by date taken: 3\n"
                           "Grouped by date from an export's JSON file: 2\n"
                           "Grouped by date in the file name: 4\n"
                           "Grouped by modification time (no date taken): 1\n"
                           "Sidecars with their photo or video: 1\nFolders removed: 0\n")));
        report.byDateTaken = report.byExportSidecar = report.byModifiedTime = 0;
        report.withMainFile = 0;
        QVERIFY(RunSummaryText(report).contains(
            QStringLiteral("Grouped by date in the file name: 4\n")));
        // With the last of the counts at zero the whole group of lines goes, so a run by another
        // clock shows no row of zeros.
        report.byFileName = 0;
        QVERIFY(!RunSummaryText(report).contains(QStringLiteral("Grouped by")));
    }

    // One item left because it changed is enough to make EveryItemPlaced false, although nothing
    // failed or was skipped. The summary line for it appears just when its count is above zero.
    void anItemChangedSinceTheListingIsNotAllDone() {
        RunReport report;
        report.placed = 2;
        report.leftChanged = 1;
        QVERIFY(!EveryItemPlaced(report));
        QVERIFY(RunSummaryText(report).contains(
            QStringLiteral("Left alone (changed since it was listed): 1\n")));
        report.leftChanged = 0;
        QVERIFY(EveryItemPlaced(report));
        QVERIFY(!RunSummaryText(report).contains(QStringLiteral("changed since")));
    }

    // Return on the focused button must act like a click and start one run. The last check matters
    // because Return in a dialog can also accept and close it.
    void enterOnStartStartsARun() {
        TempDir root;
        const std::string in = MakePhotos(root);
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        dialog.Control(IDC_START)->setFocus();
        QTest::keyClick(dialog.Control(IDC_START), Qt::Key_Return);
        // The key press starts the run without ClickStart, so the test has to wait for the end
        // itself before it reads the folder.
        QVERIFY(WaitUntilIdle(dialog));
        QVERIFY(Exists(in + "/2011/a.jpg"));
        ExpectAllDone(standIns);
        QVERIFY(dialog.isVisible());
    }

    // Here the key goes to the edit and not to the button. The single box that ExpectAllDone
    // demands also shows that one Return does not start two runs.
    void enterInTheFolderBoxStartsARun() {
        TempDir root;
        const std::string in = MakePhotos(root);
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        QTest::keyClick(PathEdit(dialog), Qt::Key_Return);
        QVERIFY(WaitUntilIdle(dialog));
        QVERIFY(Exists(in + "/2011/a.jpg"));
        ExpectAllDone(standIns);
        QVERIFY(dialog.isVisible());
    }

    void anEmptyPathWithThePickerCancelledDoesNothing() {
        TempDir root;
        const std::string in = MakePhotos(root);
        const QString before = QDir::currentPath();
        // The photos are made the current folder so that a mistake would show: if an empty path
        // were resolved against the current folder, the photos would be sorted and the comparison
        // with kUnsorted would fail.
        QVERIFY(QDir::setCurrent(ToQString(in)));
        StandIns standIns;
        standIns.ChooseFolder(QString());
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        ClickStart(dialog);
        // Put back before the checks, as a failed check returns at once and would leave the
        // process inside a temporary folder that is about to be removed.
        QDir::setCurrent(before);

        QCOMPARE(standIns.pickerTitles(),
                 std::vector<QString>{QStringLiteral("Please select source path")});
        QVERIFY(standIns.boxes().empty());
        QVERIFY(standIns.openedUrls().empty());
        QCOMPARE(ListTree(in), kUnsorted);
        QVERIFY(!Exists(in + "backup"));
        // No log and a last start of 0 show that no run was begun, which goes further than finding
        // the photos unmoved.
        QVERIFY(!Exists(m_stateHome->logPath()));
        QCOMPARE(m_stateHome->lastRunStart(), 0);
        QCOMPARE(PathEdit(dialog)->text(), QString());
    }

    // One click is enough: the picked path is put into the edit and the same Start carries on with
    // it. The end box and the opened folder are those of a typed path.
    void aFolderPickedAtStartIsSortedAtOnce() {
        TempDir root;
        const std::string in = MakePhotos(root);
        StandIns standIns;
        standIns.ChooseFolder(ToQString(in));
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        ClickStart(dialog);

        QCOMPARE(standIns.pickerTitles().size(), size_t{1});
        QCOMPARE(PathEdit(dialog)->text(), ToQString(in));
        QVERIFY(Exists(in + "/2011/a.jpg"));
        ExpectAllDone(standIns);
        QCOMPARE(standIns.openedUrls(),
                 std::vector<QUrl>{QUrl::fromLocalFile(ToQString(in + "/"))});
    }

    // The reasons are beginnings of messages. The paths in them are already tidied: a trailing
    // slash is gone, so R/missing/ is reported as R/missing, and ~ is replaced by the home folder.
    void aFolderASortWouldWreckIsRefusedAndNothingStarts_data() {
        QTest::addColumn<QString>("typed");  // "R/" stands for the test's folder
        QTest::addColumn<QString>("reason");
        QTest::newRow("relative") << QStringLiteral("in")
                                  << QStringLiteral("Type a full path or pick the folder with ...");
        QTest::newRow("a file") << QStringLiteral("R/afile.txt")
                                << QStringLiteral("'R/afile.txt' is not a folder.");
        QTest::newRow("missing") << QStringLiteral("R/missing/")
                                 << QStringLiteral("'R/missing' does not exist.");
        QTest::newRow("home") << QStringLiteral("~")
                              << QStringLiteral("'R/home' is your home folder");
        QTest::newRow("above home")
            << QStringLiteral("R") << QStringLiteral("'R' holds your home folder");
        // From here on the rows name real folders of the machine and not the test's own. The
        // refusal therefore has to come before any file is touched, and a new row should name a
        // folder that the rules are known to refuse.
        QTest::newRow("root") << QStringLiteral("/")
                              << QStringLiteral("'/' is the top of the file system");
        QTest::newRow("system") << QStringLiteral("/var/")
                                << QStringLiteral("'/var' is a system folder");
        QTest::newRow("homes") << QStringLiteral("/home")
                               << QStringLiteral("'/home' holds the home folders of the users");
        QTest::newRow("mounts") << QStringLiteral("/media/")
                                << QStringLiteral("'/media' is where drives are mounted");
    }

    void aFolderASortWouldWreckIsRefusedAndNothingStarts() {
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        TempDir root;
        MakePhotos(root);
        WriteFile(root / "afile.txt", "text");
        MakeFolders(root / "home");
        // HOME points into the test's folder, so the rows about the home folder need not name the
        // real one. With root/home as home, the root itself becomes a folder that holds it.
        const ScopedEnvironmentValue home("HOME", root / "home");
        const QString rootPath = ToQString(root.path());
        // Replaces every capital R in the typed path, so a new row must not contain another one.
        // In the reason the quote is matched as well, which keeps the replacement to the quoted
        // path and leaves an R elsewhere in the sentence as it is.
        typed.replace(QStringLiteral("R"), rootPath);
        reason.replace(QStringLiteral("'R"), QStringLiteral("'") + rootPath);
        const Tree before = ListTree(root.path());
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, typed);
        ClickStart(dialog);

        QCOMPARE(standIns.boxes().size(), size_t{1});
        const MessageBoxRequest& box = standIns.boxes().front().request;
        QVERIFY2(box.text.startsWith(reason), qPrintable(box.text));
        QCOMPARE(box.caption, QCoreApplication::applicationName());
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // No backup, no "afile.txtbackup", no log, nothing opened.
        QCOMPARE(ListTree(root.path()), before);
        QVERIFY(!Exists(m_stateHome->logPath()));
        QVERIFY(standIns.openedUrls().empty());
        QCOMPARE(m_stateHome->lastRunStart(), 0);
        // The text stays just as typed, so the person can correct it instead of starting over.
        QCOMPARE(PathEdit(dialog)->text(), typed);
    }

    // "~/" is the home folder and trailing slashes go: the backup lands
    // beside the folder, not inside it.
    void aFolderTypedWithTildeAndSlashIsSortedWithItsBackupBesideIt() {
        TempDir root;
        const std::string in = MakePhotos(root);
        const ScopedEnvironmentValue home("HOME", root.path());
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        // With HOME set to the root, this text resolves to root/in. If the two slashes were kept,
        // joining "backup" would give in//backup, a folder inside the one being sorted.
        TypePath(dialog, QStringLiteral("~/in//"));
        ClickStart(dialog);

        QVERIFY(Exists(in + "/2011/a.jpg"));
        QCOMPARE(ListTree(in + "backup"), kUnsorted);
        ExpectAllDone(standIns);
        QCOMPARE(standIns.openedUrls(),
                 std::vector<QUrl>{QUrl::fromLocalFile(ToQString(in + "/"))});
    }

    // Unchecked, the box makes Start sort without a backup and without the
    // question about going on without one.
    void startWithTheBackupBoxUncheckedMakesNoBackupAndAsksNothing() {
        TempDir root;
        const std::string in = MakePhotos(root);
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        auto* backupBox = qobject_cast<QCheckBox*>(dialog.Control(IDC_BACKUP_FIRST));
        // Backing up first is the setting a new dialog starts with. The test checks this because
        // the click toggles: from an unchecked box it would turn the backup on.
        QVERIFY(backupBox->isChecked());
        QTest::mouseClick(backupBox, Qt::LeftButton);
        QVERIFY(!backupBox->isChecked());

        ClickStart(dialog);

        QVERIFY(!Exists(in + "backup"));
        QCOMPARE(ListTree(in), (Tree{"2011/", "2011/a.jpg", "2012/", "2012/b.jpg", "2013/",
                                     "2013/Trip/", "2013/Trip/c.jpg"}));
        // The one box allowed here is the end box, so the backup question cannot have been shown.
        ExpectAllDone(standIns);
    }

    // A backup whose copy fails: Skip leaves the backup unmade, and the
    // person then decides.
    void aFailedBackupAnsweredNoChangesNothing() {
        TempDir root;
        const std::string in = MakePhotosWithNoRoomForABackup(root);
        StandIns standIns;
        standIns.AnswerNextBox(QMessageBox::No);
        auto conflictWatcher =
            WhenModalOpens<ErrorDialog>([](ErrorDialog* error) { error->skipButton()->click(); });
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        // Typed with a trailing slash so that the last check can show that the edit keeps it
        // although the run works with the tidied path.
        TypePath(dialog, ToQString(in + "/"));
        ClickStart(dialog);

        QCOMPARE(standIns.boxes().size(), size_t{1});
        const MessageBoxRequest& question = standIns.boxes().front().request;
        QCOMPARE(question.text, QStringLiteral("Continue Without Backup?"));
        QCOMPARE(question.caption,
                 QStringLiteral("We strongly recommended you backup before start!"));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        // No is the default, so a person who just presses Return does not begin a sort without a
        // backup.
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QCOMPARE(question.icon, QMessageBox::NoIcon);
        // Shows that the question came after a copy that really failed. Without this check the
        // test could pass with a question asked for some other reason.
        QVERIFY(conflictWatcher->fired());
        QCOMPARE(ListTree(in), kUnsorted);
        QVERIFY(standIns.openedUrls().empty());
        QVERIFY(!Exists(m_stateHome->logPath()));
        QCOMPARE(PathEdit(dialog)->text(), ToQString(in + "/"));
    }

    // The same failed copy, answered with Yes. ExpectAllDone does not fit here since it allows a
    // single box: the question comes first and the end box second, and the folder is sorted as if
    // no backup had been wanted.
    void aFailedBackupAnsweredYesRuns() {
        TempDir root;
        const std::string in = MakePhotosWithNoRoomForABackup(root);
        StandIns standIns;
        standIns.AnswerNextBox(QMessageBox::Yes);
        auto conflictWatcher =
            WhenModalOpens<ErrorDialog>([](ErrorDialog* error) { error->skipButton()->click(); });
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in + "/"));
        ClickStart(dialog);

        QVERIFY(conflictWatcher->fired());
        QCOMPARE(standIns.boxes().size(), size_t{2});
        QCOMPARE(standIns.boxes()[0].request.text, QStringLiteral("Continue Without Backup?"));
        QCOMPARE(standIns.boxes()[1].request.text, QString::fromLatin1(kAllDoneText));
        QCOMPARE(ListTree(in), (Tree{"2011/", "2011/a.jpg", "2012/", "2012/b.jpg", "2013/",
                                     "2013/Trip/", "2013/Trip/c.jpg"}));
        QCOMPARE(standIns.openedUrls(),
                 std::vector<QUrl>{QUrl::fromLocalFile(ToQString(in + "/"))});
    }

    // The run starts when the person has answered the backup question, not
    // when it was asked: a file made while the question was open is older
    // than the run and is sorted with the rest.
    void theRunStartsAfterTheBackupQuestionIsAnswered() {
        TempDir root;
        const std::string in = MakePhotosWithNoRoomForABackup(root);
        StandIns standIns;
        std::int64_t answeredAt = 0;
        // The hook is called for every box, the end box included, hence the check of the text
        // before it acts. It works while the question is still open, which is the moment the new
        // file has to appear.
        standIns.OnBox([&](const MessageBoxRequest& box) {
            if (box.text != QStringLiteral("Continue Without Backup?")) {
                return;
            }
            WriteFile(in + "/new.jpg", "made while asked");
            // The last write is set to 14 March 2011 so that the file belongs in the 2011 folder
            // beside a.jpg.
            SetTimes(in + "/new.jpg", LocalSeconds(2011, 3, 14));
            const std::time_t asked = std::time(nullptr);
            // Makes the two moments differ in whole seconds. If the question was asked in second
            // 100, answeredAt becomes at least 101, and a start taken when the question was asked
            // would be at most 100 and fail the comparison below.
            while (std::time(nullptr) == asked) {
                QTest::qSleep(20);
            }
            answeredAt = std::time(nullptr);
        });
        standIns.AnswerNextBox(QMessageBox::Yes);
        auto conflictWatcher =
            WhenModalOpens<ErrorDialog>([](ErrorDialog* error) { error->skipButton()->click(); });
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        ClickStart(dialog);

        // Zero would mean that the hook never saw the question, and the comparison after it would
        // then hold for any start.
        QVERIFY(answeredAt > 0);
        QVERIFY2(m_stateHome->lastRunStart() >= answeredAt,
                 qPrintable(QStringLiteral("started %1, answered %2")
                                .arg(m_stateHome->lastRunStart())
                                .arg(answeredAt)));
        QVERIFY(Exists(in + "/2011/new.jpg"));
        QVERIFY(Exists(in + "/2011/a.jpg"));
    }

    // A folder whose name is not UTF-8, picked as Qt gives it (replacement
    // marks), is the folder that is backed up, sorted and opened.
    void aFolderNamedInAnotherEncodingIsSorted() {
        TempDir root;
        MakePhotos(root);
        // The hex escape ends at the t because t is not a hex digit. The two 0xE9 bytes are no
        // valid UTF-8 here, which is what makes the name impossible to keep in a QString without
        // loss.
        const std::string in = root / "Fotos \xe9t\xe9";  // Latin-1 "été"
        QVERIFY(std::rename((root / "in").c_str(), in.c_str()) == 0);
        StandIns standIns;
        // The decoded name holds replacement marks in place of the two bytes. The dialog therefore
        // gets a text that does not spell the folder's real name and must still find the right
        // folder on disk.
        standIns.ChooseFolder(QFile::decodeName(QByteArray::fromStdString(in)));
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        ClickStart(dialog);

        QCOMPARE(ListTree(in), (Tree{"2011/", "2011/a.jpg", "2012/", "2012/b.jpg", "2013/",
                                     "2013/Trip/", "2013/Trip/c.jpg"}));
        QCOMPARE(ListTree(in + "backup"), kUnsorted);
        ExpectAllDone(standIns);
        QCOMPARE(standIns.openedUrls().size(), size_t{1});
        // Compares bytes and not strings. The fully encoded path is plain ASCII with %E9 for each
        // odd byte, and decoding the percent signs gives back the name as it is on disk; a
        // comparison of QStrings could pass with replacement marks on both sides.
        QCOMPARE(QByteArray::fromPercentEncoding(
                     standIns.openedUrls().front().path(QUrl::FullyEncoded).toLatin1()),
                 QByteArray::fromStdString(in + "/"));
    }

    // The question comes from the engine's worker thread and is answered in
    // the real dialog, over the progress window, while the main dialog's
    // choices are locked.
    void aConflictIsAskedWhileTheChoicesAreLocked() {
        TempDir root;
        const std::string in = MakePhotos(root, GroupFolder::HoldsAnA);
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        Choose(dialog, IDC_SUBFOLDER, 1);  // Don't Move: the group folder stays

        // The callback stores what it sees and the test checks it afterwards. A QVERIFY inside
        // would return from the callback before the button is clicked, and the run would go on
        // waiting for an answer.
        bool overProgress = false;
        bool choicesLocked = false;
        bool replaceOffered = false;
        int progressWindows = 0;
        auto watcher = WhenModalOpens<ConflictDialog>([&](ConflictDialog* conflict) {
            const auto* progress = qobject_cast<ProgressWindow*>(conflict->parentWidget());
            overProgress = progress != nullptr && progress->isVisible();
            choicesLocked = !dialog.Control(IDC_START)->isEnabled() &&
                            !dialog.Control(IDC_INPUT_FOLDER)->isEnabled() &&
                            !dialog.Control(IDC_DEPTH)->isEnabled();
            // Read while the dialog is open, since a widget's isVisible() is false once its window
            // has closed.
            replaceOffered = conflict->replaceButton()->isVisible();
            dialog.OnStart();  // a second Start while one runs does nothing
            // Counted after the second OnStart(). Had that begun another run, there would be a
            // second progress window among the dialog's children.
            progressWindows = int(dialog.findChildren<ProgressWindow*>().size());
            conflict->keepBothButton()->click();
        });
        ClickStart(dialog);

        QVERIFY(watcher->fired());
        QVERIFY(overProgress);
        QVERIFY(choicesLocked);
        QVERIFY(replaceOffered);
        QCOMPARE(progressWindows, 1);
        // Keep Both leaves the file that was there first untouched and numbers the newcomer before
        // its extension: a.jpg arrives as a (2).jpg.
        QCOMPARE(ReadFile(in + "/2011/a.jpg"), std::string("older"));
        QCOMPARE(ReadFile(in + "/2011/a (2).jpg"), std::string("a"));
        ExpectAllDone(standIns);
        QVERIFY(dialog.Control(IDC_START)->isEnabled());
    }

    // The engine compared the two files, and the question says what it found.
    void aConflictOfTheSameBytesSaysTheyAreIdentical() {
        TempDir root;
        const std::string in = MakePhotos(root, GroupFolder::HoldsAnA);
        // Overwrites the older file in the group folder with the bytes of the one about to arrive.
        // The fixture's "older" and "a" differ, so without this the note would have no reason to
        // appear.
        WriteFile(in + "/2011/a.jpg", ReadFile(in + "/a.jpg"));
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        Choose(dialog, IDC_SUBFOLDER, 1);
        bool saysIdentical = false;
        auto watcher = WhenModalOpens<ConflictDialog>([&](ConflictDialog* conflict) {
            // The note is found by its object name, so renaming it in the dialog breaks this
            // check. A label that is not there gives null.
            saysIdentical =
                conflict->findChild<QLabel*>(QStringLiteral("identicalNote")) != nullptr;
            conflict->skipButton()->click();
        });
        ClickStart(dialog);
        QVERIFY(watcher->fired());
        QVERIFY(saysIdentical);
        QCOMPARE(ReadFile(in + "/a.jpg"), std::string("a"));
    }

    void cancelInTheProgressWindowStopsTheRun() {
        TempDir root;
        const std::string in = MakePhotos(root, GroupFolder::HoldsAnA);
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        Choose(dialog, IDC_SUBFOLDER, 1);
        auto watcher = WhenModalOpens<ConflictDialog>([&](ConflictDialog* conflict) {
            auto* progress = qobject_cast<ProgressWindow*>(conflict->parentWidget());
            // Cancel asks the run to stop but does not answer the question already open. The
            // worker still waits for that, so Skip has to follow or the run would not end.
            progress->cancelButton()->click();
            conflict->skipButton()->click();
        });
        ClickStart(dialog);

        QVERIFY(watcher->fired());
        // a.jpg came first and was skipped; the run stopped before b.jpg.
        QVERIFY(Exists(in + "/a.jpg"));
        QVERIFY(Exists(in + "/b.jpg"));
        QCOMPARE(standIns.boxes().size(), size_t{1});
        const MessageBoxRequest& box = standIns.boxes().front().request;
        // The one skipped item is a.jpg, whose question was answered. Items after it are not
        // counted anywhere, which is why the numbers do not add up to what the folder holds.
        QVERIFY2(box.text.startsWith(
                     QStringLiteral(
                         "Stopped. Items already placed stay where they are.\n\n"
                         "Placed: 0\nSkipped: 1\nFailed: 0\nLeft alone (newer than the run): 0\n"
                         "Folders removed: 0\n\nBackup: ") +
                     ToQString(in + "backup\n")),
                 qPrintable(box.text));
        QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Open);
        // A stopped run still offers the folder: with no answer queued, the end box is taken as
        // confirmed and the input folder is opened.
        QCOMPARE(standIns.openedUrls(),
                 std::vector<QUrl>{QUrl::fromLocalFile(ToQString(in + "/"))});
    }

    // Cancel during the backup ends the copy only: the backup question
    // follows, and Yes sorts the whole folder.
    void cancelDuringTheBackupLeadsToTheBackupQuestion() {
        TempDir root;
        const std::string in = MakePhotosWithNoRoomForABackup(root);
        StandIns standIns;
        standIns.AnswerNextBox(QMessageBox::Yes);
        // Starts as the wrong phase on purpose, so the later comparison can pass just when the
        // error dialog named a copy.
        RunPhase askedIn = RunPhase::Sort;
        auto watcher = WhenModalOpens<ErrorDialog>([&](ErrorDialog* error) {
            // The phase is told from the words in the dialog: its label says that an item could
            // not be copied, as opposed to moved. A change of that sentence has to be made here
            // too.
            for (const QLabel* label : error->findChildren<QLabel*>()) {
                if (label->text() == QStringLiteral("An item could not be copied.")) {
                    askedIn = RunPhase::Backup;
                }
            }
            qobject_cast<ProgressWindow*>(error->parentWidget())->cancelButton()->click();
            error->skipButton()->click();
        });
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        ClickStart(dialog);

        QVERIFY(watcher->fired());
        QCOMPARE(askedIn, RunPhase::Backup);
        QCOMPARE(standIns.boxes().size(), size_t{2});
        QCOMPARE(standIns.boxes()[0].request.text, QStringLiteral("Continue Without Backup?"));
        QCOMPARE(standIns.boxes()[1].request.text, QString::fromLatin1(kAllDoneText));
        // Nothing was made beside the folder.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(root.path()),
                               std::filesystem::directory_iterator()),
                 1);
        // Items from two years are in place, so the Cancel given during the backup did not carry
        // over and stop the sort that followed.
        QVERIFY(Exists(in + "/2011/a.jpg"));
        QVERIFY(Exists(in + "/2012/b.jpg"));
    }

    // An item that cannot be moved: the end box gives the counts, the backup
    // beside the file that had its name, and shows the log as often as asked.
    void theEndBoxTellsWhatWasNotPlacedAndShowsTheLog() {
        TempDir root;
        const std::string in = MakePhotos(root);
        // Takes the backup's usual name before the run. The backup must not replace or mix with it
        // and goes to the next free name, which ends in (2).
        WriteFile(in + "backup", "someone else's file");
        // Root can move any folder; a file made immutable stays.
        const Unmovable stuck(::geteuid() == 0 ? in + "/a.jpg" : in + "/Trip");
        // Not all file systems support this and it may need rights the test lacks. Without a stuck
        // item the whole folder would be sorted, so the test is skipped.
        if (!stuck.done()) {
            QSKIP("this file system cannot make an item unmovable");
        }
        StandIns standIns;
        // Open is the button labelled Show Log. It opens the log and brings the same box back, so
        // two of them and a final OK make three boxes.
        standIns.AnswerNextBox(QMessageBox::Open);
        standIns.AnswerNextBox(QMessageBox::Open);
        standIns.AnswerNextBox(QMessageBox::Ok);
        auto errorWatcher =
            WhenModalOpens<ErrorDialog>([](ErrorDialog* error) { error->skipButton()->click(); });
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        ClickStart(dialog);

        QVERIFY(errorWatcher->fired());
        QCOMPARE(standIns.boxes().size(), size_t{3});
        const MessageBoxRequest& box = standIns.boxes().front().request;
        // The folder holds three items: two are placed and the stuck one counts as failed.
        // Choosing Skip in the error dialog does not turn it into a skipped item, so Skipped stays
        // at 0.
        QCOMPARE(box.text,
                 QStringLiteral("The sort has ended, but not every item was placed.\n\n"
                                "Placed: 2\nSkipped: 0\nFailed: 1\n"
                                "Left alone (newer than the run): 0\nFolders removed: 1\n\n"
                                "Backup: %1\n\n"
                                "Click OK to open the folder, or Show Log to see every step.")
                     .arg(ToQString(in + "backup (2)")));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.caption, QCoreApplication::applicationName());
        QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Open);
        QCOMPARE(box.defaultButton, QMessageBox::Ok);
        // Escape, or closing the box, does the same as OK, so it opens the folder too.
        QCOMPARE(box.escapeButton, QMessageBox::Ok);
        QCOMPARE(box.buttonTexts.size(), size_t{1});
        QCOMPARE(box.buttonTexts.front().first, QMessageBox::Open);
        QCOMPARE(box.buttonTexts.front().second, QStringLiteral("Show &Log"));
        const QUrl log = QUrl::fromLocalFile(ToQString(m_stateHome->logPath()));
        const QUrl folder = QUrl::fromLocalFile(ToQString(in + "/"));
        // The order follows the answers: the log for each Open, then the folder for OK.
        QCOMPARE(standIns.openedUrls(), (std::vector<QUrl>{log, log, folder}));
        QCOMPARE(ReadFile(in + "backup"), std::string("someone else's file"));
        // The backup copies a.jpg even where that is the item that cannot be moved, since reading
        // it is enough for a copy.
        QVERIFY(Exists(in + "backup (2)/a.jpg"));
    }

    // OK never starts a second Norvane (the desktop may be set to open
    // folders with it), nor does nothing where nothing opens folders: the box
    // that follows says where the folder is.
    void theFolderIsNamedWhenTheDesktopCannotOpenIt_data() {
        // The %1 in the expected text is filled in by the test with the folder's path and its
        // final slash, as the folder is not known when the table is built.
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("told");
        QTest::newRow("folders open with Norvane")
            << QStringLiteral(NORVANE_APP_ID ".desktop")
            << QStringLiteral(
                   "This desktop opens folders with Norvane itself, so the folder is "
                   "not opened. It is here:\n%1");
        QTest::newRow("nothing opens folders")
            << QString()
            << QStringLiteral(
                   "There is no file manager on this desktop to open the "
                   "folder. It is here:\n%1");
    }

    void theFolderIsNamedWhenTheDesktopCannotOpenIt() {
        QFETCH(QString, handler);
        QFETCH(QString, told);
        // Gives the running program the id that the first row's handler carries, so it can tell
        // that the desktop would open the folder with Norvane itself. The setting belongs to the
        // process and must be in place before Start is clicked.
        QGuiApplication::setDesktopFileName(QStringLiteral(NORVANE_APP_ID));
        TempDir root;
        const std::string in = MakePhotos(root);
        StandIns standIns;
        // inode/directory is the type under which desktops register the program that opens
        // folders.
        standIns.SetHandler("inode/directory", handler.toStdString());
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));

        ClickStart(dialog);

        // The run itself went well, so the usual end box comes first. The second box stands in for
        // the file manager, and for that reason no URL may have been opened.
        QCOMPARE(standIns.boxes().size(), size_t{2});
        QCOMPARE(standIns.boxes().front().request.text, QString::fromLatin1(kAllDoneText));
        QCOMPARE(standIns.boxes().back().request.text, told.arg(ToQString(in + "/")));
        QVERIFY(standIns.openedUrls().empty());
    }

    // The log is asked for once, on a desktop that has nothing to show plain text. The box must
    // give the log's path so that the person can find it, and the way to the folder must stay open
    // afterwards.
    void showLogNamesTheLogWhereNothingShowsText() {
        TempDir root;
        const std::string in = MakePhotos(root);
        const Unmovable stuck(::geteuid() == 0 ? in + "/a.jpg" : in + "/Trip");
        if (!stuck.done()) {
            QSKIP("this file system cannot make an item unmovable");
        }
        StandIns standIns;
        standIns.SetHandler("text/plain", "");
        standIns.AnswerNextBox(QMessageBox::Open);
        auto errorWatcher =
            WhenModalOpens<ErrorDialog>([](ErrorDialog* error) { error->skipButton()->click(); });
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));

        ClickStart(dialog);

        // First the counts, answered with Open; then the box that names the log; then the counts
        // again. No answers are queued for the last two, and confirming the third opens the
        // folder.
        QCOMPARE(standIns.boxes().size(), size_t{3});
        QCOMPARE(standIns.boxes()[1].request.text,
                 QStringLiteral("There is no program on this desktop to show the log. It is "
                                "here:\n%1")
                     .arg(ToQString(m_stateHome->logPath())));
        QCOMPARE(standIns.openedUrls(),
                 std::vector<QUrl>{QUrl::fromLocalFile(ToQString(in + "/"))});
    }

    // The click hands the run to its worker and returns; the dialog stays
    // locked while the run goes on, and its end box comes when it has ended.
    void theClickThatStartsARunReturnsWhileTheRunGoesOn() {
        TempDir root;
        const std::string in = MakePhotos(root, GroupFolder::HoldsAnA);
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        Choose(dialog, IDC_SUBFOLDER, 1);  // Don't Move: a.jpg meets the older one
        auto watcher = WhenModalOpens<ConflictDialog>(
            [](ConflictDialog* conflict) { conflict->keepBothButton()->click(); });

        // A plain click instead of ClickStart, which would wait for the end and hide the state
        // under test. The conflict keeps the run from ending early: its question needs this thread
        // to handle events, so the checks below do not race with the worker.
        QTest::mouseClick(dialog.Control(IDC_START), Qt::LeftButton);

        // If the click handled events until the run was over, the watcher would have fired by now
        // and the end box would be there.
        QVERIFY(!watcher->fired());
        QVERIFY(dialog.runInProgress());
        QVERIFY(!dialog.Control(IDC_START)->isEnabled());
        QVERIFY(standIns.boxes().empty());
        QVERIFY(WaitUntilIdle(dialog));
        QVERIFY(watcher->fired());
        QCOMPARE(ReadFile(in + "/2011/a (2).jpg"), std::string("a"));
        ExpectAllDone(standIns);
        QVERIFY(dialog.Control(IDC_START)->isEnabled());
    }

    // A dialog that goes while its run goes on (the program ends) stops the
    // run first and waits for it; nothing is shown after.
    void aDialogThatGoesDuringARunStopsItAndWaits() {
        TempDir root;
        const std::string in = MakePhotos(root, GroupFolder::HoldsAnA);
        StandIns standIns;
        auto dialog = std::make_unique<CNorvaneDlg>();
        QVERIFY(ShowActive(*dialog));
        TypePath(*dialog, ToQString(in));
        Choose(*dialog, IDC_SUBFOLDER, 1);
        // A question already on its way when the stop comes is answered.
        auto watcher = WhenModalOpens<ConflictDialog>(
            [](ConflictDialog* conflict) { conflict->skipButton()->click(); });
        QTest::mouseClick(dialog->Control(IDC_START), Qt::LeftButton);
        QVERIFY(dialog->runInProgress());

        // This has to wait for the worker to finish. A worker that outlived the dialog would go on
        // moving files, or call back into an object that is gone.
        dialog.reset();

        // The run stopped by a.jpg at the latest, before b.jpg.
        QVERIFY(Exists(in + "/a.jpg"));
        QVERIFY(Exists(in + "/b.jpg"));
        // No end box and no opened folder: there is no dialog left to own them, and the program is
        // on its way out.
        QVERIFY(standIns.boxes().empty());
        QVERIFY(standIns.openedUrls().empty());
    }

    // Closing is put off and not refused: the request stops the run, the dialog stays up while the
    // worker still needs it, and it closes by itself when the run has ended.
    void closingTheDialogDuringARunStopsItFirst() {
        TempDir root;
        const std::string in = MakePhotos(root, GroupFolder::HoldsAnA);
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        Choose(dialog, IDC_SUBFOLDER, 1);
        bool stayedOpenDuringTheRun = false;
        auto watcher = WhenModalOpens<ConflictDialog>([&](ConflictDialog* conflict) {
            dialog.close();
            // Read straight after close(), while the conflict is still open. The result is checked
            // after the wait, because a failed check here would leave the question unanswered.
            stayedOpenDuringTheRun = dialog.isVisible();
            conflict->skipButton()->click();
        });
        ClickStart(dialog);

        QVERIFY(watcher->fired());
        QVERIFY(stayedOpenDuringTheRun);
        // Nobody closes the dialog a second time, so it must have remembered the request from
        // during the run.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(Exists(in + "/b.jpg"));
        // The person wanted to leave, so the end box that a cancelled run would show is left out,
        // and with it the opening of the folder.
        QVERIFY(standIns.boxes().empty());
        QVERIFY(standIns.openedUrls().empty());
    }

    // Stop answered to an error of the backup: the end box says no backup
    // was made and names no folder (no half-made copy is left), and the
    // folder opened is the input folder.
    void aStopDuringTheBackupOpensTheInputFolder() {
        if (::geteuid() != 0) {
            QSKIP("only root can keep a folder it may write from taking new entries");
        }
        TempDir root;
        // The photos are made first because nothing can be added to the root once it is immutable.
        const std::string in = MakePhotos(root);
        // The backup goes beside the input folder, where nothing can be made.
        const Unmovable parent(root.path());
        if (!parent.done()) {
            QSKIP("this file system has no immutable folders");
        }
        StandIns standIns;
        auto watcher =
            WhenModalOpens<ErrorDialog>([](ErrorDialog* error) { error->stopButton()->click(); });
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        ClickStart(dialog);

        QVERIFY(watcher->fired());
        // Stop ends the run as a whole, unlike Skip, which leads on to the question about going on
        // without a backup. The one box is therefore the end box.
        QCOMPARE(standIns.boxes().size(), size_t{1});
        const MessageBoxRequest& box = standIns.boxes().front().request;
        QVERIFY2(box.text.startsWith(QString::fromLatin1(kStoppedText)), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("\nBackup: none made\n")), qPrintable(box.text));
        QVERIFY2(!box.text.contains(ToQString(in + "backup")), qPrintable(box.text));
        QVERIFY(!Exists(in + "backup"));
        QCOMPARE(standIns.openedUrls(),
                 std::vector<QUrl>{QUrl::fromLocalFile(ToQString(in + "/"))});
        // The input folder itself can still be changed, as just its parent is immutable. The
        // photos are unsorted because Stop was obeyed and not because moving them was impossible.
        QCOMPARE(ListTree(in), kUnsorted);
    }

    void aLogThatCannotBeWrittenEndsTheRunWithTheStopBox() {
        TempDir root;
        const std::string in = MakePhotos(root);
        // A folder where the log file would go; the run journal beside it
        // can still be written, so it is the log that ends the run.
        std::filesystem::create_directories(std::filesystem::path(root / "state/norvane/log.txt"));
        // Replaces the state home from init for the rest of this test. It is declared after the
        // folder it points into and goes before it, and cleanup then ends the outer one.
        ScopedStateHome unusable(root / "state");
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        TypePath(dialog, ToQString(in));
        ClickStart(dialog);

        // A run that cannot keep its log reports that error alone: no summary of counts and no
        // question come with it.
        QCOMPARE(standIns.boxes().size(), size_t{1});
        const MessageBoxRequest& box = standIns.boxes().front().request;
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.caption, QCoreApplication::applicationName());
        QCOMPARE(box.text, QStringLiteral("Is a directory while accessing %1.")
                               .arg(ToQString(root / "state/norvane/log.txt")));
        QVERIFY(standIns.openedUrls().empty());
        // The log is needed before the first item moves, so a.jpg is still in its old place.
        QVERIFY(Exists(in + "/a.jpg"));
    }
};

}  // namespace norvane::testing

// The test class is declared in this source file and not in a header, so the code moc generates
// for it is included below, where the class is already known. Without that include the Q_OBJECT
// parts would be missing at link time.
NORVANE_QTEST_MAIN(norvane::testing::StartCommandTest)
#include "start_command_test.moc"
