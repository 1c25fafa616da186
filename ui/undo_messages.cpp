#include "ui/undo_messages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdint>

#include "ui/date_text.h"
#include "ui/engine_texts.h"
#include "ui/path_text.h"

namespace norvane {
namespace {

// Enough to show what kind of items stayed; the rest are in the journal.
constexpr int kStayersShown = 5;

QString Translated(const char* text) {
    return QCoreApplication::translate("Norvane", text);
}

QString CountLine(const char* name, std::uint64_t count) {
    return QStringLiteral("%1: %2\n").arg(Translated(name)).arg(count);
}

// A subfolder merged into one that was there before stays too: its items
// cannot be told apart from those that were there.
std::uint64_t Staying(const UndoPlan& plan, std::uint64_t stayed) {
    // With 3 items staying and 2 merged subfolders the count is 5; each subfolder counts once,
    // whatever it holds.
    return stayed + plan.merged.size();
}

// Names the states that do not count as staying, so any other state, including one added later, is
// listed among the items not moved back.
bool Stayed(UndoItemState state) {
    return state != UndoItemState::GoesBack && state != UndoItemState::MovedBack &&
           state != UndoItemState::AlreadyBack && state != UndoItemState::Stopped;
}

QString StayerLine(const UndoItem& item) {
    QString reason = EngineText(UndoStateText(item.state));
    // An error code of zero tests false, so an item without a cause shows its state text alone.
    if (item.cause) {
        reason += QStringLiteral(" (%1)").arg(CauseDisplayText(item.cause));
    }
    return QStringLiteral("%1: %2\n").arg(PathText(item.placedAt), reason);
}

// Items and merged subfolders share one limit, items first. With 4 staying items and 3 merged
// subfolders, the list shows the 4 items and 1 subfolder, then "... and 2 more". Returns an empty
// string when nothing stayed, which UndoSummaryText uses to leave out the heading.
QString StayerLines(const UndoPlan& plan) {
    QString lines;
    int shown = 0;
    int more = 0;
    for (const UndoItem& item : plan.items) {
        if (!Stayed(item.state)) {
            continue;
        }
        if (shown < kStayersShown) {
            lines += StayerLine(item);
            ++shown;
        } else {
            ++more;
        }
    }
    for (const std::string& merged : plan.merged) {
        if (shown < kStayersShown) {
            lines += QCoreApplication::translate("Norvane",
                                                 "%1: merged into a folder that was there before\n")
                         .arg(PathText(merged));
            ++shown;
        } else {
            ++more;
        }
    }
    if (more > 0) {
        lines += QCoreApplication::translate("Norvane", "... and %1 more\n").arg(more);
    }
    return lines;
}

QString ReplacedLine(const UndoPlan& plan) {
    if (plan.filesReplaced == 0) {
        return {};
    }
    return QCoreApplication::translate(
               "Norvane",
               "\nThe run replaced %1 file(s) with the items it placed: those files "
               "cannot come back.\n")
        .arg(plan.filesReplaced);
}

QString EndingText(const journal::RunSummary& run, const UndoReport& report) {
    // Tested before the counts, so a stopped undo is never told as a finished one, even when
    // nothing stayed or failed.
    if (report.ending == UndoEnding::Stopped) {
        return QCoreApplication::translate(
            "Norvane",
            "Stopped. Items already moved back stay where they are; Undo Last Run... again "
            "finishes the undo.");
    }
    // One merged subfolder is enough for the "not every item" wording. Replaced files do not
    // change it; they have their own line.
    if (Staying(report.plan, report.stayed) + report.failed == 0) {
        return QCoreApplication::translate("Norvane", "The run of %1 was taken back.")
            .arg(RunTimeText(run));
    }
    return QCoreApplication::translate(
               "Norvane", "The run of %1 was taken back, but not every item went back.")
        .arg(RunTimeText(run));
}

}  // namespace

QString RunTimeText(const journal::RunSummary& run) {
    const QDateTime started = JournalInstant(run.start.started);
    if (!started.isValid()) {
        return QString::fromStdString(run.start.started);
    }
    return DateTimeText(started);
}

QString UndoRefusalText(const UndoPlan& plan, const QString& folder) {
    switch (plan.refusal) {
        case UndoRefusal::AlreadyUndone:
            return Translated(kNothingToUndoText).arg(folder);
        case UndoRefusal::JournalUnreadable:
            if (plan.journalLine != 0) {
                return QCoreApplication::translate(
                           "Norvane",
                           "The journal of the last run of %1 cannot be read (line %2): %3")
                    .arg(folder)
                    .arg(plan.journalLine)
                    .arg(CauseDisplayText(plan.error));
            }
            return QCoreApplication::translate(
                       "Norvane", "The journal of the last run of %1 cannot be read: %2")
                .arg(folder, CauseDisplayText(plan.error));
        case UndoRefusal::FolderNotFound:
            return QCoreApplication::translate(
                       "Norvane",
                       "%1 is not the folder the last run sorted any more: it was moved or "
                       "replaced. Type the folder's new path in the box.")
                .arg(folder);
        case UndoRefusal::StillGoing:
            return QCoreApplication::translate(
                       "Norvane",
                       "The last run of %1 is still going. Take it back when it has ended.")
                .arg(folder);
        case UndoRefusal::UndoToMissing:
        case UndoRefusal::UndoToInsideArchive:
        case UndoRefusal::UndoToNotImport:
            break;  // the dialog puts an import's items back into their sources only
        case UndoRefusal::None:
            break;
    }
    return {};
}

QString UndoQuestionText(const journal::RunSummary& run, const UndoPlan& plan) {
    // An import took files from elsewhere: its question names what it
    // brought into the folder rather than a sort of it.
    const char* question =
        run.start.importMode.empty()
            ? QT_TRANSLATE_NOOP("Norvane", "Undo the sort of %1 made on %2?\n\n")
            : QT_TRANSLATE_NOOP("Norvane", "Undo the import into %1 made on %2?\n\n");
    QString text = QCoreApplication::translate("Norvane", question)
                       .arg(PathText(plan.folder), RunTimeText(run));
    text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Items going back"), plan.goingBack);
    text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Items staying where they are"),
                      Staying(plan, plan.staying));
    text += ReplacedLine(plan);
    return text;
}

QString UndoSummaryText(const journal::RunSummary& run, const UndoReport& report) {
    QString text = EndingText(run, report) + QStringLiteral("\n\n");
    text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Moved back"), report.movedBack);
    // An import's undo also removes copies and puts removed sources back.
    if (report.copiesRemoved > 0) {
        text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Copies removed"), report.copiesRemoved);
    }
    if (report.sourcesRestored > 0) {
        text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Sources restored from the archive"),
                          report.sourcesRestored);
    }
    if (report.alreadyBack > 0) {
        text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Already back"), report.alreadyBack);
    }
    text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Stayed"), Staying(report.plan, report.stayed));
    text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Failed"), report.failed);
    text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Group folders removed"), report.foldersRemoved);
    text += CountLine(QT_TRANSLATE_NOOP("Norvane", "Folders made again"), report.foldersMade);
    const QString stayers = StayerLines(report.plan);
    if (!stayers.isEmpty()) {
        text += QCoreApplication::translate("Norvane", "\nNot moved back:\n");
        text += stayers;
    }
    text += ReplacedLine(report.plan);
    text += QCoreApplication::translate("Norvane",
                                        "\nClick OK to close, or Show Log to see every step.");
    return text;
}

}  // namespace norvane
