#pragma once

// norvane-sort --undo, --list-runs and --forget-runs: the journaled runs of a
// folder, taking one back, and forgetting old ones.

#include "cli/options.h"

namespace norvane::cli {

// Prints the runs of FOLDER; returns the exit status.
int ListRunsCommand(const CommandLine& line);

// Removes the journals of the runs older than the days given (of every
// folder, or of FOLDER), each folder's newest kept; says what went.
int ForgetRunsCommand(const CommandLine& line);

// Takes back the run the command line names; returns the exit status.
int UndoCommand(const CommandLine& line);

}  // namespace norvane::cli
