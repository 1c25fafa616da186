#include "ui/run_messages.h"

#include <QFile>
#include <cerrno>

#include "engine/asker/asker.h"

namespace norvane {
namespace {

bool IsDiskFull(std::error_code cause) {
    const bool errnoValue =
        cause.category() == std::generic_category() || cause.category() == std::system_category();
    return errnoValue && (cause.value() == ENOSPC || cause.value() == EDQUOT);
}

}  // namespace

QString LogFailureText(std::error_code cause, const std::string& logPath) {
    const QString what =
        IsDiskFull(cause) ? QStringLiteral("Disk full") : QString::fromStdString(CauseText(cause));
    return QStringLiteral("%1 while accessing %2.")
        .arg(what, QFile::decodeName(QByteArray::fromStdString(logPath)));
}

}  // namespace norvane
