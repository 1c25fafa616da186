#include <exception>
#include <iostream>

#include "cli/sort_command.h"
#include "cli/summary.h"
#include "engine/sys/open_files.h"

int main(int argc, char** argv) {
    norvane::RaiseOpenFileLimit();
    try {
        return norvane::cli::SortCommand(argc, argv);
    } catch (const std::exception& error) {
        // Caught so that the run is unwound, which writes out the log lines
        // it still held back, rather than ended where it stood.
        std::cerr << "norvane-sort: " << error.what() << "\n";
        return norvane::cli::kExitStopped;
    }
}
