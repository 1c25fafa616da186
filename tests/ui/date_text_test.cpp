// Dates in the dialogs: one format, the desktop locale's long date without
// the day of the week, with its time to the second where the time matters; the same
// in the undo's question and end box and in the conflict question.

#include <QLocale>
#include <QTest>
#include <QTimeZone>

#include "engine/journal/journal_reader.h"
#include "tests/support/temp_tree.h"
#include "tests/ui/qt_test_main.h"
#include "ui/date_text.h"
#include "ui/item_text.h"
#include "ui/undo_messages.h"

namespace norvane::testing {

class DateTextTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void everyDateShownHasTheLocalesOneFormat_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("dateAndTime");
        QTest::newRow("en_GB") << QStringLiteral("14 March 2026")
                               << QStringLiteral("14 March 2026, 09:05:07");
        QTest::newRow("en_US") << QStringLiteral("March 14, 2026")
                               << QStringLiteral("March 14, 2026, 9:05:07 AM");
        QTest::newRow("de_DE") << QStringLiteral("14. März 2026")
                               << QStringLiteral("14. März 2026, 09:05:07");
        QTest::newRow("fr_FR") << QStringLiteral("14 mars 2026")
                               << QStringLiteral("14 mars 2026, 09:05:07");
        QTest::newRow("es_ES") << QStringLiteral("14 de marzo de 2026")
                               << QStringLiteral("14 de marzo de 2026, 9:05:07");
    }

    void everyDateShownHasTheLocalesOneFormat() {
        QFETCH(QString, date);
        QFETCH(QString, dateAndTime);
        QLocale::setDefault(QLocale(QString::fromLatin1(QTest::currentDataTag())));
        const ScopedTimeZone zone("UTC0");
        const QDateTime instant(QDate(2026, 3, 14), QTime(9, 5, 7), QTimeZone::utc());
        QCOMPARE(DateText(instant.date()), date);
        QCOMPARE(DateTimeText(instant), dateAndTime);

        // Where the dialogs show one: when a run was, and when an item
        // was modified.
        journal::RunSummary run;
        run.start.started = "2026-03-14T09:05:07.123456789Z";
        QCOMPARE(RunTimeText(run), dateAndTime);
        QCOMPARE(TimeText(TimeStamp{instant.toSecsSinceEpoch(), 0}), dateAndTime);
    }

    // Shown in the time zone of the desktop, not of the journal.
    void aRunsTimeIsShownInLocalTime() {
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        const ScopedTimeZone zone("EST5");
        journal::RunSummary run;
        run.start.started = "2026-03-14T02:05:07.000000000Z";
        QCOMPARE(RunTimeText(run), QStringLiteral("13 March 2026, 21:05:07"));
    }
};

}  // namespace norvane::testing

NORVANE_QTEST_MAIN(norvane::testing::DateTextTest)
#include "date_text_test.moc"
