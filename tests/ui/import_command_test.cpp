// Imports through the dialog over real folders, with the real engine: only
// the person (message-box answers, the folder chooser) and the file manager
// stand in.

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>

#include "engine/undo/undo.h"
#include "tests/ui/qt_test_main.h"
#include "tests/ui/ui_test_support.h"
#include "ui/main_dialog.h"
#include "ui/plan_model.h"
#include "ui/preview_window.h"
#include "ui/progress_window.h"
#include "ui/resource_ids.h"
#include "ui/run_messages.h"
#include "ui/undo_messages.h"

namespace norvane::testing {
namespace {

using Tree = std::vector<std::string>;

template <typename Control>
Control* ControlOf(const CNorvaneDlg& dialog, int id) {
    auto* control = qobject_cast<Control*>(dialog.Control(id));
    if (control == nullptr) {
        qFatal("control %d is missing or of another kind", id);
    }
    return control;
}

bool Exists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

// Two sources as a card and a download folder might hold them: card/a.jpg
// (2011-03-14) with the card's junk, and more/b.jpg (2012-07-01).
struct Sources {
    std::string card;
    std::string more;
};

Sources MakeSources(const TempDir& root) {
    Sources sources{root / "card", root / "more"};
    WriteFile(sources.card + "/a.jpg", "a");
    WriteFile(sources.card + "/.DS_Store", "junk");
    WriteFile(sources.more + "/b.jpg", "bb");
    SetTimes(sources.card + "/a.jpg", LocalSeconds(2011, 3, 14));
    SetTimes(sources.card + "/.DS_Store", LocalSeconds(2011, 3, 14));
    SetTimes(sources.more + "/b.jpg", LocalSeconds(2012, 7, 1));
    return sources;
}

// The first source typed in the folder box, the archive in "Sort into:",
// the further source added with "Add folder...", no backup.
void PrepareImport(CNorvaneDlg& dialog, StandIns& standIns, const std::string& first,
                   const std::string& archive, const std::string& further) {
    QTest::keyClicks(dialog.Control(IDC_INPUT_FOLDER), ToQString(first));
    ControlOf<QCheckBox>(dialog, IDC_BACKUP_FIRST)->setChecked(false);
    QTest::mouseClick(dialog.Control(IDC_MORE_OPTIONS), Qt::LeftButton);
    QTest::keyClicks(dialog.Control(IDC_SORT_INTO), ToQString(archive));
    if (!further.empty()) {
        standIns.ChooseFolder(ToQString(further));
        QTest::mouseClick(dialog.Control(IDC_ADD_SOURCE), Qt::LeftButton);
    }
}

QStringList Rows(const QListWidget& list) {
    QStringList rows;
    for (int row = 0; row < list.count(); ++row) {
        rows << list.item(row)->text();
    }
    return rows;
}

}  // namespace

class ImportCommandTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> m_state;
    std::unique_ptr<ScopedStateHome> m_stateHome;

private slots:
    void init() {
        m_state = std::make_unique<TempDir>();
        m_stateHome = std::make_unique<ScopedStateHome>(m_state->path());
    }

    void cleanup() {
        m_stateHome.reset();
        m_state.reset();
    }

    // Both sources go into the archive's group folders, the junk stays; a
    // copy leaves the sources whole, a move empties them of what it carried.
    // The archive is made, said so by nothing but being there, and opened.
    void anImportCarriesBothSourcesIntoTheArchive_data() {
        QTest::addColumn<bool>("move");
        QTest::addColumn<Tree>("cardAfter");
        QTest::addColumn<Tree>("moreAfter");
        QTest::newRow("copy") << false << Tree{".DS_Store", "a.jpg"} << Tree{"b.jpg"};
        QTest::newRow("move") << true << Tree{".DS_Store"} << Tree{};
    }

    void anImportCarriesBothSourcesIntoTheArchive() {
        QFETCH(bool, move);
        QFETCH(Tree, cardAfter);
        QFETCH(Tree, moreAfter);
        TempDir root;
        const Sources sources = MakeSources(root);
        const std::string archive = root / "archive";
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        PrepareImport(dialog, standIns, sources.card, archive, sources.more);
        QCOMPARE(Rows(*ControlOf<QListWidget>(dialog, IDC_IMPORT_SOURCES)),
                 QStringList{ToQString(sources.more)});
        if (move) {
            auto* mode = ControlOf<QComboBox>(dialog, IDC_IMPORT_MODE);
            mode->setCurrentIndex(mode->findData(static_cast<int>(TransferMode::Move)));
        }

        QTest::mouseClick(dialog.Control(IDC_START), Qt::LeftButton);
        QVERIFY(WaitUntilIdle(dialog));

        QCOMPARE(ListTree(archive), (Tree{"2011/", "2011/a.jpg", "2012/", "2012/b.jpg"}));
        QCOMPARE(ReadFile(archive + "/2012/b.jpg"), std::string("bb"));
        QCOMPARE(ListTree(sources.card), cardAfter);
        QCOMPARE(ListTree(sources.more), moreAfter);
        QVERIFY(!Exists(sources.card + "backup"));
        QCOMPARE(standIns.boxes().size(), size_t{1});
        const QString text = standIns.boxes().front().request.text;
        QVERIFY2(text.startsWith(QStringLiteral("All done, Click Ok to open output.")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Junk left behind: 1\n  ") +
                               ToQString(sources.card + "/.DS_Store")),
                 qPrintable(text));
        QCOMPARE(standIns.openedUrls(),
                 std::vector<QUrl>{QUrl::fromLocalFile(ToQString(archive + "/"))});
    }

    // What the preview lists is what its Start then does: the same
    // destinations, the file already in the archive not carried, and the
    // same count of it in the end box.
    void thePreviewOfAnImportIsWhatStartThenDoes() {
        TempDir root;
        const Sources sources = MakeSources(root);
        const std::string archive = root / "archive";
        WriteFile(archive + "/2012/b (old name).jpg", "bb");
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        PrepareImport(dialog, standIns, sources.card, archive, sources.more);

        Tree planned;
        QStringList topRows;
        QString summary;
        auto watcher = WhenModalOpens<PreviewWindow>([&](PreviewWindow* preview) {
            const SortPlan& plan = preview->model()->plan();
            for (std::size_t i = 0; i < plan.moveCount(); ++i) {
                if (plan.move(i).arrival != Arrival::AlreadyThere) {
                    planned.push_back(std::string(plan.move(i).to));
                }
            }
            PlanModel& model = *preview->model();
            for (int row = 0; row < model.rowCount(); ++row) {
                topRows << model.data(model.index(row, PlanModel::NameColumn)).toString();
            }
            summary = preview->summary()->text();
            QTest::mouseClick(preview->startButton(), Qt::LeftButton);
        });
        QTest::mouseClick(dialog.Control(IDC_PREVIEW), Qt::LeftButton);
        QVERIFY(WaitUntilIdle(dialog));
        QVERIFY(watcher->fired());

        // The archive's group folders are the top of the tree, not the
        // folders above the archive.
        QCOMPARE(topRows.mid(0, 1), QStringList{QStringLiteral("2011")});
        QVERIFY2(summary.contains(QStringLiteral("Already in the archive: 1")),
                 qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("Junk left behind: 1")), qPrintable(summary));
        QCOMPARE(planned, Tree{archive + "/2011/a.jpg"});
        QCOMPARE(ListTree(archive),
                 (Tree{"2011/", "2011/a.jpg", "2012/", "2012/b (old name).jpg"}));
        QCOMPARE(ListTree(sources.more), Tree{"b.jpg"});
        QCOMPARE(standIns.boxes().size(), size_t{1});
        const QString text = standIns.boxes().front().request.text;
        QVERIFY2(text.contains(QStringLiteral("Already in the archive: 1")), qPrintable(text));
    }

    // The check refuses before anything happens: its reason is in the box,
    // and nothing is made or carried.
    void aRefusedImportSaysWhyAndChangesNothing_data() {
        QTest::addColumn<QString>("archiveName");  // under the test's folder; "card/..." inside
        QTest::addColumn<QString>("saying");
        QTest::newRow("archive inside a source")
            << QStringLiteral("card/archive") << QStringLiteral("The import cannot begin: ");
        QTest::newRow("archive's parent missing")
            << QStringLiteral("nowhere/archive") << QStringLiteral("The import cannot begin: ");
        QTest::newRow("not a full path")
            << QStringLiteral("") << QStringLiteral("Type a full path or pick the folder with ...");
    }

    void aRefusedImportSaysWhyAndChangesNothing() {
        QFETCH(QString, archiveName);
        QFETCH(QString, saying);
        TempDir root;
        const Sources sources = MakeSources(root);
        const std::string archive =
            archiveName.isEmpty() ? std::string("archive") : root / archiveName.toStdString();
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        PrepareImport(dialog, standIns, sources.card, archive, sources.more);

        QTest::mouseClick(dialog.Control(IDC_START), Qt::LeftButton);
        QVERIFY(WaitUntilIdle(dialog));

        QCOMPARE(standIns.boxes().size(), size_t{1});
        const QString text = standIns.boxes().front().request.text;
        QVERIFY2(text.contains(saying), qPrintable(text));
        QCOMPARE(ListTree(sources.card), (Tree{".DS_Store", "a.jpg"}));
        QCOMPARE(ListTree(sources.more), Tree{"b.jpg"});
        QVERIFY(!Exists(archive));
        QVERIFY(standIns.openedUrls().empty());
    }

    // Folders dropped together are one import: the first goes into the
    // folder box, the others into the list, which shows each whole (";"
    // and all); without "Sort into:" Start says what is missing.
    void severalDroppedFoldersNeedSortInto() {
        TempDir root;
        const Sources sources = MakeSources(root);
        const std::string odd = root / "one; two";
        MakeFolders(odd);
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        ControlOf<QCheckBox>(dialog, IDC_BACKUP_FIRST)->setChecked(false);
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& folder : {sources.card, sources.more, odd}) {
            urls << QUrl::fromLocalFile(ToQString(folder));
        }
        data.setUrls(urls);
        const QPoint middle = dialog.rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &drop);

        QCOMPARE(ControlOf<QLineEdit>(dialog, IDC_INPUT_FOLDER)->text(), ToQString(sources.card));
        QCOMPARE(Rows(*ControlOf<QListWidget>(dialog, IDC_IMPORT_SOURCES)),
                 (QStringList{ToQString(sources.more), ToQString(odd)}));
        QVERIFY(dialog.Control(IDC_SORT_INTO)->isVisible());

        QTest::mouseClick(dialog.Control(IDC_START), Qt::LeftButton);
        QVERIFY(WaitUntilIdle(dialog));
        QCOMPARE(standIns.boxes().size(), size_t{1});
        QVERIFY2(standIns.boxes().front().request.text.contains(QStringLiteral("\"Sort into:\"")),
                 qPrintable(standIns.boxes().front().request.text));
        QCOMPARE(ListTree(sources.card), (Tree{".DS_Store", "a.jpg"}));
        QVERIFY(!Exists(sources.card + "/2011"));
    }

    // An import set up under "More options" is said beside its toggle while
    // the section is closed, so Start never imports unseen; a click opens it.
    void aClosedSectionStillSaysStartImports() {
        TempDir root;
        const std::string archive = root / "Tom & Jerry";
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        auto* note = dialog.findChild<QPushButton*>(QStringLiteral("importNote"));
        QVERIFY(note != nullptr);
        QVERIFY(!note->isVisible());
        QTest::mouseClick(dialog.Control(IDC_MORE_OPTIONS), Qt::LeftButton);
        QTest::keyClicks(dialog.Control(IDC_SORT_INTO), ToQString(archive));
        QVERIFY(!note->isVisible());  // the rows say it themselves

        QTest::mouseClick(dialog.Control(IDC_MORE_OPTIONS), Qt::LeftButton);
        QVERIFY(note->isVisible());
        QCOMPARE(note->toolTip(),
                 QStringLiteral("Start copies the files into ") + ToQString(archive));
        QVERIFY2(note->text().contains(QStringLiteral("&&")), qPrintable(note->text()));
        auto* mode = ControlOf<QComboBox>(dialog, IDC_IMPORT_MODE);
        mode->setCurrentIndex(mode->findData(static_cast<int>(TransferMode::Move)));
        QCOMPARE(note->toolTip(),
                 QStringLiteral("Start moves the files into ") + ToQString(archive));

        QTest::mouseClick(note, Qt::LeftButton);
        QVERIFY(dialog.Control(IDC_SORT_INTO)->isVisible());
        QVERIFY(!note->isVisible());
        ControlOf<QLineEdit>(dialog, IDC_SORT_INTO)->clear();
        QTest::mouseClick(dialog.Control(IDC_MORE_OPTIONS), Qt::LeftButton);
        QVERIFY(!note->isVisible());
    }

    // An import walks every level of its sources as the command line's
    // does, unless the person chose what happens to subfolders.
    void anImportWalksEveryLevelUnlessSubfoldersWereChosen() {
        TempDir root;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        auto* subfolders = ControlOf<QComboBox>(dialog, IDC_SUBFOLDER);
        auto* into = ControlOf<QLineEdit>(dialog, IDC_SORT_INTO);
        auto mode = [subfolders] {
            return static_cast<SubfolderMode>(subfolders->currentData().toInt());
        };
        QCOMPARE(mode(), SubfolderMode::Move);
        into->setText(ToQString(root / "archive"));
        QCOMPARE(mode(), SubfolderMode::Recursive);
        into->clear();
        QCOMPARE(mode(), SubfolderMode::Move);

        const int dontMove = subfolders->findData(static_cast<int>(SubfolderMode::DontMove));
        subfolders->setCurrentIndex(dontMove);
        emit subfolders->activated(dontMove);
        into->setText(ToQString(root / "archive"));
        QCOMPARE(mode(), SubfolderMode::DontMove);
    }

    // Undo with "Sort into:" takes back the archive's last run, through the
    // same engine call as a sort's: it is asked about and its copies go,
    // while the sources stay as they were.
    void undoOfAnImportIsTheArchivesLastRun() {
        TempDir root;
        const Sources sources = MakeSources(root);
        const std::string archive = root / "archive";
        StandIns standIns;
        CNorvaneDlg dialog;
        QVERIFY(ShowActive(dialog));
        PrepareImport(dialog, standIns, sources.card, archive, sources.more);
        QTest::mouseClick(dialog.Control(IDC_START), Qt::LeftButton);
        QVERIFY(WaitUntilIdle(dialog));
        QCOMPARE(ListTree(archive), (Tree{"2011/", "2011/a.jpg", "2012/", "2012/b.jpg"}));

        standIns.AnswerNextBox(QMessageBox::Yes);
        standIns.AnswerNextBox(QMessageBox::Ok);
        QTest::mouseClick(dialog.Control(IDC_UNDO_LAST_RUN), Qt::LeftButton);
        QVERIFY(WaitUntilIdle(dialog));

        QVERIFY(standIns.boxes().size() >= 2);
        const MessageBoxRequest& asked = standIns.boxes()[1].request;
        QVERIFY2(asked.buttons != QMessageBox::StandardButtons(QMessageBox::Ok),
                 qPrintable(asked.text));
        QVERIFY2(
            asked.text.startsWith(QStringLiteral("Undo the import into ") + ToQString(archive)),
            qPrintable(asked.text));
        QCOMPARE(ListTree(archive), Tree{});
        QCOMPARE(ListTree(sources.card), (Tree{".DS_Store", "a.jpg"}));
        QCOMPARE(ListTree(sources.more), Tree{"b.jpg"});
    }

    // A move from several sources backs up each beside it: the end box
    // names every backup as it is, not only the last one made.
    void theEndBoxNamesTheBackupOfEverySource() {
        RunReport report;
        report.skipped = 1;
        report.backupAsked = true;
        report.sourceBackups = {{"/photos/cardbackup", true}, {"/photos/morebackup", false}};
        report.backupPath = "/photos/morebackup";
        const QString text = RunSummaryText(report);
        QVERIFY2(text.contains(QStringLiteral("\nBackup: /photos/cardbackup\nBackup: "
                                              "/photos/morebackup (not complete)\n")),
                 qPrintable(text));
    }

    // The sources are listed before the import: the window tells the files
    // and bytes of the totals, and how far along them the import is: by the
    // bytes for a copy, by the files for a move, whose renames carry none.
    void theProgressOfAnImportCountsAgainstItsTotals_data() {
        QTest::addColumn<bool>("move");
        QTest::addColumn<quint64>("bytesDone");
        QTest::addColumn<QString>("timeLeft");
        // A quarter of the bytes in ten seconds: thirty left.
        QTest::newRow("copy") << false << quint64{500} << QStringLiteral("about 0:30");
        // A quarter of the files, none of the bytes: the same thirty.
        QTest::newRow("move") << true << quint64{0} << QStringLiteral("about 0:30");
    }

    void theProgressOfAnImportCountsAgainstItsTotals() {
        QFETCH(bool, move);
        QFETCH(quint64, bytesDone);
        QFETCH(QString, timeLeft);
        QWidget owner;
        ProgressWindow window(&owner);
        window.ShowImporting();
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("phase"))->text(),
                 QStringLiteral("Listing the sources..."));
        window.ShowImportTotals({20, 2000}, move ? TransferMode::Move : TransferMode::Copy);
        ProgressReport progress;
        progress.itemsDone = 5;
        progress.bytesDone = bytesDone;
        window.Show(progress, std::chrono::seconds(10));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("phase"))->text(),
                 QStringLiteral("Importing..."));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("count"))->text(),
                 QStringLiteral("Files: 5 of 20 (25%)"));
        const QString told = window.findChild<QLabel*>(QStringLiteral("timeLeft"))->text();
        QVERIFY2(told.contains(timeLeft), qPrintable(told));
        QCOMPARE(told.contains(QLocale().toString(2000) + QStringLiteral(" bytes")), !move);
    }
};

}  // namespace norvane::testing

NORVANE_QTEST_MAIN(norvane::testing::ImportCommandTest)
#include "import_command_test.moc"
