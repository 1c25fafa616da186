/*
 * Shows what a sort or an import would do, in place of doing it. DryRunCommand turns the parsed
 * command line into PlanOptions, hands them with the settings to PlanSort and passes the finished
 * plan to PrintPlan. That writes the moves first, then the items left alone, then the counts. The
 * helpers before it build strings and leave the writing to PrintPlan, which knows only the stream
 * it is given.
 */
#include "cli/dry_run_command.h"

#include <iostream>
#include <string>

#include "cli/quote_name.h"
#include "cli/summary.h"
#include "engine/preview/plan_sort.h"
#include "engine/sort/clock_shift.h"

namespace norvane::cli {
namespace {

std::string CountLine(const char* name, std::uint64_t count) {
    return std::string(name) + ": " + std::to_string(count) + "\n";
}

// Why an item stays where it is, in the dry run's words.
std::string LeftAloneText(const LeftAloneItem& item) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a reason is added. A value outside the list gives an empty text.
    switch (item.reason) {
        case LeftAloneReason::Newer:
            return "newer than the run";
        case LeftAloneReason::GroupFolder:
            return "a group folder of an earlier sort";
        case LeftAloneReason::SubfolderMode:
            return "a subfolder, which --subfolders=leave leaves";
        case LeftAloneReason::NoGroup:
            return "no group folder to go to";
        case LeftAloneReason::Unreadable:
            return "could not be read: " + item.error.message();
        case LeftAloneReason::WithMainFile:
            return "a sidecar, which stays with its photo or video";
        case LeftAloneReason::Junk:
            return "junk, which stays behind";
    }
    return {};
}

// Where a run by date taken found the item's date.
const char* DateSourceText(DateSource source) {
    switch (source) {
        case DateSource::Embedded:
            return "(date taken from the file)";
        case DateSource::Sidecar:
            return "(date from the export's JSON file)";
        case DateSource::Name:
            return "(date from file name)";
        case DateSource::Modified:
            return "(date from modification time)";
    }
    return "";
}

std::string MoveLine(const PlannedMove& move) {
    std::string line = QuoteLikeLs(move.from);
    line += " -> ";
    line += QuoteLikeLs(move.to);
    // The first that applies wins: a failure hides a taken name, and either of them hides how the
    // item would arrive. The clock shift and the date source further down are added whatever was
    // written here.
    if (move.failure) {
        line += " (cannot be placed: " + move.failure.message() + ")";
    } else if (move.nameTaken) {
        line += " (name taken)";
    } else {
        switch (move.arrival) {
            case Arrival::Merge:
                line += " (merged into the folder there)";
                break;
            case Arrival::Replaces:
                line += " (replaces the file there)";
                break;
            case Arrival::KeptBoth:
                line += " (keep both)";
                break;
            case Arrival::AlreadyThere:
                line += " (already in the archive)";
                break;
            case Arrival::Plain:
                break;
        }
    }
    if (move.clockShiftSeconds != 0) {
        line += " (clock shifted " + ClockShiftText(move.clockShiftSeconds) + ")";
    }
    if (move.dateSource) {
        line += ' ';
        line += DateSourceText(*move.dateSource);
    }
    line += '\n';
    return line;
}

}  // namespace

void PrintPlan(const SortPlan& plan, bool quiet, std::ostream& out) {
    for (std::size_t i = 0; i < plan.moveCount(); ++i) {
        out << MoveLine(plan.move(i));
    }
    if (!quiet) {
        out << "Dry run: nothing was changed.\n";
    }
    // These lines come out under `quiet` too; it drops the dry-run note above and the counts
    // below.
    for (std::size_t i = 0; i < plan.leftAloneCount(); ++i) {
        const LeftAloneItem item = plan.leftAlone(i);
        out << "Left alone: " << QuoteLikeLs(item.path) << " (" << LeftAloneText(item) << ")\n";
    }
    if (quiet) {
        return;
    }
    // Counted as the run's summary counts: an unreadable folder or entry is
    // one of its failures.
    const PlanCounts& counts = plan.counts();
    out << CountLine("Items to place", counts.toPlace);
    // Written only when there is something to count, like the junk further down; the other counts
    // appear even at 0.
    if (counts.alreadyThere > 0) {
        out << CountLine("Already in the archive", counts.alreadyThere);
    }
    out << CountLine("Group folders to make", counts.groupFoldersToMake)
        << CountLine("Names taken", counts.namesTaken)
        << CountLine("Items that cannot be placed", counts.failing + counts.unreadable)
        << CountLine("Left alone (newer than the run)", counts.leftNewer);
    if (counts.leftJunk > 0) {
        out << CountLine("Junk left behind", counts.leftJunk);
    }
    out << CountLine("Items left alone", counts.leftAlone());
}

int DryRunCommand(const CommandLine& line) {
    // The run would leave a log named with --log where it is.
    PlanOptions options;
    // Stays empty both without --on-conflict and with "ask", since PresetDecision has no answer
    // for either.
    options.onConflict = PresetDecision(line.onConflict);
    options.logPath = line.run.logPath;
    options.journalFolder = line.run.journalFolder;
    options.importSources = line.sources;
    // Off writes nothing, so importDuplicates then keeps the value a new PlanOptions has.
    switch (line.duplicates) {
        case ImportSources::Duplicates::GroupFolder:
            options.importDuplicates = ArchiveDuplicates::Scope::GroupFolder;
            break;
        case ImportSources::Duplicates::WholeArchive:
            options.importDuplicates = ArchiveDuplicates::Scope::WholeArchive;
            break;
        case ImportSources::Duplicates::Off:
            break;
    }
    const SortPlan plan = PlanSort(line.settings, options);
    PrintPlan(plan, line.quiet, std::cout);
    std::cout << std::flush;
    // The status does not depend on the plan: items that cannot be placed show in the counts and
    // nowhere else.
    return kExitAllPlaced;
}

}  // namespace norvane::cli
