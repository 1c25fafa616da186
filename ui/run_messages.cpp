#include "ui/run_messages.h"

#include <cerrno>

#include "ui/path_text.h"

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
        IsDiskFull(cause) ? QStringLiteral("Disk full") : QString::fromLocal8Bit(cause.message());
    return QStringLiteral("%1 while accessing %2.")
        .arg(what, PathText(logPath));
}

}  // namespace norvane
