#pragma once

#include "cli/options.h"

namespace norvane::cli {

// Checks the import the command line asks for before anything happens and
// makes a missing archive (saying so); the archive and the sources come
// back in `line` as the run takes them. False when refused, with the reason
// printed: the exit status is then kExitUsage.
bool SettleImport(CommandLine& line);

}  // namespace norvane::cli
