// "Preview..." over real folders, with the real engine: the tree it shows is
// the plan, its Start sorts as the dialog's Start does, its Close and the
// progress window's Cancel change nothing. Only the person (message-box
// answers, the run's dialogs) and the file manager stand in.

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/preview/plan_sort.h"
#include "tests/ui/qt_test_main.h"
#include "tests/ui/ui_test_support.h"
#include "ui/conflict_dialog.h"
#include "ui/main_dialog.h"
#include "ui/period_chart.h"
#include "ui/plan_model.h"
#include "ui/preview_window.h"
#include "ui/progress_window.h"
#include "ui/resource_ids.h"
#include "ui/thumbnail_view.h"

namespace norvane::testing {
namespace {

using Tree = std::vector<std::string>;
using Lines = QStringList;

// Asks about the entry itself instead of what it points to: symlink_status does not follow links,
// so a dangling symlink counts as present where exists() on the bare path would say no. The checks
// that nothing was written lean on this.
bool Exists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

// Reads the display text from any column of the row that `row` belongs to. A cell with no data
// converts to an empty string, which is how AppendLines knows to leave that part of the line out.
QString Cell(const QAbstractItemModel& model, const QModelIndex& row, int column) {
    return model.data(row.siblingAtColumn(column)).toString();
}

// The whole tree as a person expanding every node reads it: a folder as
// "name (items)", an item as "from -> to [note]", one level of indent each.
void AppendLines(QAbstractItemModel& model, const QModelIndex& parent, const QString& indent,
                 Lines& lines) {
    // The model fills a folder only on request, so an unexpanded one reports zero rows. Without
    // this fetch the recursion would take every folder for an empty one.
    if (model.canFetchMore(parent)) {
        model.fetchMore(parent);
    }
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString line = indent + Cell(model, index, PlanModel::NameColumn);
        const QString items = Cell(model, index, PlanModel::ItemsColumn);
        const QString destination = Cell(model, index, PlanModel::DestinationColumn);
        const QString note = Cell(model, index, PlanModel::NoteColumn);
        // Group folders and the left-alone heading carry a count here, as in "2011 (1)". For rows
        // without one the brackets are dropped altogether.
        if (!items.isEmpty()) {
            line += QStringLiteral(" (%1)").arg(items);
        }
        if (!destination.isEmpty()) {
            line += QStringLiteral(" -> ") + destination;
        }
        if (!note.isEmpty()) {
            line += QStringLiteral(" [%1]").arg(note);
        }
        lines << line;
        // Two more spaces per level: an item under 2011, 3 and 14 is at depth three and starts
        // with six spaces. The expected lines in the tests spell out this indent exactly.
        AppendLines(model, index, indent + QStringLiteral("  "), lines);
    }
}

// The invalid index stands for the root, so the listing starts at the top-level rows. Reading the
// tree this way fetches every folder, so it cannot come before a check on what is still unfetched.
Lines TreeLines(QAbstractItemModel& model) {
    Lines lines;
    AppendLines(model, {}, {}, lines);
    return lines;
}

// Presses Cancel in a progress window as the count it was sent arrives,
// before the window shows it.
class CancelAtFirstCount : public QObject {
public:
    // Limits the filter to one click and tells the test afterwards that the click really happened.
    bool pressed = false;

    // Installed on the application, it is offered the events of every widget and picks out the
    // progress window by type. MetaCall is the event Qt uses to deliver a queued call, and a
    // filter sees it before the receiver does, which puts the click ahead of the window's own
    // update.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* progress = qobject_cast<ProgressWindow*>(watched);
        if (progress != nullptr && event->type() == QEvent::MetaCall && !pressed) {
            // Set before the click, because click() runs the connected slots at once and these may
            // bring further events through this same filter.
            pressed = true;
            progress->cancelButton()->click();
        }
        // False lets the event go on to the window, so the queued call is still carried out after
        // the click.
        return false;
    }
};

// Closes `dialog` as the progress window's first count arrives, while the
// walk waits for it to be shown.
class CloseAtFirstCount : public QObject {
public:
    // Keeps only a reference, so the dialog has to outlive the filter. In the test the filter is a
    // local and the dialog lives until cleanup().
    explicit CloseAtFirstCount(QWidget& dialog) : m_dialog(dialog) {}
    bool closed = false;

    // Works as the filter above does, but on the first queued call it closes the dialog given to
    // the constructor, not the progress window that the event is for.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (qobject_cast<ProgressWindow*>(watched) != nullptr &&
            event->type() == QEvent::MetaCall && !closed) {
            // Set first for the same reason as in the other filter: close() sends events of its
            // own, which pass through here before it returns.
            closed = true;
            m_dialog.close();
        }
        return false;
    }

private:
    QWidget& m_dialog;
};

// The chart's bars as "2011: 1", or "3: 2" for the month of one year.
QStringList ChartBars(const PeriodChart& chart) {
    QStringList bars;
    for (const PeriodCount& period : chart.periods()) {
        // A month of 0 marks a bar for a whole year, so the year is the label; otherwise the month
        // is. Year 2011, month 0 and one item give "2011: 1", while month 3 with two items gives
        // "3: 2".
        bars << QStringLiteral("%1: %2")
                    .arg(period.month == 0 ? period.year : period.month)
                    .arg(period.items);
    }
    return bars;
}

// Files last written at the given local dates, in a folder of their own.
std::string MakeDatedFiles(const TempDir& root, const QList<QDate>& dates) {
    const std::string in = root / "dated";
    int number = 0;
    for (const QDate& date : dates) {
        // The running number keeps the names apart (f0.txt, f1.txt), so two equal dates still make
        // two files.
        const std::string file = in + "/f" + std::to_string(number++) + ".txt";
        WriteFile(file, "x");
        // Has to follow the write, which would set the modification time back to now.
        SetTimes(file, LocalSeconds(date.year(), date.month(), date.day()));
    }
    // Waits for the clock to reach the next whole second. The reading is taken after the last file
    // is finished, so whatever starts after the return has a start second later than the one in
    // which any of the files was made.
    const std::time_t created = std::time(nullptr);
    while (std::time(nullptr) == created) {
        QTest::qSleep(20);
    }
    return in;
}

}  // namespace

// Each test gets a new dialog over new temporary folders from init(). A test types a folder into
// the dialog, registers a watcher with WhenModalOpens, and only then calls ClickPreview(). That
// order matters: the preview is modal, so the click leads into its event loop, and the watcher is
// what presses a button to end it. Values are copied out inside the watcher and compared after the
// window has gone.
class PreviewTest : public QObject {
    Q_OBJECT

private:
    // Holds the folder that m_stateHome points to, so it is made before it and removed after it.
    // The other members follow the same rule: each is built after the ones it uses and dropped
    // before them.
    std::unique_ptr<TempDir> m_state;
    std::unique_ptr<ScopedStateHome> m_stateHome;
    std::unique_ptr<TempDir> m_root;
    std::unique_ptr<StandIns> m_standIns;
    std::unique_ptr<ScopedEnvironmentValue> m_cacheHome;
    std::unique_ptr<CNorvaneDlg> m_dialog;
    // The folder to sort, without a trailing slash. Hence m_in + "backup" names a sibling: for
    // ".../in" it is ".../inbackup", outside the tree that ListTree(m_in) lists.
    std::string m_in;

    // MakePhotos' folder sorted down to the day, with an earlier sort's
    // group folder that already holds an a.jpg.
    void MakeFolder(bool joined) {
        // Joined names are year, month and day run together without padding: 2011, 3 and 14 make
        // "2011314" where the nested form is "2011/3/14".
        const std::string earlier = m_root->path() + (joined ? "/in/2011314" : "/in/2011/3/14");
        WriteFile(earlier + "/a.jpg", "older");
        // Dated 1 January although its folder is for 14 March. If the sort took this file up
        // again, it would show under a different day.
        SetTimes(earlier + "/a.jpg", LocalSeconds(2011, 1, 1));
        m_in = MakePhotos(*m_root);
        QTest::keyClicks(m_dialog->Control(IDC_INPUT_FOLDER), ToQString(m_in));
        // The third entry sorts down to the day, as the year/month/day folders expected by the
        // tests show.
        qobject_cast<QComboBox*>(m_dialog->Control(IDC_DEPTH))->setCurrentIndex(2);
        if (joined) {
            // A click flips the option, so this relies on a new dialog starting with separate
            // levels.
            QTest::mouseClick(m_dialog->Control(IDC_SINGLE_LEVEL), Qt::LeftButton);
        }
    }

    // Returns once the dialog is idle again, which covers the walk, the preview and also a run
    // started from it. QVERIFY leaves only this helper when it fails: the failure is recorded, but
    // the calling test goes on to its next line.
    void ClickPreview() {
        QTest::mouseClick(m_dialog->Control(IDC_PREVIEW), Qt::LeftButton);
        QVERIFY(WaitUntilIdle(*m_dialog));
    }

    // Compares the state after a preview with the listing the test took before it. Besides the
    // sorted folder it looks at the places a run writes to (backup, log and run records), and then
    // that no box was shown and that the dialog is ready for a new start.
    void ExpectNothingWritten(const Tree& before) {
        QCOMPARE(ListTree(m_in), before);
        QVERIFY(!Exists(m_in + "backup"));
        QVERIFY(!Exists(m_stateHome->logPath()));
        QVERIFY(!Exists(m_state->path() + "/norvane/runs"));
        QVERIFY(m_standIns->boxes().empty());
        QVERIFY(!m_dialog->runInProgress());
        QVERIFY(m_dialog->Control(IDC_START)->isEnabled());
    }

private slots:
    // Qt Test calls this before every test, and once for each data row. The environment values are
    // set before the dialog is built, so nothing the dialog reads while starting up can come from
    // the real user's folders.
    void init() {
        m_state = std::make_unique<TempDir>();
        m_stateHome = std::make_unique<ScopedStateHome>(m_state->path());
        m_root = std::make_unique<TempDir>();
        m_standIns = std::make_unique<StandIns>();
        // No thumbnail of the person's own cache is ever looked at.
        m_cacheHome = std::make_unique<ScopedEnvironmentValue>("XDG_CACHE_HOME", *m_root / "cache");
        m_dialog = std::make_unique<CNorvaneDlg>();
        QVERIFY(ShowActive(*m_dialog));
    }

    // Takes everything down in the reverse order of init(): the dialog while its environment still
    // holds, then the environment values, each before the folder it points to. It also runs after
    // a failed test; resetting a pointer that was never filled does nothing.
    void cleanup() {
        m_dialog.reset();
        m_cacheHome.reset();
        m_standIns.reset();
        m_root.reset();
        m_stateHome.reset();
        m_state.reset();
    }

    // One row per naming style, both over MakeFolder's files. The item whose name is taken is
    // counted apart from the items to place, so a.jpg is the 1, and b.jpg and Trip are the 2.
    void theTreeIsThePlan_data() {
        QTest::addColumn<bool>("joined");
        QTest::addColumn<Lines>("tree");
        QTest::addColumn<QString>("summary");
        // The six folders to make are 2012, 2012/7, 2012/7/1, 2013, 2013/1 and 2013/1/5. Those for
        // 2011 exist already, so they carry no "new folder" note and are not counted. In the
        // joined row only 201271 is new, because Trip gets its group as a prefix and needs no
        // folder.
        QTest::newRow("nested") << false
                                << Lines{
                                       "2011 (1)",
                                       "  3 (1)",
                                       "    14 (1)",
                                       "      a.jpg -> 2011/3/14/a.jpg [name taken]",
                                       "2012 (1) [new folder]",
                                       "  7 (1) [new folder]",
                                       "    1 (1) [new folder]",
                                       "      b.jpg -> 2012/7/1/b.jpg",
                                       "2013 (1) [new folder]",
                                       "  1 (1) [new folder]",
                                       "    5 (1) [new folder]",
                                       "      Trip -> 2013/1/5/Trip",
                                       "Left where they are (1)",
                                       "  2011 [a group folder of an earlier sort]",
                                   }
                                << QStringLiteral("Items to place: 2   Group folders to make: 6   "
                                                  "Names taken: 1   Items that cannot be placed: 0   "
                                                  "Left alone (newer than the run): 0   "
                                                  "Items left alone: 1");
        // A subfolder goes beside the group folders, named after its group.
        QTest::newRow("joined") << true
                                << Lines{
                                       "2011314 (1)",
                                       "  a.jpg -> 2011314/a.jpg [name taken]",
                                       "201271 (1) [new folder]",
                                       "  b.jpg -> 201271/b.jpg",
                                       "Trip -> 201315Trip",
                                       "Left where they are (1)",
                                       "  2011314 [a group folder of an earlier sort]",
                                   }
                                << QStringLiteral("Items to place: 2   Group folders to make: 1   "
                                                  "Names taken: 1   Items that cannot be placed: 0   "
                                                  "Left alone (newer than the run): 0   "
                                                  "Items left alone: 1");
    }

    void theTreeIsThePlan() {
        QFETCH(bool, joined);
        QFETCH(Lines, tree);
        QFETCH(QString, summary);
        MakeFolder(joined);
        // Taken after MakeFolder and before the click, so any difference later comes from the
        // preview.
        const Tree before = ListTree(m_in);
        Lines shown;
        QString shownSummary;
        auto watcher = WhenModalOpens<PreviewWindow>([&](PreviewWindow* preview) {
            shown = TreeLines(*preview->model());
            shownSummary = preview->summary()->text();
            // Without this click the modal window would stay open and ClickPreview() would not get
            // past it.
            preview->closeButton()->click();
        });
        ClickPreview();

        // Checked first: had no preview opened, the lines below would be comparing empty values.
        QVERIFY(watcher->fired());
        QCOMPARE(shown, tree);
        QCOMPARE(shownSummary, summary);
        ExpectNothingWritten(before);
    }

    // The run after a preview does what the preview said, asking about the
    // taken name as any run does.
    void startInThePreviewSortsAsThePlanSaid() {
        MakeFolder(false);
        Lines planned;
        auto previewWatcher = WhenModalOpens<PreviewWindow>([&](PreviewWindow* preview) {
            planned = TreeLines(*preview->model());
            // Ends the preview and starts the run. ClickPreview() returns only after that run is
            // over, so the checks below see its final result.
            preview->startButton()->click();
        });
        // Only a.jpg meets a taken name, and skipping it leaves it at the top of the folder, which
        // is why the expected tree ends with "a.jpg".
        auto conflictWatcher = WhenModalOpens<ConflictDialog>(
            [](ConflictDialog* conflict) { conflict->skipButton()->click(); });
        ClickPreview();

        QVERIFY(previewWatcher->fired());
        QVERIFY(conflictWatcher->fired());
        QVERIFY(planned.contains(QStringLiteral("      b.jpg -> 2012/7/1/b.jpg")));
        QCOMPARE(ListTree(m_in),
                 (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg", "2012/", "2012/7/",
                       "2012/7/1/", "2012/7/1/b.jpg", "2013/", "2013/1/", "2013/1/5/",
                       "2013/1/5/Trip/", "2013/1/5/Trip/c.jpg", "a.jpg"}));
        // The content tells the two files of this name apart: "older" is the earlier sort's file,
        // so it was not overwritten.
        QCOMPARE(ReadFile(m_in + "/2011/3/14/a.jpg"), std::string("older"));
        // The backup question was asked and answered as for Start.
        QVERIFY(Exists(m_in + "backup/a.jpg"));
        QVERIFY(Exists(m_stateHome->logPath()));
        QVERIFY(!m_standIns->boxes().empty());
        QVERIFY(!m_dialog->runInProgress());
    }

    void aRefusedFolderGetsTheBoxStartGives() {
        m_in = m_root->path() + "/missing";
        QTest::keyClicks(m_dialog->Control(IDC_INPUT_FOLDER), ToQString(m_in));
        // Here the watcher should not fire. It still closes the window, so that a preview opened
        // by mistake gives a failed check and not a hanging test.
        auto watcher = WhenModalOpens<PreviewWindow>(
            [](PreviewWindow* preview) { preview->closeButton()->click(); }, 1000);
        ClickPreview();
        QVERIFY(!watcher->fired());
        QCOMPARE(m_standIns->boxes().size(), size_t{1});
        // Kept to compare with the box that Start brings up for the same folder further down.
        const QString refusal = m_standIns->boxes().front().request.text;

        QTest::mouseClick(m_dialog->Control(IDC_START), Qt::LeftButton);
        QVERIFY(WaitUntilIdle(*m_dialog));
        QCOMPARE(m_standIns->boxes().size(), size_t{2});
        QCOMPARE(m_standIns->boxes().back().request.text, refusal);
    }

    // Cancel pressed as the progress window shows its first count, while
    // the walk waits for it: no preview, nothing written.
    void cancelWhilePlanningStopsIt() {
        m_in = m_root->path() + "/in";
        for (int file = 0; file < 200; ++file) {
            WriteFile(m_in + "/" + std::to_string(file) + ".jpg", "x");
        }
        QTest::keyClicks(m_dialog->Control(IDC_INPUT_FOLDER), ToQString(m_in));
        const Tree before = ListTree(m_in);
        CancelAtFirstCount cancel;
        // The filter goes on the application because the progress window does not exist yet; it is
        // created only during the preview.
        qApp->installEventFilter(&cancel);
        auto watcher = WhenModalOpens<PreviewWindow>(
            [](PreviewWindow* preview) { preview->closeButton()->click(); }, 3000);
        ClickPreview();
        qApp->removeEventFilter(&cancel);

        // Shows that the cancel took place. Without it, a missing preview would say nothing about
        // the button.
        QVERIFY(cancel.pressed);
        QVERIFY(!watcher->fired());
        ExpectNothingWritten(before);
    }

    // Closing the dialog while the preview is worked out stops the walk;
    // the dialog closes once it has ended, without a preview.
    void closingTheDialogWhilePlanningStopsItAndClosesAfter() {
        m_in = m_root->path() + "/in";
        for (int file = 0; file < 200; ++file) {
            WriteFile(m_in + "/" + std::to_string(file) + ".jpg", "x");
        }
        QTest::keyClicks(m_dialog->Control(IDC_INPUT_FOLDER), ToQString(m_in));
        const Tree before = ListTree(m_in);
        CloseAtFirstCount close(*m_dialog);
        qApp->installEventFilter(&close);
        auto watcher = WhenModalOpens<PreviewWindow>(
            [](PreviewWindow* preview) { preview->closeButton()->click(); }, 3000);
        ClickPreview();
        qApp->removeEventFilter(&close);

        QVERIFY(close.closed);
        QVERIFY(!watcher->fired());
        // Idle and closed are separate things: ClickPreview() waited for the walk to end, and this
        // checks that the close request was then carried out.
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
        QCOMPARE(ListTree(m_in), before);
        QVERIFY(m_standIns->boxes().empty());
        QVERIFY(!m_dialog->runInProgress());
    }

    // Only the top level is made up front; a folder's rows, and its items,
    // come when it is expanded.
    void aFoldersRowsAreMadeOnlyWhenItIsExpanded() {
        SortPlan plan;
        constexpr int kItems = 5000;
        for (int i = 0; i < kItems; ++i) {
            const std::string name = "IMG_" + std::to_string(i) + ".jpg";
            // All 5000 items go into one day folder, three levels down, so making rows too early
            // would show in the counts below.
            plan.AddMove(name, "2011/3/14/" + name, false, false, {});
        }
        // The fourth argument marks the name as taken, which is the note expected for this row
        // further down.
        plan.AddMove("x.jpg", "2011/3/15/x.jpg", false, true, {});
        plan.AddMove("y.jpg", "2012/y.jpg", false, false, {});
        // Applies to the move added last, so it must come straight after its AddMove. 3600 seconds
        // become "+01:00" in the note.
        plan.ShiftLastMove(3600);
        plan.AddMove("z.jpg", "2012/z.jpg", false, false, {}, Arrival::KeptBoth);
        // Minus 90 seconds are shown as "-00:01:30"; the seconds appear here, while a shift of a
        // full hour leaves them out.
        plan.ShiftLastMove(-90);
        plan.AddLeftAlone("new.jpg", LeftAloneReason::Newer);
        PlanModel model(std::move(plan));

        QCOMPARE(model.rowCount(), 3);  // 2011, 2012, the items left alone
        // Counts group folders only: 2011 and 2012 are made, and the heading for the items left
        // alone is not included.
        QCOMPARE(model.foldersMade(), size_t{2});
        const QModelIndex year = model.index(0, 0);
        // The year's count covers everything below it before any of that is made: 5000 items for
        // the 14th plus x.jpg give 5001, written the way the locale groups digits.
        QCOMPARE(Cell(model, year, PlanModel::ItemsColumn), QLocale().toString(kItems + 1));
        // hasChildren() has to be true while rowCount() is still 0; that is what lets a view offer
        // to expand the folder.
        QVERIFY(model.hasChildren(year));
        QCOMPARE(model.rowCount(year), 0);
        QVERIFY(model.canFetchMore(year));

        model.fetchMore(year);
        QCOMPARE(model.rowCount(year), 1);
        // Fetching 2011 adds its only month, so two folders become three.
        QCOMPARE(model.foldersMade(), size_t{3});
        const QModelIndex month = model.index(0, 0, year);
        model.fetchMore(month);
        QCOMPARE(model.rowCount(month), 2);
        const QModelIndex day = model.index(0, 0, month);
        QCOMPARE(model.rowCount(day), 0);
        // Fetching the month adds the folders for the 14th and the 15th, three plus two, while the
        // 14th still has no rows of its own.
        QCOMPARE(model.foldersMade(), size_t{5});

        model.fetchMore(day);
        QCOMPARE(model.rowCount(day), kItems);
        QVERIFY(!model.canFetchMore(day));
        QCOMPARE(model.foldersMade(), size_t{5});  // items are rows, not nodes
        // Items have no node, yet a view still needs their parent; the last row checks that it can
        // be found from the index alone.
        QCOMPARE(model.parent(model.index(kItems - 1, 0, day)), day);
        const QModelIndex nextDay = model.index(1, 0, month);
        model.fetchMore(nextDay);
        QCOMPARE(Cell(model, model.index(0, 0, nextDay), PlanModel::NoteColumn),
                 QStringLiteral("name taken"));
        const QModelIndex nextYear = model.index(1, 0);
        model.fetchMore(nextYear);
        QCOMPARE(Cell(model, model.index(0, 0, nextYear), PlanModel::NoteColumn),
                 QStringLiteral("clock shifted +01:00"));
        QCOMPARE(Cell(model, model.index(1, 0, nextYear), PlanModel::NoteColumn),
                 QStringLiteral("keep both; clock shifted -00:01:30"));
        // This heading needs no fetch, since its rows are there from the start.
        QCOMPARE(model.rowCount(model.leftAloneIndex()), 1);
        QCOMPARE(Cell(model, model.index(0, 0, model.leftAloneIndex()), PlanModel::NoteColumn),
                 QStringLiteral("newer than the run"));
        // Qt's own checks of a model, which fetch whatever is left.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // A subfolder meeting a folder of its name shows as the merge the run
    // makes, with the items it carries in and the names taken inside.
    void aFolderMeetingAFolderShowsAsTheMergeWithItsItems() {
        const std::string folder = m_root->path() + "/Photos";
        const std::int64_t in2011 = LocalSeconds(2011, 3, 14);
        for (const char* name : {"Trip/x.jpg", "Trip/y.jpg", "2011/Trip/x.jpg"}) {
            // Each file contains its own relative path, so the two x.jpg files differ in content.
            // Trip/x.jpg finds its name taken in 2011/Trip, and Trip/y.jpg does not.
            WriteFile(folder + "/" + name, name);
            SetTimes(folder + "/" + name, in2011);
        }
        // Comes after the loop because creating files inside a folder updates the folder's own
        // modification time.
        SetTimes(folder + "/Trip", in2011);
        SortSettings settings;
        settings.inputPath = folder;
        settings.depth = FolderDepth::Year;
        settings.subfolderMode = SubfolderMode::Move;
        PlanOptions options;
        // Later than every date given to the files, so none of them counts as newer than the run.
        options.runStartTime = LocalSeconds(2030, 1, 1);
        PlanModel model(PlanSort(settings, options));

        const Lines shown = TreeLines(model);
        QVERIFY2(
            shown.contains(QStringLiteral("  Trip -> 2011/Trip [merged into the folder there]")),
            qPrintable(shown.join('\n')));
        // Four spaces: the rows of a merge are one level below the merge, which is itself one
        // level below the year.
        QVERIFY2(shown.contains(QStringLiteral("    Trip/x.jpg -> 2011/Trip/x.jpg [name taken]")),
                 qPrintable(shown.join('\n')));
        QVERIFY2(shown.contains(QStringLiteral("    Trip/y.jpg -> 2011/Trip/y.jpg")),
                 qPrintable(shown.join('\n')));
    }

    // The counts line says what the dry run's last lines say: an unreadable
    // folder or entry is one of the items that cannot be placed, and the
    // items newer than the run are counted on their own too.
    void theCountsAreTheDryRunsCounts() {
        // Every field has a different value, so a count that is mixed up or left out changes the
        // text. Items that cannot be placed are 4 failing + 5 unreadable = 9; items left alone are
        // 5 unreadable + 6 newer + 7 subfolders = 18.
        PlanCounts counts;
        counts.toPlace = 1;
        counts.groupFoldersToMake = 2;
        counts.namesTaken = 3;
        counts.failing = 4;
        counts.unreadable = 5;
        counts.leftNewer = 6;
        counts.leftSubfolders = 7;
        QCOMPARE(PreviewWindow::SummaryText(counts),
                 QStringLiteral("Items to place: 1   Group folders to make: 2   Names taken: 3   "
                                "Items that cannot be placed: 9   "
                                "Left alone (newer than the run): 6   Items left alone: 18"));
    }

    // The chart counts the plan the window shows: the items per year from
    // the first to the last (years without items as empty bars), or per
    // month when they all fall in one year.
    void theChartCountsThePlansItems_data() {
        QTest::addColumn<QList<QDate>>("dates");
        QTest::addColumn<QStringList>("bars");
        // 2010 and 2011 have no items but lie between the first and the last year, so they appear
        // with 0.
        QTest::newRow("years with a gap")
            << QList<QDate>{{2009, 5, 1}, {2012, 1, 2}, {2012, 12, 30}}
            << QStringList{"2009: 1", "2010: 0", "2011: 0", "2012: 2"};
        // All dates fall in 2011, so the bars switch to months, and all twelve are listed: March
        // has 2, July has 1 and the rest have 0.
        QTest::newRow("the months of one year")
            << QList<QDate>{{2011, 3, 1}, {2011, 3, 20}, {2011, 7, 4}}
            << QStringList{"1: 0", "2: 0", "3: 2", "4: 0",  "5: 0",  "6: 0",
                           "7: 1", "8: 0", "9: 0", "10: 0", "11: 0", "12: 0"};
    }

    void theChartCountsThePlansItems() {
        QFETCH(QList<QDate>, dates);
        QFETCH(QStringList, bars);
        m_in = MakeDatedFiles(*m_root, dates);
        QTest::keyClicks(m_dialog->Control(IDC_INPUT_FOLDER), ToQString(m_in));
        QStringList shown;
        bool chartVisible = false;
        auto watcher = WhenModalOpens<PreviewWindow>([&](PreviewWindow* preview) {
            shown = ChartBars(*preview->chart());
            // Has to be read while the window is open, since a widget in a closed window is no
            // longer visible.
            chartVisible = preview->chart()->isVisible();
            preview->closeButton()->click();
        });
        ClickPreview();
        QVERIFY(watcher->fired());
        QCOMPARE(shown, bars);
        QVERIFY(chartVisible);
    }

    // Items in a merge are the merge's; what stays where it is is not counted.
    void theChartCountsEachItemOfTheRunOnce() {
        MakeFolder(false);
        QStringList shown;
        auto watcher = WhenModalOpens<PreviewWindow>([&](PreviewWindow* preview) {
            shown = ChartBars(*preview->chart());
            preview->closeButton()->click();
        });
        ClickPreview();
        QVERIFY(watcher->fired());
        // a.jpg counts for 2011 although its name is taken. The earlier a.jpg in the group folder
        // stays put and would have made that 2. Trip counts once for 2013, as a folder and not by
        // the file in it.
        QCOMPARE(shown, (QStringList{"2011: 1", "2012: 1", "2013: 1"}));
    }

    // Choosing an item shows its picture beside the tree; a folder has none.
    void selectingAnItemShowsItsPicture() {
        m_in = MakeDatedFiles(*m_root, {QDate(2011, 3, 14)});
        QImage red(200, 100, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(ToQString(m_in + "/photo.png"), "PNG"));
        // Saving the image stamped it with the present time; this puts it in 2011 beside f0.txt,
        // so the first top-level row holds both.
        SetTimes(m_in + "/photo.png", LocalSeconds(2011, 3, 14));
        QTest::keyClicks(m_dialog->Control(IDC_INPUT_FOLDER), ToQString(m_in));
        bool picture = false;
        QColor middle;
        // Starts as true, and `picture` as false, so that if the photo's row is not found and the
        // block below is skipped, the test fails.
        bool folderPicture = true;
        auto watcher = WhenModalOpens<PreviewWindow>([&](PreviewWindow* preview) {
            PlanModel& model = *preview->model();
            const QModelIndex year = model.index(0, 0);
            // The year has no rows until it is fetched, so the search below would find nothing
            // without this.
            model.fetchMore(year);
            int photoRow = -1;
            // Searches by name because f0.txt is in the same folder; the test does not depend on
            // which of the two comes first.
            for (int row = 0; row < model.rowCount(year); ++row) {
                if (Cell(model, model.index(row, 0, year), PlanModel::NameColumn) ==
                    QStringLiteral("photo.png")) {
                    photoRow = row;
                }
            }
            if (photoRow >= 0) {
                preview->tree()->setCurrentIndex(model.index(photoRow, 0, year));
                // The picture need not be there as soon as the row is chosen, so this keeps the
                // event loop running until it is shown or the wait runs out.
                picture = QTest::qWaitFor([&] { return preview->picture()->showsPicture(); });
                const QImage& shown = preview->picture()->picture();
                // The colour is copied before the selection changes, because `shown` refers to the
                // picture the view holds at that moment.
                middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
                preview->tree()->setCurrentIndex(year);
                // Read straight after the folder is chosen, with no waiting: the old picture must
                // be gone at once.
                folderPicture = preview->picture()->showsPicture();
            }
            // Outside the condition, so the window closes even if the photo was not found.
            preview->closeButton()->click();
        });
        ClickPreview();
        QVERIFY(watcher->fired());
        QVERIFY(picture);
        QCOMPARE(middle, QColor(Qt::red));
        QVERIFY(!folderPicture);
    }

    // In a run by date taken each item's row says where its date came from.
    void eachItemOfARunByDateTakenSaysWhereItsDateCameFrom() {
        const std::string folder = m_root->path() + "/Photos";
        // Every file has the same modification time in 2018. The first name also holds a date, 14
        // March 2019, and that one wins, so it goes to 2019. IMG_1.jpg holds none, falls back to
        // the modification time and meets the file already in 2018.
        for (const char* name : {"IMG_20190314_123005.jpg", "IMG_1.jpg", "2018/IMG_1.jpg"}) {
            WriteFile(folder + "/" + name, name);
            SetTimes(folder + "/" + name, LocalSeconds(2018, 1, 2));
        }
        SortSettings settings;
        settings.inputPath = folder;
        settings.timeStampKind = TimeStampKind::DateTaken;
        PlanOptions options;
        options.runStartTime = LocalSeconds(2030, 1, 1);
        PlanModel model(PlanSort(settings, options));

        const Lines shown = TreeLines(model);
        QVERIFY2(shown.contains(
                     QStringLiteral("  IMG_20190314_123005.jpg -> 2019/IMG_20190314_123005.jpg "
                                    "[date from file name]")),
                 qPrintable(shown.join('\n')));
        // A row with two things to say joins them with a semicolon, the taken name first and the
        // source of the date second.
        QVERIFY2(shown.contains(QStringLiteral(
                     "  IMG_1.jpg -> 2018/IMG_1.jpg [name taken; date from modification time]")),
                 qPrintable(shown.join('\n')));
    }

    void aFailureShowsItsCause() {
        SortPlan plan;
        // The error code is put straight into the plan, so no real unreadable file is needed and
        // the result does not depend on the rights of the user running the test.
        plan.AddMove("a.jpg", "2011/a.jpg", false, false,
                     std::make_error_code(std::errc::permission_denied));
        PlanModel model(std::move(plan));
        const QModelIndex year = model.index(0, 0);
        model.fetchMore(year);
        const QString note = Cell(model, model.index(0, 0, year), PlanModel::NoteColumn);
        // The wording of a system error varies by platform, so only the prefix is compared, along
        // with the fact that some text follows it.
        QVERIFY2(note.startsWith(QStringLiteral("cannot be placed: ")) &&
                     note.size() > QStringLiteral("cannot be placed: ").size(),
                 qPrintable(note));
    }
};

}  // namespace norvane::testing

// The class with Q_OBJECT is declared in a .cpp file, so the code moc generates for it has to be
// included here, after the class; without it the program would not link.
NORVANE_QTEST_MAIN(norvane::testing::PreviewTest)
#include "preview_test.moc"
