/*
 * Raises the open-file limit, then returns SortCommand's result as exit status.
 */
#include "cli/sort_command.h"
#include "engine/sys/open_files.h"

int main(int argc, char** argv) {
    norvane::RaiseOpenFileLimit();
    return norvane::cli::SortCommand(argc, argv);
}
