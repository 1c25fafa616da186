/*
 * Brings an item back by whichever way its check allows. Leftovers of an interrupted move are
 * settled first, then a plain rename is tried, and only a rename refused between two file systems
 * leads to a full move. The order of the branches matters, because later ones rely on the cases
 * that earlier ones returned from.
 */
#include "engine/undo/carry_back.h"

#include <sys/stat.h>

#include "engine/sys/sys_ops.h"
#include "engine/undo/copy_remnant.h"

namespace norvane::undo {
namespace {

CarryResult Done(UndoItemState state) {
    return {state, {}, false};
}

CarryResult Failure(const std::string& from, const std::string& to, std::error_code cause,
                    TransferSession& session) {
    const bool stop = session.ReportError(from, to, cause) == ErrorDecision::Stop;
    return {UndoItemState::Failed, cause, stop};
}

}  // namespace

CarryResult CarryBack(ItemCheck& check, const std::string& from, const std::string& to,
                      TransferSession& session) {
    const bool isFolder = S_ISDIR(check.status.st_mode);
    if (check.copyAlreadyBack && isFolder) {
        return Done(RemoveCopiedRemnant(check.placedFolder->get(), check.placedName,
                                        check.originalFolder->get(), check.originalName)
                        ? UndoItemState::MovedBack
                        : UndoItemState::NameTaken);
    }
    if (check.sourceLeftBehind && !isFolder) {
        // The file never left its old name: the run's copy goes.
        if (sys::UnlinkAt(check.placedFolder->get(), check.placedName.c_str(), 0) != 0) {
            return Failure(from, to, LastError(), session);
        }
        return Done(UndoItemState::MovedBack);
    }
    // Only a folder gets this far with the flag set. What the placed copy also holds is cleared
    // from the old name, which has to be free for the rename below; if anything stays, the name
    // counts as taken.
    if (check.sourceLeftBehind &&
        !RemoveCopiedRemnant(check.originalFolder->get(), check.originalName,
                             check.placedFolder->get(), check.placedName)) {
        return Done(UndoItemState::NameTaken);
    }
    // Folders with this flag returned at the top, so this is a single item already back at its old
    // name, and only the placed one has to go.
    if (check.copyAlreadyBack) {
        if (sys::UnlinkAt(check.placedFolder->get(), check.placedName.c_str(), 0) != 0) {
            return Failure(from, to, LastError(), session);
        }
        return Done(UndoItemState::MovedBack);
    }
    const std::error_code error =
        transfer::RenameNoReplace(check.placedFolder->get(), check.placedName,
                                  check.originalFolder->get(), check.originalName, isFolder);
    if (!error) {
        session.AddProgress(1, 0, from);
        return Done(UndoItemState::MovedBack);
    }
    if (error == std::errc::file_exists) {
        return Done(UndoItemState::NameTaken);
    }
    if (error != std::errc::cross_device_link) {
        return Failure(from, to, error, session);
    }
    const ItemAt source{check.placedFolder->get(), check.placedName, from};
    const ItemAt target{check.originalFolder->get(), check.originalName, to};
    const TransferResult carried =
        transfer::TransferItem(transfer::Mode::Move, source, check.status, target, session);
    switch (carried.outcome) {
        case TransferOutcome::Done:
            return Done(UndoItemState::MovedBack);
        case TransferOutcome::Skipped:
            return Done(UndoItemState::NameTaken);
        case TransferOutcome::Failed:
            // Does not go through Failure, so no question is put from here; the session tells
            // whether to stop.
            return {UndoItemState::Failed, carried.error, session.stopped()};
        case TransferOutcome::Cancelled:
            break;
    }
    return {UndoItemState::Stopped, {}, true};
}

}  // namespace norvane::undo
