#include "ui/run_messages.h"

#include <QCoreApplication>
#include <cerrno>

#include "ui/engine_texts.h"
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
        IsDiskFull(cause) ? QCoreApplication::translate("Norvane", "Disk full") : CauseText(cause);
    return QCoreApplication::translate("Norvane", "%1 while accessing %2.")
        .arg(what, PathText(logPath));
}

}  // namespace norvane
