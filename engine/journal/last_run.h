#pragma once

// What a folder was last sorted with: the settings of its newest sort run
// that ran to its end and was not taken back, so that a front end can offer
// them again. The journals are the only memory of them; nothing else is
// stored.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/sort_settings.h"
#include "engine/journal/journal_reader.h"

namespace norvane::journal {

struct LastRun {
    std::string id;
    std::string started;    // UTC, as the start record has it
    SortSettings settings;  // inputPath: the folder as that run named it
    // The texts of its folder and file name templates, empty where it had
    // none (settings holds neither: they are read by the sort).
    std::string folderTemplate;
    std::string renameTemplate;
    std::string nameLanguage;  // empty: the desktop's month and weekday names
};

// `runs` as ListRuns gives them, oldest first. The newest run of `folder`
// (found as an undo finds it: by identity, else by path) that completed and
// whose undo never began; none when it has no such run.
std::optional<LastRun> LastCompletedRun(const std::vector<RunSummary>& runs,
                                        const std::string& folder);

// The same, from the journals in `journalFolder`; of each only the first and
// the last record are read.
std::optional<LastRun> LastCompletedRunOf(const std::string& journalFolder,
                                          const std::string& folder);

}  // namespace norvane::journal
