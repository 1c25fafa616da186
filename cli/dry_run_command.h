#pragma once

#include <ostream>

#include "cli/options.h"
#include "engine/preview/sort_plan.h"

namespace norvane::cli {

// norvane-sort --dry-run: what a sort of the settled FOLDER would do, one
// line per item, and nothing done.
int DryRunCommand(const CommandLine& line);

// The plan as the dry run prints it: "FROM -> TO" per item, relative to the
// folder and quoted as ls quotes names, " (name taken)" after a taken name,
// then the counts. Without the counts when `quiet`.
void PrintPlan(const SortPlan& plan, bool quiet, std::ostream& out);

}  // namespace norvane::cli
