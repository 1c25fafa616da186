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

// The folder and file name templates of `last`, read again with the
// desktop's month and weekday names: its folder template unless the command
// line names the group folders itself (--folders, --depth, --layout,
// --names), its file name template and extension choice unless it gives
// --rename. False, with `error`, when one no longer reads.
bool ApplyLastTemplates(const journal::LastRun& last, CommandLine& line, std::string& error);

// "--time=created --depth=day --layout=joined --names=padded
// --subfolders=recurse": the settings a run will use, as options (a folder
// template in place of the depth, layout and names; a file name template
// after them).
std::string SettingsAsOptions(const SortSettings& settings);

// The settings of the last completed run of line.settings.inputPath (a
// settled folder) put into `line`, and a line on standard error saying which,
// unless --quiet; false, with a message, when the folder has no such run.
bool TakeLastRunSettings(CommandLine& line);

}  // namespace norvane::cli
