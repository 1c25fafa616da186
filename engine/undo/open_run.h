#pragma once

// The first steps of every undo, the same for a sort's run and an import's:
// the run is not taken back already and not still going, its journal reads
// whole, and the folder it went into (named now, or else the one the
// journal names, which must be the same folder) is opened.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <system_error>

#include "engine/core/unique_fd.h"
#include "engine/journal/journal_reader.h"
#include "engine/journal/run_folder.h"
#include "engine/journal/run_still_going.h"
#include "engine/transfer/transfer.h"
#include "engine/undo/undo.h"

namespace norvane::undo {

// `Entries` reads a journal (`Read`, `refusedLine`, `start`) and follows a
// remounted disk (`MoveToDevice`). The plan holds a refusal or the folder,
// open as `root`, whose status goes to `rootStatus` where it is asked for.
template <typename Entries>
UndoPlan OpenRunToUndo(const journal::RunSummary& run, const std::string& folder, Entries& entries,
                       UniqueFd& root, struct stat* rootStatus = nullptr) {
    UndoPlan plan;
    if (run.undone) {
        plan.refusal = UndoRefusal::AlreadyUndone;
        return plan;
    }
    if (journal::RunMayStillBeGoing(run)) {
        plan.refusal = UndoRefusal::StillGoing;
        return plan;
    }
    if (auto error = entries.Read(run.path)) {
        plan.refusal = UndoRefusal::JournalUnreadable;
        plan.error = error;
        plan.journalLine = entries.refusedLine();
        return plan;
    }
    plan.folder = folder.empty() ? entries.start.input : folder;
    struct stat status {};
    std::error_code error = transfer::OpenGivenFolder(plan.folder, root);
    if (!error && ::fstat(root.get(), &status) != 0) {
        error = LastError();
    }
    if (!error &&
        !journal::IsFolderOfRun(entries.start, run.path, plan.folder, root.get(), status)) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (error) {
        plan.refusal = UndoRefusal::FolderNotFound;
        plan.error = error;
        return plan;
    }
    entries.MoveToDevice(static_cast<std::uint64_t>(status.st_dev));
    if (rootStatus != nullptr) {
        *rootStatus = status;
    }
    return plan;
}

}  // namespace norvane::undo
