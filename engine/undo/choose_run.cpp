/*
 * Picks the run an undo works on: a given id is looked up directly, otherwise the folder's runs
 * are searched for one still to undo.
 */
#include "engine/undo/choose_run.h"

namespace norvane {
namespace {

RunChoice Problem(RunChoiceProblem problem) {
    return {std::nullopt, problem};
}

RunChoice NamedRun(const std::vector<journal::RunSummary>& runs, const std::string& folder,
                   const std::string& runId) {
    for (const journal::RunSummary& run : runs) {
        if (run.id != runId) {
            continue;
        }
        // A list of just this run goes through the same folder filter as the search without an id,
        // so both agree on what belongs to a folder.
        if (!folder.empty() && journal::RunsOfFolder({run}, folder).empty()) {
            return Problem(RunChoiceProblem::NotOfFolder);
        }
        return {run, RunChoiceProblem::None};
    }
    return Problem(RunChoiceProblem::NoSuchRun);
}

}  // namespace

RunChoice ChooseRunToUndo(const std::vector<journal::RunSummary>& runs, const std::string& folder,
                          const std::string& runId) {
    if (!runId.empty()) {
        return NamedRun(runs, folder, runId);
    }
    const std::vector<journal::RunSummary> mine = journal::RunsOfFolder(runs, folder);
    // Runs come oldest first, so walking backwards meets the newest first.
    for (auto it = mine.rbegin(); it != mine.rend(); ++it) {
        if (!it->undone) {
            return {*it, RunChoiceProblem::None};
        }
    }
    return Problem(RunChoiceProblem::NoRunLeft);
}

}  // namespace norvane
