// "Undo Last Run..." over real folders, with the real engine and the run
// journal in a temporary state folder: only the person (message-box
// answers, the dialogs of a run) and the file manager stand in.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include "tests/support/unmovable.h"
#include "tests/ui/qt_test_main.h"
#include "tests/ui/ui_test_support.h"
#include "ui/conflict_dialog.h"
#include "ui/error_dialog.h"
#include "ui/main_dialog.h"
#include "ui/progress_window.h"
#include "ui/resource_ids.h"

namespace norvane::testing {
namespace {

using Tree = std::vector<std::string>;

const Tree kSorted{"2011/", "2011/a.jpg", "2012/",          "2012/b.jpg",
                   "2013/", "2013/Trip/", "2013/Trip/c.jpg"};

void ClickStart(CNorvaneDlg& dialog) {
    QTest::mouseClick(dialog.Control(IDC_START), Qt::LeftButton);
    QVERIFY(WaitUntilIdle(dialog));
}

void ClickUndo(CNorvaneDlg& dialog) {
    QTest::mouseClick(dialog.Control(IDC_UNDO_LAST_RUN), Qt::LeftButton);
    QVERIFY(WaitUntilIdle(dialog));
}

const MessageBoxRequest& Box(const StandIns& standIns, std::size_t index) {
    return standIns.boxes().at(index).request;
}

bool Contains(const MessageBoxRequest& box, const QString& text) {
    if (box.text.contains(text)) {
        return true;
    }
    qWarning("%s\n--- does not hold ---\n%s", qPrintable(box.text), qPrintable(text));
    return false;
}

// When the run was, as the question before an undo gives it.
QString RunTime(const MessageBoxRequest& question) {
    const qsizetype from = question.text.indexOf(QStringLiteral(" made on ")) + 9;
    return question.text.mid(from, question.text.indexOf(QStringLiteral("?\n")) - from);
}

}  // namespace

class UndoCommandTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> m_state;
    std::unique_ptr<ScopedStateHome> m_stateHome;
    std::unique_ptr<TempDir> m_root;
    std::unique_ptr<StandIns> m_standIns;
    std::unique_ptr<CNorvaneDlg> m_dialog;
    std::string m_in;

    // The folder sorted by Start in the dialog, the end box answered.
    void SortThroughTheDialog() {
        QTest::keyClicks(m_dialog->Control(IDC_INPUT_FOLDER), ToQString(m_in));
        ClickStart(*m_dialog);
        QCOMPARE(ListTree(m_in), kSorted);
        QCOMPARE(m_standIns->boxes().size(), size_t{1});
    }

    void ExpectQuestion(const MessageBoxRequest& box, int goingBack, int staying) {
        QVERIFY(Contains(box, QStringLiteral("Undo the sort of %1 made on ").arg(ToQString(m_in))));
        QVERIFY(Contains(box, QStringLiteral("Items going back: %1\n"
                                             "Items staying where they are: %2\n")
                                  .arg(goingBack)
                                  .arg(staying)));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.defaultButton, QMessageBox::No);
        QCOMPARE(box.caption, QCoreApplication::applicationName());
    }

    void ExpectNothingToTakeBack(const MessageBoxRequest& box) {
        QCOMPARE(box.text,
                 QStringLiteral("No run of %1 is left to take back.").arg(ToQString(m_in)));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

private slots:
    void init() {
        m_state = std::make_unique<TempDir>();
        m_stateHome = std::make_unique<ScopedStateHome>(m_state->path());
        m_root = std::make_unique<TempDir>();
        m_in = MakePhotos(*m_root);
        m_standIns = std::make_unique<StandIns>();
        m_dialog = std::make_unique<CNorvaneDlg>();
        QVERIFY(ShowActive(*m_dialog));
    }

    void cleanup() {
        m_dialog.reset();
        m_standIns.reset();
        m_root.reset();
        m_stateHome.reset();
        m_state.reset();
    }

    void withoutARunThereIsNothingToTakeBack() {
        QTest::keyClicks(m_dialog->Control(IDC_INPUT_FOLDER), ToQString(m_in));
        ClickUndo(*m_dialog);

        QCOMPARE(m_standIns->boxes().size(), size_t{1});
        ExpectNothingToTakeBack(Box(*m_standIns, 0));
        QCOMPARE(ListTree(m_in), kUnsorted);
    }

    void noLeavesTheSortedFolderAsItIs() {
        SortThroughTheDialog();
        m_standIns->AnswerNextBox(QMessageBox::No);
        ClickUndo(*m_dialog);

        QCOMPARE(m_standIns->boxes().size(), size_t{2});
        ExpectQuestion(Box(*m_standIns, 1), 3, 0);
        QCOMPARE(ListTree(m_in), kSorted);
    }

    // The folder is typed as a person might: the same folder, settled as
    // Start settles it.
    void yesPutsTheTreeBackAndASecondUndoFindsNothingLeft() {
        SortThroughTheDialog();
        QLineEdit* edit = qobject_cast<QLineEdit*>(m_dialog->Control(IDC_INPUT_FOLDER));
        edit->setText(ToQString(m_in + "//"));
        m_standIns->AnswerNextBox(QMessageBox::Yes);
        ClickUndo(*m_dialog);

        QCOMPARE(ListTree(m_in), kUnsorted);
        QCOMPARE(ReadFile(m_in + "/Trip/c.jpg"), std::string("ccc"));
        QCOMPARE(m_standIns->boxes().size(), size_t{3});
        ExpectQuestion(Box(*m_standIns, 1), 3, 0);
        QVERIFY(!Box(*m_standIns, 1).text.contains(QStringLiteral("cannot come back")));
        const MessageBoxRequest& summary = Box(*m_standIns, 2);
        QVERIFY(Contains(
            summary,
            QStringLiteral("The run of %1 was taken back.\n\n").arg(RunTime(Box(*m_standIns, 1)))));
        QVERIFY(
            Contains(summary, QStringLiteral("Moved back: 3\nStayed: 0\nFailed: 0\n"
                                             "Group folders removed: 3\nFolders made again: 0\n")));
        QCOMPARE(summary.icon, QMessageBox::Information);
        QCOMPARE(summary.buttons, QMessageBox::Ok | QMessageBox::Open);
        QCOMPARE(summary.defaultButton, QMessageBox::Ok);
        QVERIFY(m_dialog->Control(IDC_UNDO_LAST_RUN)->isEnabled());
        QVERIFY(m_dialog->Control(IDC_START)->isEnabled());

        ClickUndo(*m_dialog);
        QCOMPARE(m_standIns->boxes().size(), size_t{4});
        ExpectNothingToTakeBack(Box(*m_standIns, 3));
        QCOMPARE(ListTree(m_in), kUnsorted);
    }

    // Its old name taken again after the run, an item stays where the run
    // put it; the rest goes back, and the end box says which stayed and why.
    void anItemWhoseOldNameIsTakenStaysAndTheEndBoxSaysWhy() {
        SortThroughTheDialog();
        WriteFile(m_in + "/a.jpg", "a new a");
        m_standIns->AnswerNextBox(QMessageBox::Yes);
        m_standIns->AnswerNextBox(QMessageBox::Open);
        m_standIns->AnswerNextBox(QMessageBox::Ok);
        ClickUndo(*m_dialog);

        QCOMPARE(ListTree(m_in),
                 (Tree{"2011/", "2011/a.jpg", "Trip/", "Trip/c.jpg", "a.jpg", "b.jpg"}));
        QCOMPARE(ReadFile(m_in + "/a.jpg"), std::string("a new a"));
        QCOMPARE(ReadFile(m_in + "/2011/a.jpg"), std::string("a"));
        QCOMPARE(m_standIns->boxes().size(), size_t{4});
        ExpectQuestion(Box(*m_standIns, 1), 2, 1);
        const MessageBoxRequest& summary = Box(*m_standIns, 2);
        QVERIFY(Contains(
            summary,
            QStringLiteral("The run of %1 was taken back, but not every item went back.\n\n")
                .arg(RunTime(Box(*m_standIns, 1)))));
        QVERIFY(
            Contains(summary, QStringLiteral("Moved back: 2\nStayed: 1\nFailed: 0\n"
                                             "Group folders removed: 2\nFolders made again: 0\n\n"
                                             "Not moved back:\n"
                                             "2011/a.jpg: its old name is taken\n")));
        QCOMPARE(Box(*m_standIns, 3).text, summary.text);  // back after the log was shown
        QCOMPARE(m_standIns->openedUrls().back(),
                 QUrl::fromLocalFile(ToQString(m_stateHome->logPath())));
    }

    // A file the run replaced is gone for good: the question says so before
    // anything moves, and the end box again.
    void aReplacedFileIsNamedBeforeAndAfter() {
        WriteFile(m_in + "/2011/a.jpg", "older");
        SetTimes(m_in + "/2011/a.jpg", LocalSeconds(2011, 1, 1));
        auto watcher = WhenModalOpens<ConflictDialog>(
            [](ConflictDialog* conflict) { conflict->replaceButton()->click(); });
        SortThroughTheDialog();
        QVERIFY(watcher->fired());
        m_standIns->AnswerNextBox(QMessageBox::Yes);
        ClickUndo(*m_dialog);

        // The group folder was there before the run, and stays.
        QCOMPARE(ListTree(m_in), (Tree{"2011/", "Trip/", "Trip/c.jpg", "a.jpg", "b.jpg"}));
        const QString gone = QStringLiteral(
            "The run replaced 1 file(s) with the items it placed: those files cannot come back.");
        QVERIFY(Contains(Box(*m_standIns, 1), gone));
        QVERIFY(Contains(Box(*m_standIns, 2), gone));
    }

    // An item that cannot be moved back is asked about as in a run; Cancel
    // in the progress window stops the undo, and the next Undo Last Run...
    // takes up the same run and finishes it.
    void aStoppedUndoIsFinishedByTheNextOne() {
        SortThroughTheDialog();
        std::optional<Unmovable> stuck;
        // Root can move any folder; a file made immutable stays.
        stuck.emplace(::geteuid() == 0 ? m_in + "/2011/a.jpg" : m_in + "/2011");
        if (!stuck->done()) {
            QSKIP("this file system cannot make an item unmovable");
        }
        bool choicesLocked = false;
        auto watcher = WhenModalOpens<ErrorDialog>([&](ErrorDialog* error) {
            choicesLocked = !m_dialog->Control(IDC_UNDO_LAST_RUN)->isEnabled() &&
                            !m_dialog->Control(IDC_START)->isEnabled();
            qobject_cast<ProgressWindow*>(error->parentWidget())->cancelButton()->click();
            error->skipButton()->click();
        });
        m_standIns->AnswerNextBox(QMessageBox::Yes);
        ClickUndo(*m_dialog);

        QVERIFY(watcher->fired());
        QVERIFY(choicesLocked);
        // Newest first: b.jpg went back, a.jpg failed, the Trip folder waits;
        // the group folders stay until the undo finishes.
        QCOMPARE(ListTree(m_in), (Tree{"2011/", "2011/a.jpg", "2012/", "2013/", "2013/Trip/",
                                       "2013/Trip/c.jpg", "b.jpg"}));
        const MessageBoxRequest& stopped = Box(*m_standIns, 2);
        QVERIFY(Contains(stopped, QStringLiteral("Stopped. Items already moved back stay where "
                                                 "they are; Undo Last Run... again finishes the "
                                                 "undo.")));
        QVERIFY(Contains(stopped, QStringLiteral("Moved back: 1\nStayed: 0\nFailed: 1\n")));
        QVERIFY(Contains(stopped, QStringLiteral("2011/a.jpg: it could not be moved (")));
        QCOMPARE(stopped.icon, QMessageBox::Warning);

        stuck.reset();
        m_standIns->AnswerNextBox(QMessageBox::Yes);
        ClickUndo(*m_dialog);
        QCOMPARE(ListTree(m_in), kUnsorted);
        ExpectQuestion(Box(*m_standIns, 3), 2, 0);
        QVERIFY(Contains(
            Box(*m_standIns, 4),
            QStringLiteral("The run of %1 was taken back.\n\n").arg(RunTime(Box(*m_standIns, 3)))));
    }
};

}  // namespace norvane::testing

NORVANE_QTEST_MAIN(norvane::testing::UndoCommandTest)
#include "undo_command_test.moc"
