/*
 * Words byte counts and time stamps for display, the counts in the number format of the default
 * locale.
 */
#include "ui/item_text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include "ui/date_text.h"

namespace norvane {

QString SizeText(std::uint64_t bytes) {
    const QLocale locale;
    const QString exact = locale.toString(static_cast<qulonglong>(bytes));
    // From 1024 on the rounded size stands before the exact one: 1536 reads "1.50 KiB (1,536
    // bytes)" in an English locale.
    if (bytes < 1024) {
        return QCoreApplication::translate("norvane::ItemText", "%1 bytes").arg(exact);
    }
    return QCoreApplication::translate("norvane::ItemText", "%1 (%2 bytes)")
        .arg(locale.formattedDataSize(static_cast<qint64>(bytes)), exact);
}

QString TimeText(const std::optional<TimeStamp>& stamp) {
    if (!stamp) {
        return QCoreApplication::translate("norvane::ItemText", "unknown");
    }
    return DateTimeText(QDateTime::fromSecsSinceEpoch(stamp->seconds));
}

}  // namespace norvane
