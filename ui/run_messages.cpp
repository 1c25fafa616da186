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

QString Path(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString CountLine(const char* name, std::uint64_t count) {
    return QStringLiteral("%1: %2\n").arg(QString::fromLatin1(name)).arg(count);
}

}  // namespace

bool EveryItemPlaced(const RunReport& report) {
    return report.ending == RunEnding::Completed &&
           report.skipped + report.failed + report.leftNewer == 0;
}

QString RunSummaryText(const RunReport& report) {
    QString text = report.ending == RunEnding::Stopped
                       ? QString::fromLatin1(kStoppedText)
                       : QStringLiteral("The sort has ended, but not every item was placed.");
    text += QStringLiteral("\n\n");
    text += CountLine("Placed", report.placed);
    text += CountLine("Skipped", report.skipped);
    text += CountLine("Failed", report.failed);
    text += CountLine("Left alone (newer than the run)", report.leftNewer);
    if (report.byDateTaken + report.byModifiedTime + report.withMainFile > 0) {
        text += CountLine("Grouped by date taken", report.byDateTaken);
        text += CountLine("Grouped by modification time (no date taken)", report.byModifiedTime);
        text += CountLine("Sidecars with their photo or video", report.withMainFile);
    }
    text += CountLine("Folders removed", report.foldersRemoved);
    text += report.backupComplete
                ? QStringLiteral("\nBackup: %1\n").arg(Path(report.backupPath))
                : QStringLiteral("\nBackup: not complete (%1)\n").arg(Path(report.backupPath));
    text += QStringLiteral("\nClick OK to open the folder, or Show Log to see every step.");
    return text;
}

QString LogFailureText(std::error_code cause, const std::string& logPath) {
    const QString what =
        IsDiskFull(cause) ? QStringLiteral("Disk full") : QString::fromStdString(CauseText(cause));
    return QStringLiteral("%1 while accessing %2.").arg(what, Path(logPath));
}

}  // namespace norvane
