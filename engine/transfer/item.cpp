#include "engine/transfer/item.h"

#include <fcntl.h>

#include <cerrno>
#include <optional>

#include "engine/sys/sys_ops.h"
#include "engine/transfer/copy_attributes.h"
#include "engine/transfer/fd.h"
#include "engine/transfer/folders.h"
#include "engine/transfer/paths.h"
#include "engine/transfer/publish.h"
#include "engine/transfer/publish_batch.h"
#include "engine/transfer/removable.h"
#include "engine/transfer/tree.h"

namespace norvane::transfer {
namespace {

// Keep both tries "name (2)" up to "name (kLastKeepBothNumber)".
constexpr int kLastKeepBothNumber = 9999;
// A name taken again and again between our look and our rename.
constexpr int kMostTakenRounds = 16;

enum class Placed {
    Done,
    Incomplete,  // a copy that went on after skipped items, not published; already reported
    NameTaken,   // the name was free when looked at, taken when used
    Failed,
};

struct PlaceResult {
    Placed placed = Placed::Done;
    Failure failure;
};

PlaceResult Succeeded() {
    return {Placed::Done, {}};
}
PlaceResult Taken() {
    return {Placed::NameTaken, {}};
}
PlaceResult FailedWith(std::error_code cause, const ItemAt& source, const ItemAt& target) {
    return {Placed::Failed, {cause, source.path, target.path}};
}
PlaceResult FailedWith(Failure failure) {
    return {Placed::Failed, std::move(failure)};
}

ItemAt Sibling(const ItemAt& item, const std::string& name) {
    const auto slash = item.path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : item.path.substr(0, slash + 1);
    return {item.folder, name, folder + name};
}

bool IsFolder(const struct stat& status) {
    return S_ISDIR(status.st_mode);
}

ItemSummary SummaryOf(const std::string& path, const struct stat& status) {
    ItemSummary summary;
    summary.path = path;
    summary.isFolder = IsFolder(status);
    summary.size = summary.isFolder ? 0 : static_cast<std::uint64_t>(status.st_size);
    summary.modified =
        TimeStamp{status.st_mtim.tv_sec, static_cast<std::int32_t>(status.st_mtim.tv_nsec)};
    return summary;
}

bool StillAsCopied(const ItemAt& source, const struct stat& status) {
    struct stat now {};
    return ::fstatat(source.folder, source.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameIdentity(IdentityOf(status), now);
}

// After a copy across file systems: the source goes only if it is still what
// was copied; otherwise the source stays, and so does the published copy if
// it replaced a file (it is a whole earlier version of the source, and the
// replaced file is gone): taking it back would leave nothing under its name.
// A copy under a free name goes again, as if the move had not begun.
PlaceResult RemoveMovedSource(const ItemAt& source, const struct stat& status, const ItemAt& target,
                              const struct stat& copy, bool replaced) {
    struct stat now {};
    if (::fstatat(source.folder, source.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        return FailedWith(LastError(), source, target);
    }
    if (!SameIdentity(IdentityOf(status), now)) {
        struct stat published {};
        if (!replaced &&
            ::fstatat(target.folder, target.name.c_str(), &published, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameInode(published, copy)) {
            sys::UnlinkAt(target.folder, target.name.c_str(), 0);
        }
        return FailedWith(TransferError::SourceChanged, source, target);
    }
    if (sys::UnlinkAt(source.folder, source.name.c_str(), 0) != 0) {
        // Checked before the copy, refused now (the flags or the folder
        // changed): the item must not stay twice. The copy goes unless it
        // replaced a file, which it now stands for.
        const int error = errno;
        if (error != EPERM && error != EACCES) {
            return FailedWith({error, std::generic_category()}, source, target);
        }
        struct stat published {};
        if (!replaced &&
            ::fstatat(target.folder, target.name.c_str(), &published, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameInode(published, copy) &&
            sys::UnlinkAt(target.folder, target.name.c_str(), 0) == 0) {
            sys::Fsync(target.folder);
        }
        return FailedWith(SourceNotRemovable(error), source, target);
    }
    if (sys::Fsync(source.folder) != 0) {
        return FailedWith(LastError(), source, target);
    }
    return Succeeded();
}

PlaceResult CopyNonFolderAcross(Mode mode, const ItemAt& source, const struct stat& status,
                                const ItemAt& target, bool replace, TransferSession& session) {
    if (mode == Mode::Move) {
        if (auto error = CheckRemovable(source, status)) {
            return FailedWith(error, source, target);
        }
    }
    const ItemAt temporary = Sibling(target, NewTemporaryName());
    if (auto error = CopyNonFolder(source, status, temporary, true, session)) {
        return FailedWith(error, source, target);
    }
    struct stat copy {};
    std::error_code error;
    if (::fstatat(target.folder, temporary.name.c_str(), &copy, AT_SYMLINK_NOFOLLOW) != 0) {
        error = LastError();
    } else if (mode == Mode::Move && !StillAsCopied(source, status)) {
        error = TransferError::SourceChanged;
    } else {
        error = replace ? RenameOver(temporary.folder, temporary.name, target.folder, target.name)
                        : RenameNoReplace(temporary.folder, temporary.name, target.folder,
                                          target.name, false);
    }
    if (error) {
        sys::UnlinkAt(temporary.folder, temporary.name.c_str(), 0);
        if (error == std::errc::file_exists && !replace) {
            return Taken();
        }
        return FailedWith(error, source, target);
    }
    if (mode == Mode::Copy) {
        return Succeeded();
    }
    // The copy must be on the disk under its name before the source goes.
    if (sys::Fsync(target.folder) != 0) {
        return FailedWith(LastError(), source, target);
    }
    return RemoveMovedSource(source, status, target, copy, replace);
}

PlaceResult CopyFolderAcross(Mode mode, const ItemAt& source, const struct stat& status,
                             const ItemAt& target, TransferSession& session) {
    if (mode == Mode::Move) {
        if (auto error = CheckRemovable(source, status)) {
            return FailedWith(error, source, target);
        }
    }
    ItemAt temporary = Sibling(target, NewTemporaryName());
    temporary.path = target.path;  // reports name the place the person knows
    CopiedItem copied{source.name, true, IdentityOf(status), {}};
    bool incomplete = false;
    Failure failure = CopyTree(source, status, temporary, session, copied,
                               {/*askPerItem=*/mode == Mode::Copy}, incomplete);
    if (!failure && incomplete) {
        // Every failing item was reported as it came, and the person chose
        // to go on; but a copy that lacks items is never published as if
        // whole: a half-made backup would pass for a backup.
        RemoveTree(temporary.folder, temporary.name);
        return {Placed::Incomplete, {}};
    }
    if (!failure && sys::SyncFs(target.folder) != 0) {
        failure = {LastError(), source.path, target.path};
    }
    if (!failure) {
        if (auto error = RenameNoReplace(temporary.folder, temporary.name, target.folder,
                                         target.name, true)) {
            RemoveTree(temporary.folder, temporary.name);
            if (error == std::errc::file_exists) {
                return Taken();
            }
            return FailedWith(error, source, target);
        }
    }
    if (failure) {
        RemoveTree(temporary.folder, temporary.name);
        return FailedWith(std::move(failure));
    }
    if (mode == Mode::Copy) {
        return Succeeded();
    }
    if (sys::Fsync(target.folder) != 0) {
        return FailedWith(LastError(), source, target);
    }
    if (auto removal = RemoveCopiedSource(source, copied)) {
        return FailedWith(std::move(removal));
    }
    if (sys::Fsync(source.folder) != 0) {
        return FailedWith(LastError(), source, target);
    }
    return Succeeded();
}

// Within a merge that copies: the copy is made under a temporary name,
// unflushed, and waits in `batch` to be flushed and named with the others.
PlaceResult CopyIntoBatch(const ItemAt& source, const struct stat& status, const ItemAt& target,
                          bool replace, TransferSession& session, PublishBatch& batch) {
    ItemAt temporary = Sibling(target, NewTemporaryName());
    const std::uint64_t itemsBefore = session.itemsDone();
    const std::uint64_t bytesBefore = session.bytesDone();
    if (IsFolder(status)) {
        temporary.path = target.path;  // reports name the place the person knows
        CopiedItem copied{source.name, true, IdentityOf(status), {}};
        bool incomplete = false;
        Failure failure =
            CopyTree(source, status, temporary, session, copied, {/*askPerItem=*/true}, incomplete);
        if (failure || incomplete) {
            // As for a new folder copied alone: one that lacks items is
            // never published as if whole.
            RemoveTree(temporary.folder, temporary.name);
            return failure ? FailedWith(std::move(failure)) : PlaceResult{Placed::Incomplete, {}};
        }
    } else if (auto error = CopyNonFolder(source, status, temporary, false, session)) {
        return FailedWith(error, source, target);
    }
    if (auto error =
            batch.Add(source, temporary, target, IsFolder(status), replace,
                      session.itemsDone() - itemsBefore, session.bytesDone() - bytesBefore)) {
        RemoveTree(temporary.folder, temporary.name);
        return FailedWith(error, source, target);
    }
    return Succeeded();
}

// Puts the item under `target.name`: a free name, or (with `replace`) the
// name of a non-folder that the person chose to replace. With `batch` (a
// merge that copies), the item takes its name when the batch is published.
PlaceResult PlaceUnder(Mode mode, const ItemAt& source, const struct stat& status,
                       const ItemAt& target, bool replace, TransferSession& session,
                       PublishBatch* batch) {
    if (mode == Mode::Move) {
        const std::error_code error =
            replace ? RenameOver(source.folder, source.name, target.folder, target.name)
                    : RenameNoReplace(source.folder, source.name, target.folder, target.name,
                                      IsFolder(status));
        if (!error) {
            session.AddProgress(1, 0, source.path);
            return Succeeded();
        }
        if (error == std::errc::file_exists && !replace) {
            return Taken();
        }
        if (error != std::errc::cross_device_link) {
            return FailedWith(error, source, target);
        }
    }
    if (batch != nullptr) {
        return CopyIntoBatch(source, status, target, replace, session, *batch);
    }
    if (IsFolder(status)) {
        return CopyFolderAcross(mode, source, status, target, session);
    }
    return CopyNonFolderAcross(mode, source, status, target, replace, session);
}

TransferOutcome Settle(const PlaceResult& result, TransferSession& session) {
    switch (result.placed) {
        case Placed::Done:
            return TransferOutcome::Done;
        case Placed::Incomplete:
            return TransferOutcome::Failed;
        case Placed::NameTaken:
            return ReportFailure(session, result.failure.item, result.failure.destination,
                                 std::make_error_code(std::errc::file_exists));
        case Placed::Failed:
            break;
    }
    return ReportFailure(session, result.failure.item, result.failure.destination,
                         result.failure.cause);
}

// lstat of `target` as the merge will leave it: a name a waiting copy is to
// take is published first, so it is seen taken just as if each copy had
// taken its name at once.
int LookAt(const ItemAt& target, struct stat& existing, PublishBatch* batch) {
    if (::fstatat(target.folder, target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        return 0;
    }
    const int error = errno;
    if (error != ENOENT || batch == nullptr || !batch->Awaits(target.folder, target.name)) {
        errno = error;
        return -1;
    }
    batch->Publish();
    return ::fstatat(target.folder, target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW);
}

TransferOutcome KeepBoth(Mode mode, const ItemAt& source, const struct stat& status,
                         const ItemAt& target, TransferSession& session, PublishBatch* batch) {
    for (int attempt = 2; attempt <= kLastKeepBothNumber; ++attempt) {
        const ItemAt candidate =
            Sibling(target, KeepBothName(target.name, IsFolder(status), attempt));
        struct stat existing {};
        if (LookAt(candidate, existing, batch) == 0) {
            continue;
        }
        if (errno != ENOENT) {
            return ReportFailure(session, source.path, candidate.path, LastError());
        }
        const PlaceResult result =
            PlaceUnder(mode, source, status, candidate, false, session, batch);
        if (result.placed == Placed::Done) {
            session.setLastFinalName(candidate.name);
        }
        if (result.placed == Placed::Done && session.arrivedAt() == target.path) {
            session.setArrivedAt(candidate.path);
        }
        if (result.placed != Placed::NameTaken) {
            return Settle(result, session);
        }
    }
    return ReportFailure(session, source.path, target.path,
                         std::make_error_code(std::errc::file_exists));
}

TransferOutcome CarryItem(Mode mode, const ItemAt& source, const struct stat& status,
                          const ItemAt& target, TransferSession& session, PublishBatch* batch);

// A folder onto a folder: each item is carried in, asking where a name is
// taken; a moved folder goes away only when it is empty. A copy's items
// take their names in batches (`batch`, made by the outermost merge), each
// flushed once, rather than each flushed on its own.
TransferOutcome Merge(Mode mode, const ItemAt& source, const struct stat& status,
                      const ItemAt& target, TransferSession& session, PublishBatch* batch) {
    UniqueFd sourceFolder;
    UniqueFd targetFolder;
    std::vector<std::string> names;
    bool putTimeBack = false;
    std::error_code error = OpenSourceFolder(source, sourceFolder, putTimeBack);
    if (!error) {
        error = EnterLevel(target.folder, target.name, false, targetFolder);
    }
    if (!error) {
        error = ListFolder(sourceFolder.get(), names);
    }
    if (error) {
        return ReportFailure(session, source.path, target.path, error);
    }
    // A merge into this folder that was killed left its waiting copies here
    // under temporary names, and no walk of the sorted folder reaches a
    // backup: the next merge into it takes them away.
    RemoveStaleTemporaries(targetFolder.get());
    std::optional<PublishBatch> ownBatch;
    if (mode == Mode::Copy && batch == nullptr) {
        batch = &ownBatch.emplace(session, source.path, target.path);
    }
    MergeWatcher* watcher = mode == Mode::Move ? session.mergeWatcher() : nullptr;
    if (watcher != nullptr) {
        watcher->MergeBegins(source, target);
    }
    // Adding entries moves the folder's modification time; a folder named
    // for its date keeps the date it is named for, so that the next run
    // still knows it for a group folder.
    struct stat targetBefore {};
    const bool keepTargetTime =
        mode == Mode::Move && ::fstat(targetFolder.get(), &targetBefore) == 0;
    TransferOutcome outcome = TransferOutcome::Done;
    for (const std::string& name : names) {
        if (session.CancelPending()) {
            outcome = TransferOutcome::Cancelled;
            break;
        }
        const ItemAt childSource{sourceFolder.get(), name, ChildPath(source.path, name)};
        const ItemAt childTarget{targetFolder.get(), name, ChildPath(target.path, name)};
        struct stat childStatus {};
        if (::fstatat(sourceFolder.get(), name.c_str(), &childStatus, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                continue;
            }
            outcome = Worst(
                outcome, ReportFailure(session, childSource.path, childTarget.path, LastError()));
        } else if (watcher != nullptr &&
                   !watcher->ItemBegins(childSource, childStatus, childTarget)) {
            outcome = TransferOutcome::Cancelled;
        } else {
            session.setLastFinalName(name);  // Keep both and a merge inside set theirs
            const TransferOutcome carried =
                CarryItem(mode, childSource, childStatus, childTarget, session, batch);
            if (watcher != nullptr) {
                watcher->ItemEnds(carried, childTarget, session.lastFinalName());
            }
            outcome = Worst(outcome, carried);
        }
        if (outcome == TransferOutcome::Cancelled) {
            break;
        }
    }
    if (ownBatch) {
        outcome = Worst(outcome, ownBatch->Finish());
    }
    if (keepTargetTime) {
        // A time that cannot be put back changes nothing of what was moved.
        const struct timespec times[2] = {{0, UTIME_OMIT}, targetBefore.st_mtim};
        sys::Futimens(targetFolder.get(), times);
    }
    sourceFolder.Reset();
    session.setLastFinalName(target.name);  // the items inside set their own names
    if (mode == Mode::Move && outcome == TransferOutcome::Done) {
        if (sys::UnlinkAt(source.folder, source.name.c_str(), AT_REMOVEDIR) != 0) {
            return ReportFailure(session, source.path, target.path, LastError());
        }
        if (watcher != nullptr) {
            watcher->SourceRemoved(source);
        }
    } else if (putTimeBack) {
        if (auto timeError = PutAccessTimeBack(source.folder, source.name, status)) {
            return Worst(outcome, ReportFailure(session, source.path, target.path, timeError));
        }
    }
    return outcome;
}

TransferOutcome CarryItem(Mode mode, const ItemAt& source, const struct stat& status,
                          const ItemAt& target, TransferSession& session, PublishBatch* batch) {
    if (session.CancelPending()) {
        return TransferOutcome::Cancelled;
    }
    for (int round = 0; round < kMostTakenRounds; ++round) {
        struct stat existing {};
        if (LookAt(target, existing, batch) != 0) {
            if (errno != ENOENT) {
                return ReportFailure(session, source.path, target.path, LastError());
            }
            const PlaceResult result =
                PlaceUnder(mode, source, status, target, false, session, batch);
            if (result.placed == Placed::NameTaken) {
                continue;  // taken since we looked: ask about it
            }
            return Settle(result, session);
        }
        if (SameInode(existing, status)) {
            return TransferOutcome::Skipped;  // another name of the very same item
        }
        if (IsFolder(status) && IsFolder(existing)) {
            return Merge(mode, source, status, target, session, batch);
        }
        ConflictQuestion question;
        question.phase = session.phase();
        question.incoming = SummaryOf(source.path, status);
        question.existing = SummaryOf(target.path, existing);
        question.canReplace = !IsFolder(status) && !IsFolder(existing);
        switch (session.DecideConflict(question)) {
            case ConflictDecision::Skip:
                return TransferOutcome::Skipped;
            case ConflictDecision::Cancel:
                return TransferOutcome::Cancelled;
            case ConflictDecision::KeepBoth:
                return KeepBoth(mode, source, status, target, session, batch);
            case ConflictDecision::Replace:
                break;
        }
        const PlaceResult result = PlaceUnder(mode, source, status, target, true, session, batch);
        return Settle(result, session);
    }
    return ReportFailure(session, source.path, target.path,
                         std::make_error_code(std::errc::file_exists));
}

}  // namespace

TransferOutcome ReportFailure(TransferSession& session, const std::string& item,
                              const std::string& destination, std::error_code cause) {
    // A call cut short by a stop request is the stop, not an error.
    if (cause == kStoppedCause || session.CancelPending()) {
        return TransferOutcome::Cancelled;
    }
    return session.ReportError(item, destination, cause) == ErrorDecision::Stop
               ? TransferOutcome::Cancelled
               : TransferOutcome::Failed;
}

TransferOutcome TransferItem(Mode mode, const ItemAt& source, const struct stat& status,
                             const ItemAt& target, TransferSession& session) {
    return CarryItem(mode, source, status, target, session, nullptr);
}

}  // namespace norvane::transfer
