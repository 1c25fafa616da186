#include "cli/dry_run_command.h"

#include <iostream>
#include <string>

#include "cli/quote_name.h"
#include "cli/summary.h"
#include "engine/preview/plan_sort.h"

namespace norvane::cli {
namespace {

std::string CountLine(const char* name, std::uint64_t count) {
    return std::string(name) + ": " + std::to_string(count) + "\n";
}

}  // namespace

void PrintPlan(const SortPlan& plan, bool quiet, std::ostream& out) {
    std::string line;
    for (std::size_t i = 0; i < plan.moveCount(); ++i) {
        const PlannedMove move = plan.move(i);
        line = QuoteLikeLs(move.from);
        line += " -> ";
        line += QuoteLikeLs(move.to);
        if (move.failure) {
            line += " (cannot be placed: " + move.failure.message() + ")";
        } else if (move.nameTaken) {
            line += " (name taken)";
        }
        line += '\n';
        out << line;
    }
    if (quiet) {
        return;
    }
    const PlanCounts& counts = plan.counts();
    out << "Dry run: nothing was changed.\n"
        << CountLine("Items to place", counts.toPlace)
        << CountLine("Group folders to make", counts.groupFoldersToMake)
        << CountLine("Names taken", counts.namesTaken)
        << CountLine("Items left alone", counts.leftAlone());
    if (counts.failing > 0) {
        out << CountLine("Items that cannot be placed", counts.failing);
    }
}

int DryRunCommand(const CommandLine& line) {
    // The run would leave a log named with --log where it is.
    PlanOptions options;
    options.logPath = line.run.logPath;
    options.journalFolder = line.run.journalFolder;
    const SortPlan plan = PlanSort(line.settings, options);
    PrintPlan(plan, line.quiet, std::cout);
    std::cout << std::flush;
    return kExitAllPlaced;
}

}  // namespace norvane::cli
