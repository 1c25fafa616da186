#include <csignal>
#include <exception>
#include <iostream>

#include "cli/sort_command.h"
#include "cli/summary.h"
#include "engine/sys/open_files.h"

int main(int argc, char** argv) {
    norvane::RaiseOpenFileLimit();
    // Output nobody reads any more (a pipe into head that has ended) must
    // never end a run half-way: a write then fails, and the run goes on.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        return norvane::cli::SortCommand(argc, argv);
    } catch (const std::exception& error) {
        // Caught so that the run is unwound, which writes out the log lines
        // it still held back, rather than ended where it stood.
        std::cerr << "norvane-sort: " << error.what() << "\n";
        return norvane::cli::kExitStopped;
    }
}
