#pragma once

// The command line of norvane-sort, read into the settings of one run.

#include <optional>
#include <string>
#include <vector>

#include "engine/asker/asker.h"
#include "engine/core/sort_settings.h"
#include "engine/import/import_run.h"
#include "engine/sort/sort_run.h"
#include "engine/transfer/transfer.h"

namespace norvane::cli {

// What --on-conflict asked for.
using norvane::ConflictChoice;

// What norvane-sort is asked to do.
enum class Command {
    Sort,
    Undo,        // --undo FOLDER, or --undo=RUN [FOLDER]
    ListRuns,    // --list-runs FOLDER
    DryRun,      // --dry-run [options] FOLDER
    ForgetRuns,  // --forget-runs=DAYS [FOLDER]
};

// Which settings the command line names itself; with --same-as-last only
// the others come from the folder's last run.
struct SettingsGiven {
    bool time = false;
    bool depth = false;
    bool layout = false;
    bool names = false;
    bool subfolders = false;
};

struct CommandLine {
    Command command = Command::Sort;
    std::string undoRun;       // the RUN of --undo=RUN
    std::string undoTo;        // --undo-to=FOLDER, in full; empty when not given
    long long forgetDays = 0;  // the DAYS of --forget-runs=DAYS
    SortSettings settings;     // inputPath is FOLDER without its trailing slashes
    RunOptions run;            // logPath stays empty unless --log was given
    // None: ask on a terminal, otherwise skip.
    std::optional<ConflictChoice> onConflict;
    bool quiet = false;
    // --same-as-last: each setting not given here is the one of FOLDER's
    // last completed run (ApplyLastRun).
    bool sameAsLast = false;
    SettingsGiven given;
    // --into=ARCHIVE: the FOLDERs are sources whose files go into ARCHIVE's
    // group folders, copied unless --move. Empty for a sort in place.
    std::string archive;
    std::vector<std::string> sources;
    TransferMode importMode = TransferMode::Copy;
    bool verifyCopies = true;  // --no-verify turns it off
    ImportSources::Duplicates duplicates = ImportSources::Duplicates::GroupFolder;
};

enum class ParseOutcome {
    Run,
    Help,
    Version,
    UsageError,
};

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::UsageError;
    CommandLine commandLine;  // meaningful for Run
    std::string error;        // for UsageError: what was wrong, one line
};

// The answer --on-conflict gives every taken name beforehand; none for
// "ask" or when it is missing.
std::optional<ConflictDecision> PresetDecision(std::optional<ConflictChoice> choice);

// `args` are the arguments after the program name. Nothing is looked up on
// disk here; whether FOLDER is a folder is checked by the caller.
ParseResult ParseCommandLine(const std::vector<std::string>& args);

// Shells add a slash on completion, and "Photos/" + "backup" would put the
// backup inside the folder, so every trailing slash goes; "/" itself stays.
std::string DropTrailingSlashes(std::string path);

std::string UsageText();  // the synopsis and the options
std::string HelpText();   // the usage, the backup and what the exit codes mean
std::string VersionText();

}  // namespace norvane::cli
