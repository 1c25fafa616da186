#include "ui/date_text.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimeZone>

namespace norvane {
namespace {

// The locale's long date format with the day of the week taken out, with
// the separator that went with it: "dddd, d. MMMM yyyy" gives "d. MMMM yyyy".
QString LongDateWithoutWeekday(const QLocale& locale) {
    static const QRegularExpression weekday(QStringLiteral("[\\s,]*(?<!d)d{3,4}(?!d)[\\s,]*"));
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.replace(weekday, QStringLiteral(" "));
    return format.trimmed();
}

// The locale's time of day to the second, without the time zone's name:
// "HH:mm:ss t" gives "HH:mm:ss", "H:mm:ss (t)" gives "H:mm:ss".
QString TimeWithSeconds(const QLocale& locale) {
    static const QRegularExpression zone(
        QStringLiteral("[\\s(]*(?<![A-Za-z'])t+(?![A-Za-z'])[\\s)]*"));
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.replace(zone, QStringLiteral(" "));
    return format.trimmed();
}

}  // namespace

QString DateText(const QDate& date, const QLocale& locale) {
    return locale.toString(date, LongDateWithoutWeekday(locale));
}

QString DateTimeText(const QDateTime& instant, const QLocale& locale) {
    const QDateTime local = instant.toLocalTime();
    //: A date and a time of day, as in "14 March 2026, 09:05:07".
    return QCoreApplication::translate("norvane::DateText", "%1, %2")
        .arg(DateText(local.date(), locale),
             locale.toString(local.time(), TimeWithSeconds(locale)));
}

QDateTime JournalInstant(const std::string& started) {
    QDateTime instant =
        QDateTime::fromString(QString::fromStdString(started.substr(0, 19)), Qt::ISODate);
    if (instant.isValid()) {
        instant.setTimeZone(QTimeZone::utc());
    }
    return instant;
}

}  // namespace norvane
