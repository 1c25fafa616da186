#pragma once

// Dates as every dialog shows them, in the desktop's locale and in one
// format: the locale's long date without the day of the week ("14 March
// 2026", "14. März 2026", "14 mars 2026", "14 de marzo de 2026"), and where
// the time matters too, the locale's time of day to the second after it
// (which tells apart two files modified in the same minute).

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <string>

namespace norvane {

QString DateText(const QDate& date, const QLocale& locale = QLocale());
// The instant in local time.
QString DateTimeText(const QDateTime& instant, const QLocale& locale = QLocale());

// A run's start as its journal has it, "2026-12-15T11:57:31.123456789Z", as
// an instant (to the second); invalid when the text is not one.
QDateTime JournalInstant(const std::string& started);

}  // namespace norvane
