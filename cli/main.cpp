#include "cli/sort_command.h"

int main(int argc, char** argv) {
    return norvane::cli::SortCommand(argc, argv);
}
