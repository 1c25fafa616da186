#pragma once

// --same-as-last: the settings of the folder's last completed run, for each
// one the command line does not give itself.

#include <string>

#include "cli/options.h"
#include "engine/journal/last_run.h"

namespace norvane::cli {

// The settings of `last` for every one `line.given` lacks; FOLDER, the
// backup, the log and the conflict answer stay as given.
void ApplyLastRun(const journal::LastRun& last, CommandLine& line);

// "--time=created --depth=day --layout=joined --names=padded
// --subfolders=recurse": the settings a run will use, as options.
std::string SettingsAsOptions(const SortSettings& settings);

// The settings of the last completed run of line.settings.inputPath (a
// settled folder) put into `line`, and a line on standard error saying which,
// unless --quiet; false, with a message, when the folder has no such run.
bool TakeLastRunSettings(CommandLine& line);

}  // namespace norvane::cli
