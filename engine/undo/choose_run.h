#pragma once

// Which journaled run an undo takes back: the one named by its id, or else
// the newest run of the folder that has not been taken back yet.

#include <optional>
#include <string>
#include <vector>

#include "engine/journal/journal_reader.h"

namespace norvane {

enum class RunChoiceProblem {
    None,
    NoRunLeft,    // every run of the folder was taken back, or it has none
    NoSuchRun,    // no journaled run has the id asked for
    NotOfFolder,  // the run asked for sorted another folder
};

struct RunChoice {
    std::optional<journal::RunSummary> run;
    RunChoiceProblem problem = RunChoiceProblem::None;
};

// `runs` as ListRuns gives them, oldest first. With an empty `runId`, the
// newest run of `folder` not taken back; otherwise the run with that id,
// which must have sorted `folder` when one is given.
RunChoice ChooseRunToUndo(const std::vector<journal::RunSummary>& runs, const std::string& folder,
                          const std::string& runId = {});

}  // namespace norvane
