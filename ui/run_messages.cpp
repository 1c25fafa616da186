/*
 * Builds the texts shown after a run: its summary, what was rightly left behind, its backups, and
 * a failure to write the log. RunSummaryText puts the report together from lines ending in a
 * newline, and leaves the optional parts to ExpectedLeftText and BackupText, which return nothing
 * when there is nothing to tell. EveryItemPlaced answers separately whether the run left anything
 * to explain.
 */
#include "ui/run_messages.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>

#include "ui/engine_texts.h"
#include "ui/path_text.h"

namespace norvane {
namespace {

// The number is an errno value in these two categories alone; in another, the same number could
// mean something else. A used-up quota counts as a full disk too.
bool IsDiskFull(std::error_code cause) {
    const bool errnoValue =
        cause.category() == std::generic_category() || cause.category() == std::system_category();
    return errnoValue && (cause.value() == ENOSPC || cause.value() == EDQUOT);
}

// Looks the text up at run time, where the translation tools cannot see it; callers therefore mark
// their literals with QT_TRANSLATE_NOOP, and an unmarked one would not be collected for
// translation.
QString Translated(const char* text) {
    return QCoreApplication::translate("Norvane", text);
}

QString CountLine(const char* name, std::uint64_t count) {
    return QStringLiteral("%1: %2\n").arg(Translated(name)).arg(count);
}

// One backup's line, after a blank one: its path, or that none was made.
QString BackupLine(const std::string& path, bool complete) {
    // An empty path decides alone: without one, the complete flag is not looked at.
    if (path.empty()) {
        return QCoreApplication::translate("Norvane", "\nBackup: none made\n");
    }
    return complete ? QCoreApplication::translate("Norvane", "\nBackup: %1\n").arg(PathText(path))
                    : QCoreApplication::translate("Norvane", "\nBackup: %1 (not complete)\n")
                          .arg(PathText(path));
}

// The backup as it really is. An import that moved from several sources
// made one beside each, and each is named, one a line. A backup asked for
// whose copy was refused left nothing to name; with no backup asked for,
// there is nothing to say.
QString BackupText(const RunReport& report) {
    // Backups beside the sources take precedence; backupPath is not looked at when there are any.
    if (!report.sourceBackups.empty()) {
        QString text;
        for (const RunReport::SourceBackup& backup : report.sourceBackups) {
            QString line = BackupLine(backup.path, backup.complete);
            // BackupLine begins with a newline to set itself off. Only the first line keeps it, so
            // two backups read "\nBackup: /a\nBackup: /b\n", without a gap between them.
            if (!text.isEmpty() && line.startsWith(QLatin1Char('\n'))) {
                line.remove(0, 1);
            }
            text += line;
        }
        return text;
    }
    // With a backup asked for but no path, this falls through to "none made".
    if (report.backupPath.empty() && !report.backupAsked) {
        return {};
    }
    return BackupLine(report.backupPath, report.backupComplete);
}

}  // namespace

// One item skipped, failed or left alone is enough to make this false. Items already in the
// archive and junk are not counted, since they stay behind as they should.
bool EveryItemPlaced(const RunReport& report) {
    return report.ending == RunEnding::Completed &&
           report.skipped + report.failed + report.leftNewer + report.leftChanged == 0;
}

QString RunSummaryText(const RunReport& report) {
    // The counts are not looked at here: a run that EveryItemPlaced accepts would still be told
    // that items are missing, so ask that first.
    QString text = report.ending == RunEnding::Stopped
                       ? Translated(kStoppedText)
                       : QCoreApplication::translate(
                             "Norvane", "The sort has ended, but not every item was placed.");
    text += QStringLiteral("\n\n");
    text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Placed"), report.placed);
    text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Skipped"), report.skipped);
    text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Failed"), report.failed);
    text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Left alone (newer than the run)"),
                      report.leftNewer);
    // Unlike the four counts above, which are shown even when zero, this line appears only when
    // there is something in it.
    if (report.leftChanged > 0) {
        text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Left alone (changed since it was listed)"),
                          report.leftChanged);
    }
    // The five grouping lines come together or not at all: if one count is above zero, the others
    // are shown with their zeros.
    if (report.byDateTaken + report.byExportSidecar + report.byFileName + report.byModifiedTime +
            report.withMainFile >
        0) {
        text +=
            CountLine(QT_TRANSLATE_NOOP("Norvane", "Grouped by date taken"), report.byDateTaken);
        text +=
            CountLine(QT_TRANSLATE_NOOP("Norvane", "Grouped by date from an export's JSON file"),
                      report.byExportSidecar);
        text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Grouped by date in the file name"),
                          report.byFileName);
        text +=
            CountLine(QT_TRANSLATE_NOOP("Norvane", "Grouped by modification time (no date taken)"),
                      report.byModifiedTime);
        text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Sidecars with their photo or video"),
                          report.withMainFile);
    }
    text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Folders removed"), report.foldersRemoved);
    text += ExpectedLeftText(report);
    text += BackupText(report);
    text += QCoreApplication::translate(
        "Norvane", "\nClick OK to open the folder, or Show Log to see every step.");
    return text;
}

QString ExpectedLeftText(const RunReport& report) {
    QString text;
    if (report.alreadyThere > 0) {
        text +=
            CountLine(QT_TRANSLATE_NOOP("Norvane", "Already in the archive"), report.alreadyThere);
    }
    if (report.leftJunk > 0) {
        text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Junk left behind"), report.leftJunk);
        // The paths the report names; a box is no place for thousands.
        constexpr std::size_t kJunkPathsShown = 5;
        // At most five paths are named: with 12 left and 12 paths known, five are listed and "and
        // 7 more" follows.
        const std::size_t shown = std::min(report.junkPaths.size(), kJunkPathsShown);
        for (std::size_t i = 0; i < shown; ++i) {
            text += QStringLiteral("  %1\n").arg(PathText(report.junkPaths[i]));
        }
        // Measured against the count, not the list, which may be shorter: 12 left with 3 paths
        // known gives "and 9 more".
        if (report.leftJunk > shown) {
            text += QCoreApplication::translate("Norvane", "  and %1 more\n")
                        .arg(report.leftJunk - shown);
        }
    }
    // The spacing is added only in front of real text, so a caller can append the result without
    // testing it.
    return text.isEmpty() ? text : QStringLiteral("\n\n") + text;
}

QString LogFailureText(std::error_code cause, const std::string& logPath) {
    const QString what = IsDiskFull(cause) ? QCoreApplication::translate("Norvane", "Disk full")
                                           : CauseDisplayText(cause);
    // Both values go in with one call, so a "%1" or "%2" inside the path is left as it is; chained
    // calls could replace it.
    return QCoreApplication::translate("Norvane", "%1 while accessing %2.")
        .arg(what, PathText(logPath));
}

}  // namespace norvane
