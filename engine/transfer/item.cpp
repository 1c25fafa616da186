#include "engine/transfer/item.h"

#include <fcntl.h>

#include <cerrno>
#include <deque>
#include <optional>

#include "engine/core/file_identity.h"
#include "engine/core/unique_fd.h"
#include "engine/sys/deep_levels.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/copies_ahead.h"
#include "engine/transfer/copy_attributes.h"
#include "engine/transfer/folders.h"
#include "engine/transfer/identical_files.h"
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
           Unchanged(SourceStateOf(status), now);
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
    if (!Unchanged(SourceStateOf(status), now)) {
        struct stat published {};
        if (!replaced &&
            ::fstatat(target.folder, target.name.c_str(), &published, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(published, copy)) {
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
            SameFile(published, copy) &&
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

// A copy flushed (and verified) on its own under a temporary name beside
// its destination.
std::error_code CopyBeside(const ItemAt& source, const struct stat& status, const ItemAt& target,
                           TransferSession& session, ItemAt& temporary) {
    temporary = Sibling(target, NewTemporaryName());
    return CopyNonFolder(source, status, temporary, true, session);
}

// The copy made ahead of its turn, with those of the files after it.
std::error_code TakeCopyMadeAhead(const ItemAt& source, const struct stat& status,
                                  TransferSession& session, ItemAt& temporary) {
    if (auto error = session.copiesAhead().Take(*session.copyLookahead(), source, status, session,
                                                temporary)) {
        return error;
    }
    session.AddProgress(1, 0, source.path);
    return {};
}

PlaceResult CopyNonFolderAcross(Mode mode, const ItemAt& source, const struct stat& status,
                                const ItemAt& target, bool replace, TransferSession& session) {
    if (mode == Mode::Move) {
        if (auto error = CheckRemovable(source, status)) {
            return FailedWith(error, source, target);
        }
    }
    bool madeAhead = S_ISREG(status.st_mode) && session.copyLookahead() != nullptr;
    ItemAt temporary;
    std::error_code error;
    struct stat copy {};
    for (;;) {
        if (auto copyError = madeAhead ? TakeCopyMadeAhead(source, status, session, temporary)
                                       : CopyBeside(source, status, target, session, temporary)) {
            return FailedWith(copyError, source, target);
        }
        if (::fstatat(temporary.folder, temporary.name.c_str(), &copy, AT_SYMLINK_NOFOLLOW) != 0) {
            error = LastError();
        } else if (mode == Mode::Move && !StillAsCopied(source, status)) {
            error = TransferError::SourceChanged;
        } else {
            error = replace
                        ? RenameOver(temporary.folder, temporary.name, target.folder, target.name)
                        : RenameNoReplace(temporary.folder, temporary.name, target.folder,
                                          target.name, false);
        }
        if (error == std::errc::cross_device_link && madeAhead) {
            // The destination is on another file system than the copies
            // made ahead: this one is copied beside it instead.
            sys::UnlinkAt(temporary.folder, temporary.name.c_str(), 0);
            madeAhead = false;
            continue;
        }
        break;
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
    CopiedItem copied{source.name, true, SourceStateOf(status), {}};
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
        CopiedItem copied{source.name, true, SourceStateOf(status), {}};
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

// `finalName` becomes the free name the item was placed under.
TransferOutcome KeepBoth(Mode mode, const ItemAt& source, const struct stat& status,
                         const ItemAt& target, TransferSession& session, PublishBatch* batch,
                         std::string& finalName) {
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
            finalName = candidate.name;
        }
        if (result.placed != Placed::NameTaken) {
            return Settle(result, session);
        }
    }
    return ReportFailure(session, source.path, target.path,
                         std::make_error_code(std::errc::file_exists));
}

// Carries the item to `target`, asking where the name is taken; a folder
// meeting a folder is left to the merge: `foldersMeet` is set, and the
// outcome means nothing. `finalName` (the target's name when called) becomes
// the name Keep both gave the item instead.
TransferOutcome CarryUnlessFoldersMeet(Mode mode, const ItemAt& source, const struct stat& status,
                                       const ItemAt& target, TransferSession& session,
                                       PublishBatch* batch, bool& foldersMeet,
                                       std::string& finalName) {
    foldersMeet = false;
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
        if (SameFile(existing, status)) {
            return TransferOutcome::Skipped;  // another name of the very same item
        }
        if (IsFolder(status) && IsFolder(existing)) {
            foldersMeet = true;
            return TransferOutcome::Done;
        }
        ConflictQuestion question;
        question.phase = session.phase();
        question.incoming = SummaryOf(source.path, status);
        question.existing = SummaryOf(target.path, existing);
        question.canReplace = !IsFolder(status) && !IsFolder(existing);
        // Read only when a person will read the answer.
        question.identical = session.AsksWhetherIdentical(question.canReplace) &&
                             IdenticalFiles(source, status, target, existing);
        switch (session.DecideConflict(question)) {
            case ConflictDecision::Skip:
                return TransferOutcome::Skipped;
            case ConflictDecision::Cancel:
                return TransferOutcome::Cancelled;
            case ConflictDecision::KeepBoth:
                return KeepBoth(mode, source, status, target, session, batch, finalName);
            case ConflictDecision::Replace:
                break;
        }
        const PlaceResult result = PlaceUnder(mode, source, status, target, true, session, batch);
        return Settle(result, session);
    }
    return ReportFailure(session, source.path, target.path,
                         std::make_error_code(std::errc::file_exists));
}

// One folder of a merge in progress: a source folder whose items are being
// carried into the folder of the same place that was there already.
struct MergeLevel {
    LevelFolder source;
    LevelFolder target;
    std::string sourceName;  // in the folders holding the level
    std::string targetName;
    struct stat status {};  // the source folder as its holder's listing saw it
    bool putTimeBack = false;
    // The target folder's times before the items came in.
    struct stat targetBefore {};
    bool keepTargetTime = false;
    std::vector<std::string> names;
    std::size_t next = 0;
    bool ended = false;  // no further item is carried: a stop
    TransferOutcome outcome = TransferOutcome::Done;
    // The lengths of the holding folders' paths, to go back to.
    std::size_t holderSourceLength = 0;
    std::size_t holderTargetLength = 0;
};

// A folder onto a folder: each item is carried in, asking where a name is
// taken; a moved folder goes away only when it is empty. A subfolder that
// meets a folder is merged in its turn, level by level with a stack of its
// own, before the items after it. A copy's items take their names in
// batches, each flushed once, rather than each flushed on its own.
class FolderMerge {
public:
    FolderMerge(Mode mode, TransferSession& session, PublishBatch* batch)
        : m_mode(mode),
          m_session(session),
          m_batch(batch),
          m_watcher(mode == Mode::Move ? session.mergeWatcher() : nullptr) {}

    TransferOutcome Run(const ItemAt& source, const struct stat& status, const ItemAt& target) {
        m_topSourceHolder = source.folder;
        m_sourcePath = source.path;
        m_targetPath = target.path;
        bool entered = false;
        const TransferOutcome failed =
            Enter(source.folder, source.name, status, target.folder, target.name, entered);
        if (!entered) {
            return failed;
        }
        for (;;) {
            MergeLevel& level = m_levels.back();
            if (!level.ended && level.next < level.names.size()) {
                CarryNext(level);
                continue;
            }
            const std::string name = level.targetName;
            const TransferOutcome carried = Leave();
            if (m_levels.empty()) {
                return carried;
            }
            EndItem(m_levels.back(), name, carried, name);
        }
    }

private:
    // Opens the source folder and the folder it meets and lists the source;
    // the new level is then the deepest (`entered`). A failure is reported,
    // and nothing is left open.
    TransferOutcome Enter(int sourceHolder, const std::string& sourceName,
                          const struct stat& status, int targetHolder,
                          const std::string& targetName, bool& entered) {
        MergeLevel level;
        level.sourceName = sourceName;
        level.targetName = targetName;
        level.status = status;
        level.holderSourceLength = m_sourcePath.size();
        level.holderTargetLength = m_targetPath.size();
        if (!m_levels.empty()) {
            AppendChild(m_sourcePath, sourceName);
            AppendChild(m_targetPath, targetName);
        }
        UniqueFd sourceFolder;
        UniqueFd targetFolder;
        std::error_code error = OpenSourceFolder({sourceHolder, sourceName, m_sourcePath},
                                                 sourceFolder, level.putTimeBack);
        if (!error) {
            error = EnterLevel(targetHolder, targetName, false, targetFolder);
        }
        if (!error) {
            error = ListFolder(sourceFolder.get(), level.names);
        }
        if (error) {
            const TransferOutcome failed =
                ReportFailure(m_session, m_sourcePath, m_targetPath, error);
            m_sourcePath.resize(level.holderSourceLength);
            m_targetPath.resize(level.holderTargetLength);
            return failed;
        }
        // A merge into this folder that was killed left its waiting copies
        // here under temporary names, and no walk of the sorted folder
        // reaches a backup: the next merge into it takes them away.
        RemoveStaleTemporaries(targetFolder.get());
        if (m_mode == Mode::Copy && m_batch == nullptr) {
            m_batch = &m_ownBatch.emplace(m_session, m_sourcePath, m_targetPath);
        }
        if (m_watcher != nullptr) {
            m_watcher->MergeBegins({sourceHolder, sourceName, m_sourcePath},
                                   {targetHolder, targetName, m_targetPath});
        }
        // Adding entries moves the folder's modification time; a folder
        // named for its date keeps the date it is named for, so that the
        // next run still knows it for a group folder.
        level.keepTargetTime =
            m_mode == Mode::Move && ::fstat(targetFolder.get(), &level.targetBefore) == 0;
        level.source = LevelFolder(std::move(sourceFolder));
        level.target = LevelFolder(std::move(targetFolder));
        m_levels.push_back(std::move(level));
        KeepOpenLevelsBounded(m_levels, m_keptOpen, [](MergeLevel& far) {
            far.source.SetAside();
            far.target.SetAside();
        });
        entered = true;
        return TransferOutcome::Done;
    }

    // Carries the next item of the deepest level; a folder that meets a
    // folder becomes the deepest level in its turn.
    void CarryNext(MergeLevel& level) {
        if (m_session.CancelPending()) {
            level.outcome = TransferOutcome::Cancelled;
            level.ended = true;
            return;
        }
        const std::string name = level.names[level.next++];
        const ItemAt childSource{level.source.get(), name, ChildPath(m_sourcePath, name)};
        const ItemAt childTarget{level.target.get(), name, ChildPath(m_targetPath, name)};
        struct stat childStatus {};
        if (::fstatat(childSource.folder, name.c_str(), &childStatus, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                return;
            }
            Note(level, ReportFailure(m_session, childSource.path, childTarget.path, LastError()));
            return;
        }
        if (m_watcher != nullptr && !m_watcher->ItemBegins(childSource, childStatus, childTarget)) {
            Note(level, TransferOutcome::Cancelled);
            return;
        }
        std::string finalName = name;  // or the one Keep both gives it
        bool foldersMeet = false;
        TransferOutcome carried =
            CarryUnlessFoldersMeet(m_mode, childSource, childStatus, childTarget, m_session,
                                   m_batch, foldersMeet, finalName);
        if (foldersMeet) {
            bool entered = false;
            carried =
                Enter(childSource.folder, name, childStatus, childTarget.folder, name, entered);
            if (entered) {
                return;  // its end comes when the level below is left
            }
        }
        EndItem(level, name, carried, finalName);
    }

    // What became of the item `name` of `level`, now named `finalName` there.
    void EndItem(MergeLevel& level, const std::string& name, TransferOutcome carried,
                 const std::string& finalName) {
        if (m_watcher != nullptr) {
            m_watcher->ItemEnds(carried, {level.target.get(), name, ChildPath(m_targetPath, name)},
                                finalName);
        }
        Note(level, carried);
    }

    static void Note(MergeLevel& level, TransferOutcome carried) {
        level.outcome = Worst(level.outcome, carried);
        if (level.outcome == TransferOutcome::Cancelled) {
            level.ended = true;
        }
    }

    // Ends the deepest level, whose items are all carried (or a stop came):
    // the target folder gets its time back, and a moved source folder goes
    // when the whole of it went. Returns what became of the level.
    TransferOutcome Leave() {
        MergeLevel& level = m_levels.back();
        int sourceHolder = m_topSourceHolder;
        if (m_levels.size() > 1) {
            MergeLevel& holder = m_levels[m_levels.size() - 2];
            // Opened again while this level still leads the way up.
            std::error_code lost =
                holder.source.Restore(level.source.get(), kFolderOpenFlags | O_NOATIME);
            if (!lost) {
                lost = holder.target.Restore(level.target.get(), kFolderOpenFlags);
            }
            if (lost) {
                return LeaveAllAfterLosingTheWay(lost);
            }
            sourceHolder = holder.source.get();
        }
        TransferOutcome outcome = level.outcome;
        if (m_levels.size() == 1 && m_ownBatch) {
            outcome = Worst(outcome, m_ownBatch->Finish());
        }
        PutTargetTimeBack(level);
        level.source = LevelFolder();
        if (m_mode == Mode::Move && outcome == TransferOutcome::Done) {
            if (sys::UnlinkAt(sourceHolder, level.sourceName.c_str(), AT_REMOVEDIR) != 0) {
                outcome = ReportFailure(m_session, m_sourcePath, m_targetPath, LastError());
            } else if (m_watcher != nullptr) {
                m_watcher->SourceRemoved({sourceHolder, level.sourceName, m_sourcePath});
            }
        } else if (level.putTimeBack) {
            if (auto timeError = PutAccessTimeBack(sourceHolder, level.sourceName, level.status)) {
                outcome =
                    Worst(outcome, ReportFailure(m_session, m_sourcePath, m_targetPath, timeError));
            }
        }
        Pop();
        return outcome;
    }

    // A folder the merge closed on its way down was moved or replaced
    // meanwhile: the merge cannot go back up through it. It is reported
    // once; every level still open ends there, its source left in place.
    TransferOutcome LeaveAllAfterLosingTheWay(std::error_code lost) {
        TransferOutcome outcome = Worst(m_levels.back().outcome,
                                        ReportFailure(m_session, m_sourcePath, m_targetPath, lost));
        for (;;) {
            PutTargetTimeBack(m_levels.back());
            const std::string name = m_levels.back().targetName;
            Pop();
            if (m_levels.empty()) {
                break;
            }
            if (m_watcher != nullptr) {
                // A folder set aside has no descriptor now: the watcher
                // is told of the merged folder without a look at it.
                m_watcher->ItemEnds(
                    outcome, {m_levels.back().target.get(), name, ChildPath(m_targetPath, name)},
                    name);
            }
            outcome = Worst(m_levels.back().outcome, outcome);
        }
        if (m_ownBatch) {
            outcome = Worst(outcome, m_ownBatch->Finish());
        }
        return outcome;
    }

    static void PutTargetTimeBack(const MergeLevel& level) {
        if (level.keepTargetTime && level.target.get() >= 0) {
            // A time that cannot be put back changes nothing of what was moved.
            const struct timespec times[2] = {{0, UTIME_OMIT}, level.targetBefore.st_mtim};
            sys::Futimens(level.target.get(), times);
        }
    }

    void Pop() {
        m_sourcePath.resize(m_levels.back().holderSourceLength);
        m_targetPath.resize(m_levels.back().holderTargetLength);
        m_levels.pop_back();
    }

    const Mode m_mode;
    TransferSession& m_session;
    PublishBatch* m_batch;
    std::optional<PublishBatch> m_ownBatch;
    MergeWatcher* const m_watcher;
    int m_topSourceHolder = -1;  // the caller's folder holding the merged folder
    std::string m_sourcePath;
    std::string m_targetPath;
    std::deque<MergeLevel> m_levels;
    const std::size_t m_keptOpen = LevelsKeptOpen();
};

// A merged folder keeps the name of the folder it merged into.
TransferOutcome CarryItem(Mode mode, const ItemAt& source, const struct stat& status,
                          const ItemAt& target, TransferSession& session, PublishBatch* batch,
                          std::string& finalName) {
    bool foldersMeet = false;
    const TransferOutcome outcome = CarryUnlessFoldersMeet(mode, source, status, target, session,
                                                           batch, foldersMeet, finalName);
    if (!foldersMeet) {
        return outcome;
    }
    return FolderMerge(mode, session, batch).Run(source, status, target);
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

TransferResult TransferItem(Mode mode, const ItemAt& source, const struct stat& status,
                            const ItemAt& target, TransferSession& session) {
    const std::uint64_t errorsBefore = session.errorsReported();
    TransferResult result;
    result.finalName = target.name;
    result.outcome = CarryItem(mode, source, status, target, session, nullptr, result.finalName);
    result.arrivedAt =
        result.finalName == target.name ? target.path : Sibling(target, result.finalName).path;
    if (session.errorsReported() != errorsBefore) {
        result.error = session.lastError();
    }
    return result;
}

}  // namespace norvane::transfer
