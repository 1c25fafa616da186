#pragma once

namespace norvane::cli {

// The whole of norvane-sort: reads the command line, runs the sort and
// returns the exit status.
int SortCommand(int argc, char** argv);

}  // namespace norvane::cli
