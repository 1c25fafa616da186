#include "engine/journal/last_run.h"

namespace norvane::journal {
namespace {

// A stopped run, or one whose backup was declined, did not sort the whole
// folder with its settings; a run taken back, even in part, was not wanted.
bool RanToItsEnd(const RunSummary& run) {
    return run.end && run.end->ending == "completed" && !run.undone && !run.undoInterrupted;
}

}  // namespace

std::optional<LastRun> LastCompletedRun(const std::vector<RunSummary>& runs,
                                        const std::string& folder) {
    const std::vector<RunSummary> mine = RunsOfFolder(runs, folder);
    for (auto run = mine.rbegin(); run != mine.rend(); ++run) {
        if (!RanToItsEnd(*run)) {
            continue;
        }
        LastRun last{run->id,
                     run->start.started,
                     run->start.settings,
                     run->start.folderTemplate,
                     run->start.renameTemplate,
                     run->start.nameLanguage};
        last.settings.inputPath = run->start.input;
        return last;
    }
    return std::nullopt;
}

std::optional<LastRun> LastCompletedRunOf(const std::string& journalFolder,
                                          const std::string& folder) {
    if (journalFolder.empty()) {
        return std::nullopt;
    }
    return LastCompletedRun(ListRuns(journalFolder), folder);
}

}  // namespace norvane::journal
