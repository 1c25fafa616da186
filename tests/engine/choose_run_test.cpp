// Which run an undo takes back, from the runs the journals list (oldest
// first). The folders here do not exist, so runs are matched by path.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/undo/choose_run.h"

namespace norvane {
namespace {

journal::RunSummary Journaled(const std::string& id, const std::string& folder, bool undone = false,
                              bool undoInterrupted = false) {
    journal::RunSummary run;
    run.id = id;
    run.start.input = folder;
    run.undone = undone;
    run.undoInterrupted = undoInterrupted;
    return run;
}

const std::string kA = "/nowhere/norvane-choose-run/A";
const std::string kB = "/nowhere/norvane-choose-run/B";

TEST(ChooseRunToUndo, TakesTheNewestRunOfTheFolderNotTakenBack) {
    const std::vector<journal::RunSummary> runs{Journaled("1", kA), Journaled("2", kB),
                                                Journaled("3", kA), Journaled("4", kA, true)};
    const RunChoice choice = ChooseRunToUndo(runs, kA);
    ASSERT_TRUE(choice.run);
    EXPECT_EQ(choice.run->id, "3");
    EXPECT_EQ(choice.problem, RunChoiceProblem::None);
    EXPECT_EQ(ChooseRunToUndo(runs, kB).run->id, "2");
}

// An undo that was cut off is finished by the next one.
TEST(ChooseRunToUndo, AnUndoCutOffLeavesItsRunToTakeBack) {
    const std::vector<journal::RunSummary> runs{Journaled("1", kA),
                                                Journaled("2", kA, false, true)};
    EXPECT_EQ(ChooseRunToUndo(runs, kA).run->id, "2");
}

TEST(ChooseRunToUndo, NothingIsLeftWhenEveryRunWasTakenBack) {
    for (const std::vector<journal::RunSummary>& runs :
         {std::vector<journal::RunSummary>{},
          std::vector<journal::RunSummary>{Journaled("1", kA, true), Journaled("2", kB)}}) {
        const RunChoice choice = ChooseRunToUndo(runs, kA);
        EXPECT_FALSE(choice.run);
        EXPECT_EQ(choice.problem, RunChoiceProblem::NoRunLeft);
    }
}

// A run named by its id is taken as it is, taken back or not: the undo
// itself says when it was.
TEST(ChooseRunToUndo, ARunNamedByItsIdMustHaveSortedTheFolder) {
    const std::vector<journal::RunSummary> runs{Journaled("1", kA, true), Journaled("2", kB)};
    EXPECT_EQ(ChooseRunToUndo(runs, kA, "1").run->id, "1");
    EXPECT_EQ(ChooseRunToUndo(runs, "", "2").run->id, "2");
    EXPECT_EQ(ChooseRunToUndo(runs, kA, "2").problem, RunChoiceProblem::NotOfFolder);
    EXPECT_EQ(ChooseRunToUndo(runs, kA, "9").problem, RunChoiceProblem::NoSuchRun);
    EXPECT_FALSE(ChooseRunToUndo(runs, kA, "9").run);
}

}  // namespace
}  // namespace norvane
