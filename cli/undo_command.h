#pragma once

// norvane-sort --undo and --list-runs: the journaled runs of a folder, and
// taking one back.

#include "cli/options.h"

namespace norvane::cli {

// Prints the runs of FOLDER; returns the exit status.
int ListRunsCommand(const CommandLine& line);

// Takes back the run the command line names; returns the exit status.
int UndoCommand(const CommandLine& line);

}  // namespace norvane::cli
