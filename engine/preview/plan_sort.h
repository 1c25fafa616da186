#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/asker/asker.h"
#include "engine/core/sort_settings.h"
#include "engine/preview/sort_plan.h"
#include "engine/sort/archive_duplicates.h"

namespace norvane {

struct PlanOptions {
    // The run start time to plan for; the current time when none is given,
    // and with it the nanoseconds within that second.
    std::optional<std::int64_t> runStartTime;
    std::int32_t runStartNanoseconds = 0;
    // The run log and journal folder of the run to plan for, which it leaves
    // where they are; the ones the environment names when empty.
    std::string logPath{};
    std::string journalFolder{};
    // Asked before each entry; true ends the planning there, and the plan
    // says it was stopped.
    std::function<bool()> stopRequested{};
    // Told how many entries were looked at so far: at the start, at most
    // every `progressInterval` while walking, and at the end.
    std::function<void(std::uint64_t itemsLookedAt)> progress{};
    std::chrono::milliseconds progressInterval{200};
    // The answer the run will give every taken name, when it is known
    // beforehand (norvane-sort --on-conflict): the plan then shows what
    // that answer does, Keep both's free name included. Without it, a
    // taken name is one the run will ask about.
    std::optional<ConflictDecision> onConflict{};
    // An import: the folders whose items go into the group folders of
    // `settings.inputPath` (the archive, which may be still to make), walked
    // in this order. The plan's paths are then full paths.
    std::vector<std::string> importSources{};
    // Where an import looks for a file's bytes in the archive, as the run
    // looks: a file found there is planned as already in the archive. None:
    // names only.
    std::optional<ArchiveDuplicates::Scope> importDuplicates{};
};

// Works out what a sort of `settings.inputPath` started now would do, by the
// run's own walk and rules, on the folder as it is: nothing is made, moved,
// copied or written, and files whose date taken is read keep their access
// times where the system lets the reader keep them. An item whose name is
// taken at its destination is planned to stay where it is, as a run told to
// skip such items leaves it, unless `options.onConflict` says otherwise. A
// subfolder meeting a folder of its name is planned as a merge, followed by
// the items it carries in and the names it finds taken inside.
SortPlan PlanSort(SortSettings settings, const PlanOptions& options = {});

}  // namespace norvane
