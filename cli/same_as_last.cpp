#include "cli/same_as_last.h"

#include <iostream>

#include "cli/display.h"
#include "engine/core/setting_names.h"
#include "engine/journal/journal_files.h"

namespace norvane::cli {
namespace {

template <typename Value>
std::string Option(const char* name, Value value) {
    return std::string("--") + name + "=" + std::string(NameOf(value));
}

}  // namespace

void ApplyLastRun(const journal::LastRun& last, CommandLine& line) {
    SortSettings& settings = line.settings;
    const SortSettings& earlier = last.settings;
    if (!line.given.time) {
        settings.timeStampKind = earlier.timeStampKind;
    }
    // A run of the dialog with no depth chosen made no group folders; that
    // is no depth to ask for by name, so the default stays.
    if (!line.given.depth && earlier.depth != FolderDepth::NoSelection) {
        settings.depth = earlier.depth;
    }
    if (!line.given.layout) {
        settings.layout = earlier.layout;
    }
    if (!line.given.names) {
        settings.names = earlier.names;
    }
    if (!line.given.subfolders) {
        settings.subfolderMode = earlier.subfolderMode;
    }
}

std::string SettingsAsOptions(const SortSettings& settings) {
    return Option("time", settings.timeStampKind) + " " + Option("depth", settings.depth) + " " +
           Option("layout", settings.layout) + " " + Option("names", settings.names) + " " +
           Option("subfolders", settings.subfolderMode);
}

bool TakeLastRunSettings(CommandLine& line) {
    const std::optional<journal::LastRun> last =
        journal::LastCompletedRunOf(journal::JournalFolder(), line.settings.inputPath);
    if (!last) {
        std::cerr << "norvane-sort: " << DisplayPath(line.settings.inputPath)
                  << " has no earlier run that ran to its end, so --same-as-last has no "
                     "settings to take; nothing was done\n";
        return false;
    }
    ApplyLastRun(*last, line);
    if (!line.quiet) {
        std::cerr << "norvane-sort: as the run of " << ReadableTime(last->started) << ": "
                  << SettingsAsOptions(line.settings) << "\n";
    }
    return true;
}

}  // namespace norvane::cli
