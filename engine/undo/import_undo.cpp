/*
 * Takes an import back: moved items return to their sources, copies are removed from the archive,
 * and removed duplicates are copied out again. Both entry points call Prepare to read the journal
 * and open the archive, then walk the items from last to first. Checker settles an item's state
 * without changing anything; the plan ends there, while ImportUndoer goes on to journal an intent,
 * act and journal the outcome. Checker and ImportUndoer share one SourceRoots, whose remembered
 * folders must be forgotten once folders are made or taken away.
 */
#include "engine/undo/import_undo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"
#include "engine/undo/carry_back.h"
#include "engine/undo/copy_remnant.h"
#include "engine/undo/import_entries.h"
#include "engine/undo/item_check.h"
#include "engine/undo/made_folders.h"
#include "engine/undo/never_replace_asker.h"
#include "engine/undo/open_run.h"
#include "engine/undo/undo_recorder.h"

namespace norvane::undo {
namespace {

using journal::Result;

constexpr mode_t kNewFolderMode = 0777;  // narrowed by the umask, as mkdir does
// No folder tree is deeper than this; a loop of ".." that never reaches
// the top is damage.
constexpr int kMostLevelsUp = 4096;

// Only a non-folder on the path has a state of its own; other errors become Failed, and the
// callers keep the code itself in `cause`.
UndoItemState StateFor(std::error_code error) {
    return error == TransferError::NotAFolderOnPath ? UndoItemState::NotAFolderOnPath
                                                    : UndoItemState::Failed;
}

bool SameKind(const struct stat& a, const struct stat& b) {
    return (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT);
}

// A copy keeps its source's kind, size and modification time.
bool SameSizeAndTime(const ItemIdentity& item, const struct stat& status) {
    const ItemIdentity now = ItemIdentityOf(status);
    // A folder's size is left out, since it depends on its entries and the file system and can
    // differ between a folder and its copy.
    return now.isFolder == item.isFolder && now.modifiedNs == item.modifiedNs &&
           (item.isFolder || now.size == item.size);
}

// Whether the open folder `folder` is the folder `top` or lies below it,
// its parents compared by identity up to the top of the tree.
bool AtOrBelow(int folder, const struct stat& top) {
    // The climb works on a duplicate descriptor, so replacing `level` never closes the caller's
    // folder.
    UniqueFd level(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    for (int up = 0; level.valid() && up < kMostLevelsUp; ++up) {
        struct stat here {};
        struct stat parent {};
        if (::fstat(level.get(), &here) != 0) {
            return false;
        }
        if (SameFile(here, top)) {
            return true;
        }
        UniqueFd next(::openat(level.get(), "..", transfer::kFolderOpenFlags));
        // At the top of the tree ".." leads back to the same folder, which ends the climb. With
        // /a/b/c open and /a as `top`, c, b and a are compared in turn and the third comparison
        // returns true.
        if (!next.valid() || ::fstat(next.get(), &parent) != 0 || SameFile(parent, here)) {
            return false;
        }
        level = std::move(next);
    }
    return false;
}

// The folders the items go back into: each source at its path, or the one
// folder named instead. Each is opened once, when first needed.
class SourceRoots {
public:
    // `holders` works on the raw descriptor in `fd` and is set only once that folder has been
    // opened, so a null `holders` means it is not there.
    struct Root {
        std::string path;
        UniqueFd fd;
        std::unique_ptr<HolderFolders> holders;
    };

    SourceRoots(const std::vector<std::string>& sources, const std::string& undoTo) {
        if (!undoTo.empty()) {
            m_roots.push_back({undoTo, {}, nullptr});
        } else {
            for (const std::string& source : sources) {
                m_roots.push_back({source, {}, nullptr});
            }
        }
        m_opened.assign(m_roots.size(), false);
    }

    // Where the items of source `source` go; none when that folder is not there.
    Root* For(std::size_t source) {
        // A single root takes the items of all sources: with a folder named instead, an item of
        // source 2 still gets index 0. With several roots the source number is the index.
        const std::size_t index = m_roots.size() == 1 ? 0 : source;
        if (index >= m_roots.size()) {
            return nullptr;
        }
        Root& root = m_roots[index];
        if (!m_opened[index]) {
            // Marked before the attempt, so a folder that fails to open is not tried again and all
            // its items get the same answer.
            m_opened[index] = true;
            if (!transfer::OpenGivenFolder(root.path, root.fd)) {
                root.holders = std::make_unique<HolderFolders>(root.fd.get());
            }
        }
        // The pointer stays good as long as this object does, because m_roots is not resized after
        // the constructor.
        return root.holders ? &root : nullptr;
    }

    // Needed after a change to folders, when a remembered path may lead somewhere else. Roots not
    // opened yet have nothing to forget.
    void ForgetAll() {
        for (Root& root : m_roots) {
            if (root.holders) {
                root.holders->Forget();
            }
        }
    }

private:
    std::vector<Root> m_roots;
    std::vector<bool> m_opened;
};

// What is to be done with one item, and what stands where.
struct ImportCheck {
    ItemCheck item;
    // Null when the source folder could not be opened. It points into SourceRoots, which must
    // outlive the check.
    SourceRoots::Root* root = nullptr;
    // Levels of its path inside the source are missing: made before it goes back.
    bool levelsMissing = false;
    // A removed source was copied back before and is there with the right
    // bytes; its modification time and permissions may not be put back yet.
    bool attributesLeft = false;
};

// The items an earlier undo of this run began on, and those the run was cut
// off handling: each may be half done.
class HalfDone {
public:
    // The views point into `run.movesBackBegun`, so the summary must outlive this object. They are
    // sorted for the binary search below.
    explicit HalfDone(const journal::RunSummary& run)
        : m_begun(run.movesBackBegun.begin(), run.movesBackBegun.end()) {
        std::sort(m_begun.begin(), m_begun.end());
    }
    // A missing outcome is enough by itself; otherwise the item's path in the archive must equal a
    // recorded one exactly.
    bool operator()(const ImportedEntry& entry) const {
        return !entry.item.outcomeKnown ||
               std::binary_search(m_begun.begin(), m_begun.end(),
                                  std::string_view(entry.item.placedAt));
    }

private:
    std::vector<std::string_view> m_begun;
};

// Looks at one item without changing anything.
class Checker {
public:
    Checker(int archive, SourceRoots& roots) : m_archive(archive), m_roots(roots) {}

    ImportCheck Check(const ImportedEntry& entry, bool halfDone) {
        ImportCheck check;
        // The source folder comes first because the checks below reach the old place through
        // `root->holders`. A copy whose source folder is gone therefore stays, without its place
        // in the archive being looked at.
        check.root = m_roots.For(entry.source);
        if (check.root == nullptr) {
            check.item.state = UndoItemState::SourceFolderGone;
            return check;
        }
        switch (entry.kind) {
            case ImportedKind::Moved:
                CheckMoved(entry, halfDone, check);
                break;
            case ImportedKind::Copied:
                CheckCopied(entry, halfDone, check);
                break;
            case ImportedKind::DuplicateRemoved:
                CheckRemoved(entry, check);
                break;
        }
        return check;
    }

    HolderFolders& archive() { return m_archive; }

private:
    void CheckMoved(const ImportedEntry& entry, bool halfDone, ImportCheck& check) {
        check.item = CheckItem(m_archive, *check.root->holders, entry.item, halfDone);
        // Only the levels of its old path are missing: the item itself was
        // found where the import put it.
        if (check.item.state == UndoItemState::Failed &&
            check.item.cause == std::errc::no_such_file_or_directory) {
            // The error is turned into a go-ahead: levelsMissing tells TakeBack to make the
            // folders and check again before it moves anything.
            check.item.state = UndoItemState::GoesBack;
            check.item.cause = {};
            check.levelsMissing = true;
        }
    }

    // Opens the item's place in the archive: false, with the state set,
    // when nothing usable is there.
    bool OpenPlaced(const ImportedEntry& entry, ItemCheck& item) {
        std::error_code error =
            m_archive.Open(entry.item.placedAt, item.placedFolder, item.placedName);
        // The status is that of the item itself, even when it is a link; the identity tests and
        // RemoveCopy compare against it.
        if (!error && ::fstatat(item.placedFolder->get(), item.placedName.c_str(), &item.status,
                                AT_SYMLINK_NOFOLLOW) != 0) {
            error = LastError();
        }
        if (error) {
            // Missing is an ordinary answer and carries no cause, while other errors keep their
            // code for the report.
            item.state = error == std::errc::no_such_file_or_directory ? UndoItemState::Missing
                                                                       : StateFor(error);
            item.cause = item.state == UndoItemState::Missing ? std::error_code() : error;
            return false;
        }
        return true;
    }

    // The item's old place in its source: `taken` its lstat when something
    // is there. False, with the state set, on an error other than a
    // missing level or name.
    bool OpenOriginal(const ImportedEntry& entry, ImportCheck& check, bool& there,
                      struct stat& taken) {
        there = false;
        ItemCheck& item = check.item;
        std::error_code error =
            check.root->holders->Open(entry.item.original, item.originalFolder, item.originalName);
        // With a folder on the way missing, the name is missing too, so this counts as "not there"
        // and not as an error.
        if (error == std::errc::no_such_file_or_directory) {
            check.levelsMissing = true;
            return true;
        }
        if (!error && ::fstatat(item.originalFolder->get(), item.originalName.c_str(), &taken,
                                AT_SYMLINK_NOFOLLOW) == 0) {
            there = true;
            return true;
        }
        // Here errno is still that of the failed fstatat. ENOENT only says that the name is free,
        // so it falls through to true with `there` false.
        if (!error && errno != ENOENT) {
            error = LastError();
        }
        if (error) {
            item.state = StateFor(error);
            item.cause = error;
            return false;
        }
        return true;
    }

    // A copy goes only while it is the copy the import made and its source
    // is still there as the import read it: otherwise it may be the only one.
    void CheckCopied(const ImportedEntry& entry, bool halfDone, ImportCheck& check) {
        ItemCheck& item = check.item;
        if (!OpenPlaced(entry, item)) {
            if (item.state == UndoItemState::Missing && halfDone) {
                item.state = UndoItemState::AlreadyBack;  // never published, or removed before
            }
            return;
        }
        // Removing the copy would not bring back the file it replaced, so the copy stays and is
        // reported.
        if (entry.item.replacedAFile) {
            item.state = UndoItemState::ReplacedArchiveFile;
            return;
        }
        // Without a journaled identity, as when the run was cut off before the outcome, the copy
        // is recognised by size and modification time against the source's record.
        const bool isTheCopy = entry.placedIdentityKnown
                                   ? SameItem(entry.item.identity, item.status)
                                   : SameSizeAndTime(entry.sourceItem, item.status);
        if (!isTheCopy) {
            item.state = UndoItemState::Changed;
            return;
        }
        bool there = false;
        struct stat source {};
        if (!OpenOriginal(entry, check, there, source)) {
            return;
        }
        check.levelsMissing = false;  // nothing is made for a copy
        // The order matters: `source` and the original folder mean something only when `there`
        // holds. A folder passes on its kind and time, because RemoveCopiedRemnant compares its
        // contents when it is removed. A file with a known identity was recognised above; without
        // one, its content is compared with the source now.
        const bool unchanged =
            there && SameKind(source, item.status) && SameSizeAndTime(entry.sourceItem, source) &&
            (S_ISDIR(source.st_mode) || entry.placedIdentityKnown ||
             SameNonFolder(item.placedFolder->get(), item.placedName, item.status,
                           item.originalFolder->get(), item.originalName, source));
        item.state = unchanged ? UndoItemState::GoesBack : UndoItemState::SourceNotThere;
    }

    // A removed source comes back from the archive's file while that is
    // still the file whose bytes the import compared it with.
    void CheckRemoved(const ImportedEntry& entry, ImportCheck& check) {
        ItemCheck& item = check.item;
        // A missing or changed file in the archive does not end the check, because the source may
        // be in place already and then needs nothing from it.
        const bool twinThere = OpenPlaced(entry, item);
        const bool twinUsable =
            twinThere && S_ISREG(item.status.st_mode) &&
            (entry.placedIdentityKnown
                 ? SameItem(entry.item.identity, item.status)
                 : static_cast<std::uint64_t>(item.status.st_size) == entry.sourceItem.size);
        // Set aside because the old place is looked at first; they are used again only when
        // nothing stands there.
        const UndoItemState twinState = item.state;
        const std::error_code twinCause = item.cause;
        bool there = false;
        struct stat taken {};
        if (!OpenOriginal(entry, check, there, taken)) {
            return;
        }
        if (there) {
            // Never removed (the import was cut off), or copied back before.
            if (SameItem(entry.sourceItem, taken)) {
                item.state = UndoItemState::AlreadyBack;
            } else if (twinUsable && S_ISREG(taken.st_mode) && !SameFile(taken, item.status) &&
                       static_cast<std::uint64_t>(taken.st_size) == entry.sourceItem.size &&
                       SameBytes(item.placedFolder->get(), item.placedName,
                                 item.originalFolder->get(), item.originalName)) {
                // Another file with the same bytes counts as an earlier restore. If the name leads
                // to the archive's file itself, as a hard link does, the SameFile test makes it
                // NameTaken: setting time and permissions through it would alter the archive's
                // file.
                item.state = UndoItemState::AlreadyBack;
                check.attributesLeft = true;
            } else {
                item.state = UndoItemState::NameTaken;
            }
            return;
        }
        if (!twinThere) {
            item.state = twinState;
            item.cause = twinCause;
        } else {
            item.state = twinUsable ? UndoItemState::GoesBack : UndoItemState::Changed;
        }
        // Nothing goes back, so no folders are to be made for it.
        if (item.state != UndoItemState::GoesBack) {
            check.levelsMissing = false;
        }
    }

    HolderFolders m_archive;
    SourceRoots& m_roots;
};

UndoItem ItemOf(const ImportedEntry& entry, const std::string& target, UndoItemState state,
                std::error_code cause) {
    // After a failed ImportEntries::At the entry may be empty or half filled, and the item then
    // shows only what had been read by that point.
    UndoItem item;
    item.placedAt = entry.item.placedAt;
    item.original = target;
    item.isFolder = entry.item.identity.isFolder;
    item.replacedAFile = entry.item.replacedAFile;
    item.state = state;
    item.cause = cause;
    return item;
}

bool Stays(UndoItemState state) {
    // Written as the states that do not stay, so a state added to the enum counts as staying until
    // it is named here.
    return state != UndoItemState::GoesBack && state != UndoItemState::MovedBack &&
           state != UndoItemState::AlreadyBack;
}

bool Listed(const UndoItem& item) {
    // An item cut short by a stop is not listed for that alone. One that replaced a file is listed
    // in whatever state it ends, because UndoImport counts filesReplaced from this list.
    return (Stays(item.state) && item.state != UndoItemState::Stopped) || item.replacedAFile;
}

std::string TargetPath(const SourceRoots::Root* root, const std::vector<std::string>& sources,
                       const ImportedEntry& entry) {
    // When the root could not be opened, the source's own path is used, so the report can still
    // name where the item belongs.
    const std::string& folder =
        root != nullptr ? root->path
                        : (entry.source < sources.size() ? sources[entry.source] : std::string());
    return transfer::ChildPath(folder, entry.item.original);
}

// Reads the journal and opens the archive (the folder named now, or the
// one the journal names, which must be the same folder) and the folder
// named instead of the sources, if one is.
UndoPlan Prepare(const journal::RunSummary& run, const std::string& archive,
                 const std::string& undoTo, ImportEntries& entries, UniqueFd& root) {
    struct stat status {};
    UndoPlan plan = OpenRunToUndo(run, archive, entries, root, &status);
    if (plan.refusal != UndoRefusal::None) {
        return plan;
    }
    if (!undoTo.empty()) {
        // Opened only to be tested: the descriptor closes with this block, and SourceRoots opens
        // the folder again when an item first needs it.
        UniqueFd instead;
        if (auto insteadError = transfer::OpenGivenFolder(undoTo, instead)) {
            plan.refusal = UndoRefusal::UndoToMissing;
            plan.error = insteadError;
        } else if (AtOrBelow(instead.get(), status)) {
            // Items put back into a folder at or below the archive would not have left it.
            plan.refusal = UndoRefusal::UndoToInsideArchive;
        }
    }
    return plan;
}

class ImportUndoer {
public:
    // Members are built in the order they are declared, not as listed here, and depend on it:
    // m_checker needs the descriptor in m_root and a reference to m_roots, and m_session is given
    // m_neverReplace. Keep that order when moving declarations.
    ImportUndoer(const journal::RunSummary& run, const ImportEntries& entries, UniqueFd root,
                 const MadeFolders& made, Asker& asker, const UndoOptions& options,
                 UndoReport& report)
        : m_run(run),
          m_entries(entries),
          m_root(std::move(root)),
          m_roots(entries.start.sources, options.undoTo),
          m_checker(m_root.get(), m_roots),
          m_made(made),
          m_neverReplace(asker),
          m_session(m_neverReplace, RunPhase::Sort),
          m_halfDone(run),
          m_options(options),
          m_report(report),
          m_record(options, report) {
        // What goes back across file systems is read back before its
        // source in the archive goes, as the import's own copies were.
        m_session.setVerifyCopies(true);
    }

    void Run() {
        // When Begin fails, neither the archive nor the sources have been touched yet.
        if (!m_record.Begin(m_run, m_entries.start, archive())) {
            return;
        }
        // A killed import's copies made ahead still wait at the top of the
        // archive; none of them was published, so none is in the journal.
        RemoveStaleTemporaries(m_root.get());
        // Going from last to first undoes what came later before what it may have built on. With
        // three items, i is 2, 1 and 0 in the body, and a stop is looked for before each.
        for (std::size_t i = m_entries.count(); i-- > 0 && !Stopped();) {
            ImportedEntry entry;
            if (auto error = m_entries.At(i, entry)) {
                // A record that cannot be read back costs that item alone: it is reported as
                // failed, gets no outcome in the undo's journal, and the walk goes on.
                ++m_report.failed;
                m_report.plan.items.push_back(ItemOf(entry, {}, UndoItemState::Failed, error));
                continue;
            }
            TakeBack(entry);
        }
        // The folders the import made can be empty only once their items have left, so this
        // follows the loop, and it is left out after a stop.
        if (!Stopped()) {
            RemoveEmptyMadeFolders(m_root.get(), m_made, [this](const std::string& path) {
                ++m_report.foldersRemoved;
                return m_record.Record(journal::FolderRemoved{path});
            });
        }
        m_record.End(true);
    }

private:
    const std::string& archive() const { return m_report.plan.folder; }

    bool Stopped() {
        // A pending cancel is turned into an ending only while none other is set. An ending set
        // elsewhere, as by MoveBack, Restore or Failure, stops the walk in the same way.
        if (m_report.ending == UndoEnding::Completed && m_session.CancelPending()) {
            m_report.ending = UndoEnding::Stopped;
        }
        return m_report.ending != UndoEnding::Completed;
    }

    void TakeBack(const ImportedEntry& entry) {
        const bool halfDone = m_halfDone(entry);
        // Done before the check and the transfer, while this undo has no temporary item of its own
        // for this entry that could be swept away with the old ones.
        if (halfDone) {
            RemoveStaleTemporariesBeside(entry);
        }
        ImportCheck check = m_checker.Check(entry, halfDone);
        const std::string to = TargetPath(check.root, m_entries.start.sources, entry);
        const std::string from = transfer::ChildPath(archive(), entry.item.placedAt);
        if (check.item.state == UndoItemState::GoesBack && check.levelsMissing) {
            if (auto error = MakeLevels(*check.root, entry.item.original)) {
                Settle(entry, to, ++m_seq, UndoItemState::Failed, error);
                return;
            }
            // The first check could not open the old place because levels were missing. This
            // second answer is the one acted on, and it may still be a refusal.
            check = m_checker.Check(entry, halfDone);
        }
        if (check.attributesLeft) {
            // The bytes are back already, but an earlier undo may have ended before it set the
            // time and permissions. They are set now, and the item is then settled as AlreadyBack
            // below.
            if (auto error = PutBackAttributes(check.item, entry)) {
                Settle(entry, to, ++m_seq, UndoItemState::Failed, error);
                return;
            }
        }
        const std::uint64_t seq = ++m_seq;
        // An item that does not go back gets an outcome without an intent, since nothing was begun
        // for it.
        if (check.item.state != UndoItemState::GoesBack) {
            Settle(entry, to, seq, check.item.state, check.item.cause);
            return;
        }
        // The intent is recorded before anything changes, so an undo that is cut off leaves word
        // of what it had begun. If it cannot be recorded, the item is not touched.
        if (!m_record.Record(journal::Intent{seq, journal::Action::MoveBack, entry.item.placedAt,
                                             to, entry.item.identity}) ||
            !m_record.Log(from, to)) {
            return;
        }
        // Cleared for each item, because RemoveCopy and Restore set it only on some paths, and
        // Settle would otherwise be handed the previous item's cause.
        m_cause = {};
        UndoItemState state = UndoItemState::Failed;
        switch (entry.kind) {
            case ImportedKind::Moved:
                state = MoveBack(check.item, from, to);
                break;
            case ImportedKind::Copied:
                state = RemoveCopy(check.item, from, to);
                break;
            case ImportedKind::DuplicateRemoved:
                state = Restore(check.item, entry, from, to);
                break;
        }
        if (entry.item.identity.isFolder) {
            // The paths below it lead elsewhere now.
            m_checker.archive().Forget();
            m_roots.ForgetAll();
        }
        Settle(entry, to, seq, state, m_cause);
    }

    UndoItemState MoveBack(ItemCheck& check, const std::string& from, const std::string& to) {
        const CarryResult carried = CarryBack(check, from, to, m_session);
        m_cause = carried.cause;
        // A stop during the carry ends the whole undo, while this item keeps the state CarryBack
        // gave it.
        if (carried.stop) {
            m_report.ending = UndoEnding::Stopped;
        }
        return carried.state;
    }

    // The copy goes; a folder loses only what its source holds just so, and
    // stays, with what differs, if anything does.
    UndoItemState RemoveCopy(ItemCheck& check, const std::string& from, const std::string& to) {
        if (S_ISDIR(check.status.st_mode)) {
            // The roles are turned round here: the archive's folder is the one emptied, and the
            // original in the source is what it is compared with. Only when the whole folder is
            // gone does it count as taken back.
            return RemoveCopiedRemnant(check.placedFolder->get(), check.placedName,
                                       check.originalFolder->get(), check.originalName)
                       ? UndoItemState::MovedBack
                       : UndoItemState::Changed;
        }
        // The unlink acts on a name, not on the file that was checked, so the name is looked up
        // once more right before it. If another file has been put there since, it is left alone
        // and the item is reported as Changed.
        struct stat now {};
        if (::fstatat(check.placedFolder->get(), check.placedName.c_str(), &now,
                      AT_SYMLINK_NOFOLLOW) != 0 ||
            !SameFile(now, check.status)) {
            return UndoItemState::Changed;
        }
        if (sys::UnlinkAt(check.placedFolder->get(), check.placedName.c_str(), 0) != 0) {
            return Failure(from, to, LastError());
        }
        m_session.AddProgress(1, 0, from);
        return UndoItemState::MovedBack;
    }

    // A copy of the archive's file, verified, published under the source's
    // old name only if that is free, then given the source's own times and
    // permissions.
    UndoItemState Restore(ItemCheck& check, const ImportedEntry& entry, const std::string& from,
                          const std::string& to) {
        const ItemAt twin{check.placedFolder->get(), check.placedName, from};
        const ItemAt target{check.originalFolder->get(), check.originalName, to};
        // The file in the archive is the one read from and keeps its place; only the old name in
        // the source is written.
        const TransferResult copied =
            transfer::TransferItem(transfer::Mode::Copy, twin, check.status, target, m_session);
        switch (copied.outcome) {
            case TransferOutcome::Done:
                break;
            case TransferOutcome::Skipped:
                return UndoItemState::NameTaken;
            case TransferOutcome::Failed:
                // A failed copy costs this item alone, while a cancelled one ends the undo.
                m_cause = copied.error;
                return UndoItemState::Failed;
            case TransferOutcome::Cancelled:
                m_report.ending = UndoEnding::Stopped;
                return UndoItemState::Stopped;
        }
        // The copy is already under its old name here. If this step fails the item is Failed, yet
        // its bytes are in place: while the archive's file is unchanged, CheckRemoved in a later
        // undo finds them and sets attributesLeft, and the step is tried again.
        if (auto error = PutBackAttributes(check, entry)) {
            return Failure(from, to, error);
        }
        return UndoItemState::MovedBack;
    }

    static std::error_code PutBackAttributes(const ItemCheck& check, const ImportedEntry& entry) {
        // O_NOFOLLOW refuses a link at this name, and O_NONBLOCK keeps the open from waiting on a
        // FIFO. The kind is tested on the open descriptor, so the changes below reach the very
        // file that was tested.
        UniqueFd file(sys::OpenAt(check.originalFolder->get(), check.originalName.c_str(),
                                  O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        struct stat status {};
        if (!file.valid() || ::fstat(file.get(), &status) != 0) {
            return LastError();
        }
        if (!S_ISREG(status.st_mode)) {
            return make_error_code(TransferError::UnsupportedItem);
        }
        const std::int64_t modified = entry.sourceItem.modifiedNs;
        // The access time is left alone. The modification time is split into seconds and
        // nanoseconds: 1'700'000'000'250'000'000 gives 1'700'000'000 and 250'000'000.
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {static_cast<time_t>(modified / 1'000'000'000),
                                           static_cast<long>(modified % 1'000'000'000)}};
        // The calls run in order and end at the first failure, whose errno LastError then reads.
        // Permissions are set only if the journal kept them, and the fsync comes last so that it
        // covers both changes.
        if ((entry.mode && sys::Fchmod(file.get(), static_cast<mode_t>(*entry.mode)) != 0) ||
            sys::Futimens(file.get(), times) != 0 || sys::Fsync(file.get()) != 0) {
            return LastError();
        }
        return {};
    }

    // Serves the steps done here and not by the transfer code: the session is asked whether to go
    // on, and a Stop ends the undo. The item is Failed either way.
    UndoItemState Failure(const std::string& from, const std::string& to, std::error_code cause) {
        m_cause = cause;
        if (m_session.ReportError(from, to, cause) == ErrorDecision::Stop) {
            m_report.ending = UndoEnding::Stopped;
        }
        return UndoItemState::Failed;
    }

    // Makes the missing levels that hold `relative` inside the source (never
    // the source itself), each journaled.
    std::error_code MakeLevels(SourceRoots::Root& root, const std::string& relative) {
        const transfer::SplitPath split = transfer::Split(relative);
        // A duplicate, so that root.fd stays open when the loop replaces `level`.
        UniqueFd level(::fcntl(root.fd.get(), F_DUPFD_CLOEXEC, 0));
        std::string path = root.path;
        // The last level is the item's own name and is not made: for a/b/c.jpg the loop handles a
        // and then b.
        for (std::size_t i = 0; level.valid() && i + 1 < split.levels.size(); ++i) {
            const std::string& name = split.levels[i];
            path = transfer::ChildPath(path, name);
            UniqueFd next;
            std::error_code error = transfer::EnterLevel(level.get(), name, false, next);
            if (error == std::errc::no_such_file_or_directory) {
                struct stat made {};
                // If something else takes the name after EnterLevel found it missing, the mkdir
                // fails and the item is Failed; what now stands there is not adopted.
                if (sys::MkdirAt(level.get(), name.c_str(), kNewFolderMode) != 0 ||
                    ::fstatat(level.get(), name.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0) {
                    return LastError();
                }
                ++m_report.foldersMade;
                // The folder is journaled by its full path, not relative to the source, with the
                // device and inode just read. Without that record no further level is made.
                if (!m_record.Record(
                        journal::FolderMade{path, static_cast<std::uint64_t>(made.st_dev),
                                            static_cast<std::uint64_t>(made.st_ino)})) {
                    return m_report.error;
                }
                error = transfer::EnterLevel(level.get(), name, false, next);
            }
            if (error) {
                return error;
            }
            level = std::move(next);
        }
        if (!level.valid()) {
            return LastError();
        }
        // Drops what was remembered of the tree before these folders existed, so the second check
        // opens the path afresh.
        root.holders->Forget();
        return {};
    }

    // A copy cut off before it was published left a temporary item beside
    // where it was going; its writer is gone.
    void RemoveStaleTemporariesBeside(const ImportedEntry& entry) {
        auto removeIn = [this](HolderFolders& holders, const std::string& relative) {
            std::shared_ptr<const UniqueFd> folder;
            std::string name;
            struct stat status {};
            // The insert comes last, so only a folder that could be opened is marked. Keyed by
            // device and inode, a folder shared by many items is cleaned once per undo, by
            // whichever path it is reached. One that cannot be opened is passed over here.
            if (holders.Open(relative, folder, name) || ::fstat(folder->get(), &status) != 0 ||
                !m_cleaned.insert({status.st_dev, status.st_ino}).second) {
                return;
            }
            RemoveStaleTemporaries(folder->get());
        };
        removeIn(m_checker.archive(), entry.item.placedAt);
        if (SourceRoots::Root* root = m_roots.For(entry.source)) {
            removeIn(*root->holders, entry.item.original);
        }
    }

    void Settle(const ImportedEntry& entry, const std::string& to, std::uint64_t seq,
                UndoItemState state, std::error_code cause) {
        // Starts as an item that stayed at its place in the archive, and the cases change what
        // differs. A copy that was removed is recorded as placed at `to`, the original in its
        // source.
        journal::Outcome outcome{seq, Result::Stayed, entry.item.placedAt, std::nullopt, {}};
        switch (state) {
            case UndoItemState::MovedBack:
                CountTakenBack(entry.kind);
                outcome.result = Result::Placed;
                outcome.at = to;
                break;
            case UndoItemState::AlreadyBack:
                ++m_report.alreadyBack;
                outcome.result = Result::AlreadyBack;
                outcome.at = to;
                break;
            // Counted neither as staying nor as failed: the undo ended while this item was in
            // hand.
            case UndoItemState::Stopped:
                outcome.result = Result::Stopped;
                break;
            case UndoItemState::Failed:
                ++m_report.failed;
                outcome.result = Result::Failed;
                outcome.cause = cause.message();
                break;
            // States such as Changed, NameTaken, Missing and SourceNotThere come here: the item
            // was left for a reason, so the outcome carries that reason's text and not an error
            // message.
            default:
                ++m_report.stayed;
                outcome.cause = UndoStateText(state);
                break;
        }
        UndoItem item = ItemOf(entry, to, state, cause);
        if (Listed(item)) {
            m_report.plan.items.push_back(std::move(item));
        }
        m_record.Record(outcome);
    }

    void CountTakenBack(ImportedKind kind) {
        switch (kind) {
            case ImportedKind::Moved:
                ++m_report.movedBack;
                return;
            case ImportedKind::Copied:
                ++m_report.copiesRemoved;
                return;
            case ImportedKind::DuplicateRemoved:
                ++m_report.sourcesRestored;
                return;
        }
    }

    // The references, and the views in m_halfDone, lead to objects of the caller that must last
    // until Run has returned.
    const journal::RunSummary& m_run;
    const ImportEntries& m_entries;
    UniqueFd m_root;
    SourceRoots m_roots;
    Checker m_checker;
    const MadeFolders& m_made;
    NeverReplaceAsker m_neverReplace;
    TransferSession m_session;
    HalfDone m_halfDone;
    const UndoOptions& m_options;
    UndoReport& m_report;
    UndoRecorder m_record;
    // One number for each item TakeBack handles, starting at 1; it ties an intent to its outcome.
    std::uint64_t m_seq = 0;
    std::error_code m_cause;
    std::set<std::pair<dev_t, ino_t>> m_cleaned;
};

}  // namespace

UndoPlan PlanImportUndo(const journal::RunSummary& run, const std::string& archive,
                        const std::string& undoTo) {
    ImportEntries entries;
    UniqueFd root;
    UndoPlan plan = Prepare(run, archive, undoTo, entries, root);
    if (plan.refusal != UndoRefusal::None) {
        return plan;
    }
    // Declared before the checker, which keeps a reference to it.
    SourceRoots roots(entries.start.sources, undoTo);
    Checker checker(root.get(), roots);
    const HalfDone halfDone(run);
    for (std::size_t i = entries.count(); i-- > 0;) {
        ImportedEntry entry;
        if (auto error = entries.At(i, entry)) {
            ++plan.staying;
            plan.items.push_back(ItemOf(entry, {}, UndoItemState::Failed, error));
            continue;
        }
        // Each item is checked against the tree as it stands, with nothing taken back yet, so the
        // undo itself may reach another answer where one item's place depends on another's.
        const ImportCheck check = checker.Check(entry, halfDone(entry));
        const UndoItemState state = check.item.state;
        plan.filesReplaced += entry.item.replacedAFile ? 1u : 0u;
        // An item that is AlreadyBack adds to neither count, so the two need not sum to the number
        // of entries.
        if (state == UndoItemState::GoesBack) {
            ++plan.goingBack;
        } else if (Stays(state)) {
            ++plan.staying;
        }
        UndoItem item = ItemOf(entry, TargetPath(check.root, entries.start.sources, entry), state,
                               check.item.cause);
        if (Listed(item)) {
            plan.items.push_back(std::move(item));
        }
    }
    return plan;
}

UndoReport UndoImport(const journal::RunSummary& run, Asker& asker, const UndoOptions& options) {
    UndoReport report;
    ImportEntries entries;
    UniqueFd root;
    report.plan = Prepare(run, options.folder, options.undoTo, entries, root);
    if (report.plan.refusal != UndoRefusal::None) {
        report.ending = UndoEnding::Refused;
        return report;
    }
    const MadeFolders made(run, entries.start, entries.foldersMade);
    ImportUndoer(run, entries, std::move(root), made, asker, options, report).Run();
    // These sums replace a forecast with what was done. Items already back, and one cut short by a
    // stop, are in neither.
    report.plan.goingBack = report.movedBack + report.copiesRemoved + report.sourcesRestored;
    report.plan.staying = report.stayed + report.failed;
    for (const UndoItem& item : report.plan.items) {
        report.plan.filesReplaced += item.replacedAFile ? 1u : 0u;
    }
    return report;
}

}  // namespace norvane::undo
