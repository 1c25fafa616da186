// The windows of a run: the questions the engine asks from its worker thread,
// the progress window, and the texts of the run's end.

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "tests/ui/qt_test_main.h"
#include "tests/ui/ui_test_support.h"
#include "ui/conflict_dialog.h"
#include "ui/dialog_units.h"
#include "ui/error_dialog.h"
#include "ui/progress_window.h"
#include "ui/qt_asker.h"
#include "ui/run_messages.h"

// Drives the dialogs of a run as a user would and checks both what they show and what they answer.
// A dialog is either built and asked directly on the UI thread, or reached through a QtAsker whose
// questions AskFromWorker puts from a second thread while the UI thread goes on handling events.
// The call that asks comes back only with an answer, so a test arms its answer first, with
// WhenModalOpens for a dialog or StandIns for a message box, then asks, then checks that the
// watcher fired. The two enums are declared as metatypes so that decisions can be columns of the
// data tables.
Q_DECLARE_METATYPE(norvane::ConflictDecision)
Q_DECLARE_METATYPE(norvane::ErrorDecision)

namespace norvane::testing {
namespace {

// Collects the labels at any depth, hidden ones included, so finding a text here does not prove
// that it is visible, while its absence proves that no label holds it. The line breaks keep the
// texts of two labels from running together into a false match.
QString AllLabelText(const QWidget& window) {
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts.join(QLatin1Char('\n'));
}

// The two sides share the name a.jpg but differ in folder, size and time, so a text found in the
// dialog can be traced to one of them. Callers get a copy and may change it for other cases, as
// the file against folder test does.
ConflictQuestion FileOntoFile() {
    ConflictQuestion question;
    question.incoming = {"/photos/a.jpg", false, 5, TimeStamp{LocalSeconds(2011, 3, 14, 9, 30), 0}};
    question.existing = {"/photos/2011/a.jpg", false, 700,
                         TimeStamp{LocalSeconds(2010, 12, 31, 23, 59, 58), 0}};
    return question;
}

// Maps a decision to the button that should give it, so one table can drive all the choices. The
// switch has no default, which lets the compiler warn when an enumerator is added without a
// button.
QPushButton* ConflictButton(const ConflictDialog& dialog, ConflictDecision decision) {
    switch (decision) {
        case ConflictDecision::Replace:
            return dialog.replaceButton();
        case ConflictDecision::Skip:
            return dialog.skipButton();
        case ConflictDecision::KeepBoth:
            return dialog.keepBothButton();
        case ConflictDecision::Cancel:
            return dialog.cancelButton();
    }
    return nullptr;
}

QPushButton* ErrorButton(const ErrorDialog& dialog, ErrorDecision decision) {
    switch (decision) {
        case ErrorDecision::Skip:
            return dialog.skipButton();
        case ErrorDecision::SkipAll:
            return dialog.skipAllButton();
        case ErrorDecision::Stop:
            return dialog.stopButton();
    }
    return nullptr;
}

// Runs `ask` on a thread of its own, as the engine does, and keeps the UI
// thread's events going until it has its answer.
template <typename Answer>
Answer AskFromWorker(std::function<Answer()> ask) {
    // The worker writes this plain variable and the caller reads it only after join(), so it needs
    // no lock. It starts value-initialised.
    Answer answer{};
    std::atomic<bool> answered{false};
    // The lambda holds references to the locals of this call, so the thread has to be joined
    // before the function returns.
    std::thread worker([&] {
        answer = ask();
        answered = true;
    });
    // qWaitFor handles events while it polls the flag. A plain join here would block the UI
    // thread, and a question that has to be shown on that thread could not be answered.
    const bool inTime = QTest::qWaitFor([&] { return answered.load(); }, 20000);
    worker.join();
    if (!inTime) {
        qWarning("the worker waited more than 20 s for its answer");
    }
    return answer;
}

}  // namespace

// Each private slot is a test, except that a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and reads its values with QFETCH. A new test
// therefore needs only a new slot.
class RunDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // A full disk and a full quota are expected to read the same, although they are different
    // error codes. The full sentence is compared, so the path and the final full stop count too.
    void aLogFailureNamesTheCauseAndTheLog_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        const QString log = QStringLiteral("/home/u/.local/state/norvane/log.txt");
        QTest::newRow("disk full") << ENOSPC << "Disk full while accessing " + log + ".";
        QTest::newRow("quota full") << EDQUOT << "Disk full while accessing " + log + ".";
        QTest::newRow("permission") << EACCES << "Permission denied while accessing " + log + ".";
        QTest::newRow("read-only") << EROFS << "Read-only file system while accessing " + log + ".";
    }

    // The table carries the bare errno value; the generic category turns it into the error_code
    // that the function takes.
    void aLogFailureNamesTheCauseAndTheLog() {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(LogFailureText(std::error_code(error, std::generic_category()),
                                "/home/u/.local/state/norvane/log.txt"),
                 text);
    }

    void dialogUnitsFollowTheFont() {
        QFont font = QApplication::font();
        for (const int points : {8, 9, 12, 20}) {
            font.setPointSize(points);
            const DialogUnits units(font);
            const QFontMetrics metrics(font);
            // The reference width is the mean over the 52 upper and lower case letters, measured
            // as one string.
            const double meanAdvance =
                metrics.horizontalAdvance(
                    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                52.0;
            // Half a pixel is the most that rounding the mean to a whole pixel can cost.
            QVERIFY(std::abs(units.averageCharWidth() - meanAdvance) <= 0.5);
            QCOMPARE(units.charHeight(), metrics.height());
            // Four horizontal units make one average character, eight
            // vertical units one line.
            QCOMPARE(units.ToPixelsX(4), units.averageCharWidth());
            QCOMPARE(units.ToPixelsY(8), units.charHeight());
            // 313 does not divide by 4, so this checks the rounding: with an average width of 6 it
            // makes 469.5 pixels, which must become 470. The tiny addend keeps a half from falling
            // to the lower number.
            QCOMPARE(units.ToPixelsX(313), qRound(313.0 * units.averageCharWidth() / 4.0 + 1e-9));
            // Width and height are converted on their own, not taken as the difference of two
            // converted edges, which could come out a pixel different after rounding.
            QCOMPARE(units.ToPixels(35, 29, 232, 12),
                     QRect(units.ToPixelsX(35), units.ToPixelsY(29), units.ToPixelsX(232),
                           units.ToPixelsY(12)));
        }
    }

    // Only the skip row ticks the box for all conflicts; the other rows show that the answer stays
    // false when it is left alone.
    void eachConflictChoiceGivesItsDecision_data() {
        QTest::addColumn<ConflictDecision>("decision");
        QTest::addColumn<bool>("forAll");
        QTest::newRow("replace") << ConflictDecision::Replace << false;
        QTest::newRow("skip for all") << ConflictDecision::Skip << true;
        QTest::newRow("keep both") << ConflictDecision::KeepBoth << false;
        QTest::newRow("cancel") << ConflictDecision::Cancel << false;
    }

    void eachConflictChoiceGivesItsDecision() {
        QFETCH(ConflictDecision, decision);
        QFETCH(bool, forAll);
        ConflictDialog dialog(FileOntoFile(), nullptr);
        // The watcher has to exist before Ask(), because it clicks from inside that call. It sets
        // the check box first, since the click on the button ends the dialog.
        auto watcher = WhenModalOpens<ConflictDialog>([&](ConflictDialog* shown) {
            shown->applyToAllBox()->setChecked(forAll);
            QTest::mouseClick(ConflictButton(*shown, decision), Qt::LeftButton);
        });
        const ConflictAnswer answer = dialog.Ask();
        QVERIFY(watcher->fired());
        QCOMPARE(answer.decision, decision);
        QCOMPARE(answer.applyToAll, forAll);
    }

    void aConflictShowsBothItemsAndItsChoices() {
        // The C locale makes month names and numbers English on any machine. It is needed only
        // while the dialog is built, as the test relies on the texts being written then, and the
        // system locale is back before the window is shown.
        QLocale::setDefault(QLocale::c());
        ConflictDialog dialog(FileOntoFile(), nullptr);
        QLocale::setDefault(QLocale::system());
        QVERIFY(ShowActive(dialog));
        const QString text = AllLabelText(dialog);
        QVERIFY2(text.contains(QStringLiteral("already has a file named \"a.jpg\"")),
                 qPrintable(text));
        // Neither path is contained in the other, nor is "5 bytes" in "700 bytes", so each match
        // stands for its own side of the conflict.
        for (const char* expected : {"/photos/a.jpg", "/photos/2011/a.jpg", "5 bytes", "700 bytes",
                                     "14 March 2011, 09:30:00", "31 December 2010, 23:59:58"}) {
            QVERIFY2(text.contains(QString::fromLatin1(expected)), expected);
        }
        // The ampersand marks the Alt key letter and is part of the compared text, so moving a
        // shortcut to another letter fails here as well.
        QCOMPARE(dialog.replaceButton()->text(), QStringLiteral("&Replace"));
        QCOMPARE(dialog.skipButton()->text(), QStringLiteral("&Skip"));
        QCOMPARE(dialog.keepBothButton()->text(), QStringLiteral("&Keep both"));
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.applyToAllBox()->text(), QStringLiteral("&Do this for all conflicts"));
        QVERIFY(!dialog.applyToAllBox()->isChecked());
        QVERIFY(dialog.replaceButton()->isVisible());
        // Enter takes the harmless choice.
        QVERIFY(dialog.skipButton()->isDefault());
    }

    void replaceIsNotOfferedBetweenAFileAndAFolder() {
        ConflictQuestion question = FileOntoFile();
        question.existing.isFolder = true;
        // The question itself says whether replacing is possible. The test sets this along with
        // the folder flag, and does not expect the dialog to work out one from the other.
        question.canReplace = false;
        ConflictDialog dialog(question, nullptr);
        QVERIFY(ShowActive(dialog));
        // A child of a window that was never shown also reports itself as not visible, so this
        // means something only after ShowActive.
        QVERIFY(!dialog.replaceButton()->isVisible());
        QVERIFY(!dialog.replaceButton()->isEnabled());
        QVERIFY(AllLabelText(dialog).contains(QStringLiteral("already has a folder named")));
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("noReplaceNote")) != nullptr);
    }

    void escapeCancelsAConflictAndStopsAtAnError() {
        ConflictDialog conflict(FileOntoFile(), nullptr);
        // Escape has to give the answer that ends the run in both dialogs: Cancel for a conflict,
        // and Stop, not Skip, for an error. Each dialog gets a watcher of its own, armed just
        // before it is asked.
        auto conflictWatcher = WhenModalOpens<ConflictDialog>(
            [](ConflictDialog* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
        QCOMPARE(conflict.Ask().decision, ConflictDecision::Cancel);
        QVERIFY(conflictWatcher->fired());

        ErrorDialog error(ErrorReport{}, nullptr);
        auto errorWatcher = WhenModalOpens<ErrorDialog>(
            [](ErrorDialog* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
        QCOMPARE(error.Ask(), ErrorDecision::Stop);
        QVERIFY(errorWatcher->fired());
    }

    void anErrorShowsItemDestinationAndCause() {
        ErrorReport report;
        report.item = "/photos/a.jpg";
        report.destination = "/photos/2011/";
        // The expected "Permission denied" comes from this code; the test hands the dialog no
        // wording of its own.
        report.cause = std::error_code(EACCES, std::generic_category());
        ErrorDialog dialog(report, nullptr);
        QVERIFY(ShowActive(dialog));
        const QString text = AllLabelText(dialog);
        for (const char* expected : {"/photos/a.jpg", "/photos/2011/", "Permission denied"}) {
            QVERIFY2(text.contains(QString::fromLatin1(expected)), expected);
        }
        QCOMPARE(dialog.skipButton()->text(), QStringLiteral("&Skip"));
        QCOMPARE(dialog.skipAllButton()->text(), QStringLiteral("Skip &all"));
        QCOMPARE(dialog.stopButton()->text(), QStringLiteral("S&top"));
        QVERIFY(text.contains(QStringLiteral("Destination:")));
        // A failed step without a destination shows none.
        const ErrorDialog withoutDestination(ErrorReport{}, nullptr);
        // The dialog need not be shown for this, since AllLabelText reads hidden labels too.
        // Merely hiding a label with this text would still fail.
        QVERIFY(!AllLabelText(withoutDestination).contains(QStringLiteral("Destination:")));
    }

    void eachErrorChoiceGivesItsDecision_data() {
        QTest::addColumn<ErrorDecision>("decision");
        QTest::newRow("skip") << ErrorDecision::Skip;
        QTest::newRow("skip all") << ErrorDecision::SkipAll;
        QTest::newRow("stop") << ErrorDecision::Stop;
    }

    void eachErrorChoiceGivesItsDecision() {
        QFETCH(ErrorDecision, decision);
        ErrorDialog dialog(ErrorReport{}, nullptr);
        auto watcher = WhenModalOpens<ErrorDialog>([&](ErrorDialog* shown) {
            QTest::mouseClick(ErrorButton(*shown, decision), Qt::LeftButton);
        });
        QCOMPARE(dialog.Ask(), decision);
        QVERIFY(watcher->fired());
    }

    void questionsFromTheWorkerAreAskedOnTheUiThread() {
        ProgressWindow progress(nullptr);
        progress.show();
        QtAsker asker(progress);

        // The watcher notes what it sees in these variables and the checks follow in the test
        // body, because a failing QVERIFY inside the lambda would return from the lambda alone.
        bool conflictOnUiThread = false;
        QWidget* conflictOwner = nullptr;
        auto conflictWatcher = WhenModalOpens<ConflictDialog>([&](ConflictDialog* shown) {
            conflictOnUiThread = QThread::currentThread() == qApp->thread();
            conflictOwner = shown->parentWidget();
            shown->applyToAllBox()->setChecked(true);
            shown->keepBothButton()->click();
        });
        // While the worker waits in AskConflict, the UI thread handles events inside
        // AskFromWorker, and that is where the dialog opens and the watcher answers it.
        const ConflictAnswer conflict =
            AskFromWorker<ConflictAnswer>([&] { return asker.AskConflict(FileOntoFile()); });
        QVERIFY(conflictWatcher->fired());
        QVERIFY(conflictOnUiThread);
        // The question must belong to the progress window, so that it is modal to it and stays in
        // front of it.
        QCOMPARE(conflictOwner, &progress);
        QCOMPARE(conflict.decision, ConflictDecision::KeepBoth);
        QVERIFY(conflict.applyToAll);

        auto errorWatcher = WhenModalOpens<ErrorDialog>(
            [](ErrorDialog* shown) { shown->skipAllButton()->click(); });
        const ErrorDecision error =
            AskFromWorker<ErrorDecision>([&] { return asker.AskError(ErrorReport{}); });
        QVERIFY(errorWatcher->fired());
        QCOMPARE(error, ErrorDecision::SkipAll);
    }

    void theBackupQuestionIsABareYesNoBoxWithNoAsDefault() {
        ProgressWindow progress(nullptr);
        QtAsker asker(progress);
        StandIns standIns;
        // The answers are used in order, and each is the opposite of the default its question asks
        // for: Yes where No is the default, then No where Yes is. A result taken from the default
        // instead of the answer would fail both checks.
        standIns.AnswerNextBox(QMessageBox::Yes);
        standIns.AnswerNextBox(QMessageBox::No);
        QVERIFY(AskFromWorker<bool>([&] {
            return asker.AskYesNo("Continue Without Backup?",
                                  "We strongly recommended you backup before start!", false);
        }));
        QVERIFY(!AskFromWorker<bool>([&] { return asker.AskYesNo("Sure?", "Caption", true); }));

        // Checked before indexing: QCOMPARE leaves the test on a mismatch, so boxes()[0] and
        // boxes()[1] below exist.
        QCOMPARE(standIns.boxes().size(), size_t{2});
        const MessageBoxRequest& backup = standIns.boxes()[0].request;
        QCOMPARE(backup.text, QStringLiteral("Continue Without Backup?"));
        QCOMPARE(backup.caption,
                 QStringLiteral("We strongly recommended you backup before start!"));
        QCOMPARE(backup.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(backup.defaultButton, QMessageBox::No);
        QCOMPARE(backup.icon, QMessageBox::NoIcon);
        QCOMPARE(standIns.boxes()[0].owner, &progress);
        QCOMPARE(standIns.boxes()[1].request.defaultButton, QMessageBox::Yes);
    }

    // The box a person sees at a run's end: its renamed button, and Escape
    // taking OK rather than the log.
    void aBoxShowsItsRenamedButtonAndEscapePressesItsEscapeButton() {
        MessageBoxRequest request;
        request.caption = QStringLiteral("Norvane");
        request.text = QStringLiteral("Placed: 1");
        request.buttons = QMessageBox::Ok | QMessageBox::Open;
        request.defaultButton = QMessageBox::Ok;
        // Has to be named: QMessageBox finds an escape button by itself only if there is a single
        // button, a Cancel button, or exactly one with the reject or No role. OK and Open are
        // neither, so Escape would do nothing.
        request.escapeButton = QMessageBox::Ok;
        request.buttonTexts = {{QMessageBox::Open, QStringLiteral("Show Log")}};
        QString shownText;
        auto watcher = WhenModalOpens<QMessageBox>([&](QMessageBox* box) {
            // Copied while the box is open, as the pointer must not be used once ShowMessageBox
            // has returned.
            shownText = box->button(QMessageBox::Open)->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });

        QCOMPARE(ShowMessageBox(nullptr, request), QMessageBox::Ok);
        QVERIFY(watcher->fired());
        QCOMPARE(shownText, QStringLiteral("Show Log"));
    }

    // Cancel during the backup ends the copy; the question that follows then
    // decides about the sort, and Cancel is offered again.
    void cancelHoldsUntilTheBackupQuestion() {
        ProgressWindow progress(nullptr);
        QVERIFY(ShowActive(progress));
        QtAsker asker(progress);
        // Counts the signals, so that the later attempts to close the window can be shown to add
        // no second request.
        QSignalSpy cancels(&progress, &ProgressWindow::cancelRequested);
        QObject::connect(&progress, &ProgressWindow::cancelRequested, &progress,
                         [&asker] { asker.RequestCancel(); });
        QVERIFY(!asker.CancelRequested());

        QTest::mouseClick(progress.cancelButton(), Qt::LeftButton);
        QVERIFY(asker.CancelRequested());
        QVERIFY(!progress.cancelButton()->isEnabled());
        // The close button and Escape ask no more than Cancel did.
        QVERIFY(!progress.close());
        // close() above returned false because the window refused it. Escape must be refused as
        // well, and the count below stays at 1 after all three attempts.
        QTest::keyClick(&progress, Qt::Key_Escape);
        QVERIFY(progress.isVisible());
        QCOMPARE(cancels.size(), 1);

        StandIns standIns;
        standIns.AnswerNextBox(QMessageBox::Yes);
        // Answering Yes clears the earlier cancel. If the flag survived, the sort that was just
        // agreed to would count as cancelled from its start.
        QVERIFY(AskFromWorker<bool>([&] { return asker.AskYesNo("Continue?", "Backup", false); }));
        QVERIFY(!asker.CancelRequested());
        QVERIFY(progress.cancelButton()->isEnabled());

        // The window turns down an ordinary close(), so the end of a run has to use this call to
        // take it away.
        progress.CloseAtRunEnd();
        QVERIFY(!progress.isVisible());
    }

    void aClosingProgramAsksNothingMore() {
        ProgressWindow progress(nullptr);
        QtAsker asker(progress);
        StandIns standIns;
        // Must come before the questions. From here on they are answered without a window, which
        // is why they can be asked directly on the UI thread.
        asker.RequestStop();
        // Nothing should open; if a dialog did, this would reject it so that the test fails at the
        // checks below and does not hang.
        auto watcher = WhenModalOpens<QDialog>([](QDialog* shown) { shown->reject(); }, 300);
        QVERIFY(asker.CancelRequested());
        QCOMPARE(asker.AskConflict(FileOntoFile()).decision, ConflictDecision::Cancel);
        QCOMPARE(asker.AskError(ErrorReport{}), ErrorDecision::Stop);
        // The default passed in is Yes, yet the answer is false: stopping overrides the default of
        // the question.
        QVERIFY(!asker.AskYesNo("Continue?", "Backup", true));
        QVERIFY(!watcher->fired());
        QVERIFY(standIns.boxes().empty());
    }

    void progressFromTheWorkerShowsInTheWindow() {
        ProgressWindow progress(nullptr);
        progress.show();
        QtAsker asker(progress);
        const auto labelText = [&progress](const char* name) {
            return progress.findChild<QLabel*>(QString::fromLatin1(name))->text();
        };

        // The returned true means nothing; AskFromWorker is used here only to make the report come
        // from another thread.
        AskFromWorker<bool>([&] {
            asker.ReportProgress({RunPhase::Backup, 3, 2048, "/photos/a.jpg"});
            return true;
        });
        // The report may reach the window after the worker is done, so the first check retries
        // while events are handled. Once the count is there, the other labels can be compared at
        // once.
        QTRY_VERIFY(labelText("count").contains(QStringLiteral("Files copied: 3")));
        QCOMPARE(labelText("phase"), QStringLiteral("Making the backup copy..."));
        // The default locale decides whether thousands are grouped, so both spellings are
        // accepted.
        QVERIFY(labelText("detail").contains(QStringLiteral("2048")) ||
                labelText("detail").contains(QStringLiteral("2,048")));

        AskFromWorker<bool>([&] {
            asker.ReportProgress({RunPhase::Sort, 7, 0, "/photos/b.jpg"});
            return true;
        });
        QTRY_VERIFY(labelText("count").contains(QStringLiteral("Items done: 7")));
        QCOMPARE(labelText("phase"), QStringLiteral("Sorting..."));
        QVERIFY(labelText("detail").contains(QStringLiteral("b.jpg")));
    }

    // With the total known the window says how far the sort is and fills
    // its bar; the time left only once the rate means something.
    void aSortWithAKnownTotalShowsHowFarAndTheTimeLeft() {
        QLocale::setDefault(QLocale::c());
        ProgressWindow progress(nullptr);
        const auto label = [&progress](const char* name) {
            return progress.findChild<QLabel*>(QString::fromLatin1(name))->text();
        };
        const auto bar = progress.findChild<QProgressBar*>();
        ProgressReport report{RunPhase::Sort, 3, 0, "/photos/a.jpg"};
        report.entriesHandled = 25;
        report.entriesTotal = 100;
        report.totalFinal = true;

        // 25 entries in 2 seconds would already give an estimate of 6 seconds for the other 75,
        // but after so short a time none may be shown.
        progress.Show(report, std::chrono::seconds(2));
        QCOMPARE(label("count"), QStringLiteral("25 of 100 (25%)"));
        // Without this check a bar with both value and maximum at 0 would pass the next line. That
        // line asks for a quarter filled, whatever scale the bar uses.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value() * 4, bar->maximum());
        QCOMPARE(label("timeLeft"), QString());

        // 20 seconds for 25 entries is 0.8 seconds each, so the remaining 75 take 60 seconds,
        // shown as 1:00.
        progress.Show(report, std::chrono::seconds(20));
        QCOMPARE(label("timeLeft"), QStringLiteral("Time left: about 1:00"));
        // 5 entries in 4 seconds is again 0.8 seconds each; the 15000 left take 12000 seconds,
        // shown with hours as 3:20:00.
        report.entriesHandled = 5;
        report.entriesTotal = 15005;
        progress.Show(report, std::chrono::seconds(4));
        QCOMPARE(label("timeLeft"), QStringLiteral("Time left: about 3:20:00"));
        // Same elapsed time as the case before, so the single finished entry is what holds back
        // the estimate, not the clock.
        report.entriesHandled = 1;
        report.entriesTotal = 3601;
        progress.Show(report, std::chrono::seconds(4));
        QCOMPARE(label("timeLeft"), QString());  // too few done for a rate

        report.entriesHandled = 12;
        report.entriesTotal = 40;
        // While the total can still grow, a percentage could run backwards, so the text says "so
        // far". A maximum of 0 (with the minimum at 0) makes QProgressBar show a busy indicator
        // instead of a share.
        report.totalFinal = false;
        progress.Show(report, std::chrono::seconds(20));
        QCOMPARE(label("count"), QStringLiteral("12 of 40 so far"));
        QCOMPARE(bar->maximum(), 0);
        QLocale::setDefault(QLocale::system());
    }
};

}  // namespace norvane::testing

// Stands outside the namespace because it defines main(), hence the full name of the class. The
// moc file is included after it because a Q_OBJECT class in a .cpp file needs its generated code
// in the same unit.
NORVANE_QTEST_MAIN(norvane::testing::RunDialogsTest)
#include "run_dialogs_test.moc"
