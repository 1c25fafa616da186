/*
 * Copies a folder tree through directory descriptors, and removes either a whole tree or just the
 * source items a copy recorded. Each walk keeps its own stack of levels, the deepest at the back,
 * so depth costs heap and not call stack. Entering a folder pushes a level; before a level is
 * left, its holder is restored by way of the child's folder, because far levels may have been set
 * aside. The copy writes a flat record with depths as it goes, and the source removal later
 * replays that record to decide what may go.
 */
#include "engine/transfer/tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>

#include "engine/core/unique_fd.h"
#include "engine/sys/deep_levels.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/folders.h"
#include "engine/transfer/item.h"
#include "engine/transfer/paths.h"

namespace norvane::transfer {
namespace {

// Lets the owner alone in while the copy is filled, and lets the owner write: a source folder of
// mode 0555 is made as 0700, takes its entries, and gets its real mode in Finish.
constexpr mode_t kTemporaryFolderMode = 0700;

Failure FailAt(std::error_code cause, const std::string& item, const std::string& destination) {
    return {cause, item, destination};
}

// With `options.askPerItem`, an item that fails is reported at once: Skip
// goes on with the next item (and marks the copy incomplete), Stop ends it.
// Otherwise the first failure ends the copy and the caller reports it.
Failure SettleChild(Failure failure, const TreeCopyOptions& options, TransferSession& session,
                    bool& incomplete) {
    // A stop is not a failing item, so it is passed on without a question, whichever option is
    // set.
    if (!options.askPerItem || failure.cause == kStoppedCause) {
        return failure;
    }
    if (ReportFailure(session, failure.item, failure.destination, failure.cause) ==
        TransferOutcome::Cancelled) {
        return FailAt(kStoppedCause, failure.item, failure.destination);
    }
    // From here the failure counts as dealt with: the empty Failure returned next makes Run go on
    // with the following item.
    incomplete = true;
    return {};
}

// One folder of a tree copy in progress.
struct CopyLevel {
    LevelFolder source;
    LevelFolder target;
    std::string sourceName;  // in the folders holding the level
    std::string targetName;
    struct stat status {};  // as the holding folder's listing saw it
    // Read from the opened descriptor; Finish takes the owner, mode and times of the copy from
    // here.
    struct stat opened {};
    // Set when the folder had to be opened without O_NOATIME, so that listing it may move its
    // access time.
    bool putTimeBack = false;
    std::vector<std::string> names;
    // Index of the next name to copy. It moves on before the item is tried, so an item skipped
    // after an error is not tried twice.
    std::size_t next = 0;
    // The lengths of the holding folder's paths, to go back to.
    std::size_t holderSourceLength = 0;
    std::size_t holderTargetLength = 0;
    // Where its entry is in the record of what was copied.
    std::size_t recordedAt = 0;
};

// A folder copied with everything in it, level by level with a stack of
// its own: a subfolder's items before the items after it, in name order.
class TreeCopy {
public:
    TreeCopy(TransferSession& session, CopiedItem& copied, const TreeCopyOptions& options,
             bool& incomplete)
        : m_session(session), m_copied(copied), m_options(options), m_incomplete(incomplete) {}

    // Takes one step per turn: the next item of the deepest level, or leaving that level once its
    // names are used up. A failure to enter or finish the top folder goes straight to the caller;
    // the others pass through SettleChild, which may turn them into a skip.
    Failure Run(const ItemAt& source, const struct stat& status, const ItemAt& target) {
        m_top = {source.folder, target.folder};
        m_sourcePath = source.path;
        m_targetPath = target.path;
        if (Failure failure =
                Enter(source.folder, source.name, status, target.folder, target.name)) {
            return failure;
        }
        while (!m_levels.empty()) {
            Failure failure;
            if (m_levels.back().next < m_levels.back().names.size()) {
                failure = CopyNext();
            } else {
                failure = Leave();
                // Leave empties the stack on failure in two cases: the top folder itself failed,
                // or a holding folder could not be opened again. Neither leaves an item to go on
                // with, so SettleChild is not asked.
                if (failure && m_levels.empty()) {
                    return failure;  // the copied folder's own
                }
            }
            if (failure) {
                if (Failure settled =
                        SettleChild(std::move(failure), m_options, m_session, m_incomplete)) {
                    return settled;
                }
            }
        }
        return {};
    }

private:
    // Takes the paths as they stand at the call, so cutting them back before or after decides
    // which folder the failure names.
    Failure Here(std::error_code cause) const { return FailAt(cause, m_sourcePath, m_targetPath); }

    // Opens the source folder, makes its copy and lists it; the new level
    // is then the deepest. On failure nothing is left open.
    Failure Enter(int sourceHolder, const std::string& sourceName, const struct stat& status,
                  int targetHolder, const std::string& targetName) {
        CopyLevel level;
        level.sourceName = sourceName;
        level.targetName = targetName;
        level.status = status;
        level.holderSourceLength = m_sourcePath.size();
        level.holderTargetLength = m_targetPath.size();
        // The top folder's paths came complete from Run, so only a subfolder adds its name.
        // Entering b from /s/a saves the length 4, and a later resize to 4 gives /s/a again.
        if (!m_levels.empty()) {
            AppendChild(m_sourcePath, sourceName);
            AppendChild(m_targetPath, targetName);
        }
        if (Failure failure = Open(level, sourceHolder, targetHolder)) {
            m_sourcePath.resize(level.holderSourceLength);
            m_targetPath.resize(level.holderTargetLength);
            return failure;
        }
        level.recordedAt = m_copied.below.size();
        if (!m_levels.empty()) {
            // Pushed before the new level joins the stack, so m_levels.size() is still the
            // holder's depth: a subfolder of the copied folder gets 1, like the files beside it.
            // The top folder has no entry of its own here.
            m_copied.below.push_back({sourceName, true, SourceStateOf(status), m_levels.size()});
        }
        m_levels.push_back(std::move(level));
        // Done on each new level, as this is where the stack grows. A holder that was set aside is
        // opened again in Leave, when the walk comes back to it.
        KeepOpenLevelsBounded(m_levels, m_keptOpen, [](CopyLevel& far) {
            far.source.SetAside();
            far.target.SetAside();
        });
        return {};
    }

    // Both descriptors stay in locals until every step has worked, so each early return closes
    // them and the caller has only the paths to put back.
    Failure Open(CopyLevel& level, int sourceHolder, int targetHolder) {
        UniqueFd sourceFolder;
        if (auto error = OpenSourceFolder({sourceHolder, level.sourceName, {}}, sourceFolder,
                                          level.putTimeBack)) {
            return Here(error);
        }
        if (::fstat(sourceFolder.get(), &level.opened) != 0) {
            return Here(LastError());
        }
        // The name was looked up first and opened afterwards, and another folder may have taken it
        // in between. Checking before MkdirAt means that nothing is made for the wrong folder.
        if (!SameFile(level.opened, level.status)) {
            return Here(TransferError::SourceChanged);
        }
        // An existing name makes this fail, so the tree is not merged into a folder that is
        // already there.
        if (sys::MkdirAt(targetHolder, level.targetName.c_str(), kTemporaryFolderMode) != 0) {
            return Here(LastError());
        }
        UniqueFd targetFolder;
        if (auto error = EnterLevel(targetHolder, level.targetName, false, targetFolder)) {
            return Here(error);
        }
        if (auto error = ListFolder(sourceFolder.get(), level.names)) {
            return Here(error);
        }
        level.source = LevelFolder(std::move(sourceFolder));
        level.target = LevelFolder(std::move(targetFolder));
        return {};
    }

    // Copies the next item of the deepest level; a folder becomes the
    // deepest level in its turn.
    Failure CopyNext() {
        // Looked at once per item. The stop cause makes SettleChild hand it up unasked, which ends
        // Run.
        if (m_session.CancelPending()) {
            return Here(kStoppedCause);
        }
        CopyLevel& level = m_levels.back();
        const std::string name = level.names[level.next++];
        const int sourceFolder = level.source.get();
        const int targetFolder = level.target.get();
        struct stat status {};
        // Looked up afresh, not taken from the listing, and without following links: a link to a
        // folder counts as an item of its own and is not walked into.
        if (::fstatat(sourceFolder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                return {};  // gone since the listing: nothing to carry
            }
            return FailAt(LastError(), ChildPath(m_sourcePath, name),
                          ChildPath(m_targetPath, name));
        }
        if (S_ISDIR(status.st_mode)) {
            return Enter(sourceFolder, name, status, targetFolder, name);
        }
        const ItemAt childSource{sourceFolder, name, ChildPath(m_sourcePath, name)};
        const ItemAt childTarget{targetFolder, name, ChildPath(m_targetPath, name)};
        if (auto error = CopyNonFolder(childSource, status, childTarget, false, m_session)) {
            return FailAt(error, childSource.path, childTarget.path);
        }
        // Recorded only after the copy succeeded, so the removal of the source is not led to a
        // file that was skipped. The state is the one read before copying, so a change made during
        // the copy still shows up as a difference.
        m_copied.below.push_back({name, false, SourceStateOf(status), m_levels.size()});
        return {};
    }

    // Gives the deepest folder's copy its attributes and leaves it for the
    // level holding it. A folder that fails is left out of the record.
    Failure Leave() {
        CopyLevel& level = m_levels.back();
        // The top level's holder is the folder the caller passed in; deeper levels find theirs one
        // place up the stack.
        int sourceHolder = m_top.source;
        if (m_levels.size() > 1) {
            CopyLevel& holder = m_levels[m_levels.size() - 2];
            // Opened again before this level's mode may shut the way up.
            std::error_code lost =
                holder.source.Restore(level.source.get(), kFolderOpenFlags | O_NOATIME);
            if (!lost) {
                lost = holder.target.Restore(level.target.get(), kFolderOpenFlags);
            }
            if (lost) {
                // The holding folder was moved or replaced meanwhile: the
                // copy cannot go on.
                m_sourcePath.resize(level.holderSourceLength);
                m_targetPath.resize(level.holderTargetLength);
                Failure failure = Here(lost);
                // The empty stack is what tells Run to end at once.
                m_levels.clear();
                return failure;
            }
            sourceHolder = holder.source.get();
        }
        Failure failure = Finish(level, sourceHolder);
        // Copied out because pop_back destroys the level that the reference points to.
        const std::size_t recordedAt = level.recordedAt;
        m_sourcePath.resize(level.holderSourceLength);
        m_targetPath.resize(level.holderTargetLength);
        m_levels.pop_back();
        if (failure && !m_levels.empty()) {
            // Drops the folder's entry and everything recorded after it. With 5 entries before the
            // folder and 3 items below it, the record holds 9, and going back to 5 removes all
            // four.
            m_copied.below.resize(recordedAt);
        }
        return failure;
    }

    // Ends at the first step that fails, so progress is counted only for a folder that got through
    // all of them. The source holder must be open, because the access time is put back by name
    // inside it.
    Failure Finish(const CopyLevel& level, int sourceHolder) {
        // Attributes while the folder is still ours to write (a read-only
        // mode would refuse them); a folder has no capabilities for chown
        // to clear.
        if (auto error = CopyExtendedAttributes(level.source.get(), level.target.get())) {
            return Here(error);
        }
        if (auto error = ApplyOwnerMode(level.target.get(), level.opened)) {
            return Here(error);
        }
        // The folder's own times last: adding its entries moved them.
        if (auto error = ApplyTimes(level.target.get(), level.opened)) {
            return Here(error);
        }
        // The status was read before the folder was opened and listed, so it still has the access
        // time to go back to.
        if (level.putTimeBack) {
            if (auto error = PutAccessTimeBack(sourceHolder, level.sourceName, level.status)) {
                return Here(error);
            }
        }
        m_session.AddProgress(1, 0, m_sourcePath);
        return {};
    }

    // Descriptors of the folders that hold the top source and target. They are borrowed from the
    // caller, who must keep them open during Run.
    struct TopHolders {
        int source = -1;
        int target = -1;
    };

    TransferSession& m_session;
    CopiedItem& m_copied;
    const TreeCopyOptions& m_options;
    bool& m_incomplete;
    TopHolders m_top;
    // Both paths follow the deepest level, growing in Enter and shrinking in Leave. The folder
    // calls here go by descriptor and name instead.
    std::string m_sourcePath;
    std::string m_targetPath;
    std::deque<CopyLevel> m_levels;
    const std::size_t m_keptOpen = LevelsKeptOpen();
};

// One folder of a tree being removed.
struct RemovalLevel {
    LevelFolder folder;
    std::string name;
    std::vector<std::string> names;
    std::size_t next = 0;
};

}  // namespace

std::error_code OpenSourceFolder(const ItemAt& source, UniqueFd& folder, bool& putTimeBack) {
    constexpr int kFlags = kFolderOpenFlags | O_NOFOLLOW;
    // O_NOATIME is refused with EPERM to a process that neither owns the folder nor has the
    // privilege. Only that error leads to the second try without it, which may move the access
    // time.
    folder.Reset(sys::OpenAt(source.folder, source.name.c_str(), kFlags | O_NOATIME));
    putTimeBack = false;
    if (!folder.valid() && errno == EPERM) {
        putTimeBack = true;
        folder.Reset(sys::OpenAt(source.folder, source.name.c_str(), kFlags));
    }
    if (!folder.valid()) {
        // These two errors mean that the name now holds a link or something else that is not a
        // folder, so the source is no longer what was looked up.
        return errno == ELOOP || errno == ENOTDIR ? TransferError::SourceChanged : LastError();
    }
    return {};
}

std::error_code ListFolder(int folder, std::vector<std::string>& names) {
    // The stream takes over the descriptor it is given and closedir closes it, so it gets a
    // duplicate and the caller's stays open. The two share one read position, hence the rewind
    // before reading.
    const int listed = ::dup(folder);
    if (listed < 0) {
        return LastError();
    }
    DIR* stream = ::fdopendir(listed);
    if (stream == nullptr) {
        const auto error = LastError();
        ::close(listed);
        return error;
    }
    ::rewinddir(stream);
    names.clear();
    errno = 0;
    // A null entry means either the end or an error, and only errno tells them apart. It is
    // cleared before each call because the loop body may set it.
    while (const dirent* entry = ::readdir(stream)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
        errno = 0;
    }
    // Taken before closedir, which may set errno itself. Names read before an error are still
    // sorted and handed back.
    const std::error_code error = errno != 0 ? LastError() : std::error_code{};
    ::closedir(stream);
    // Plain byte order: B comes before a, and a10 before a2.
    std::sort(names.begin(), names.end());
    return error;
}

Failure CopyTree(const ItemAt& source, const struct stat& status, const ItemAt& target,
                 TransferSession& session, CopiedItem& copied, const TreeCopyOptions& options,
                 bool& incomplete) {
    return TreeCopy(session, copied, options, incomplete).Run(source, status, target);
}

// Goes on after an error so that as much as possible is removed, and returns the first error met.
// A name that is already gone counts as success, and a non-folder is simply unlinked.
std::error_code RemoveTree(int folder, const std::string& name) {
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? std::error_code{} : LastError();
    }
    if (!S_ISDIR(status.st_mode)) {
        return sys::UnlinkAt(folder, name.c_str(), 0) == 0 ? std::error_code{} : LastError();
    }
    std::error_code first;
    const auto note = [&first](std::error_code error) {
        if (error && !first) {
            first = error;
        }
    };
    std::deque<RemovalLevel> levels;
    const std::size_t keptOpen = LevelsKeptOpen();
    const auto enter = [&](int holder, const std::string& folderName, mode_t mode) {
        UniqueFd inner;
        if (auto error = EnterLevel(holder, folderName, false, inner)) {
            note(error);
            return;
        }
        // A copied read-only folder must be opened up before its entries can go.
        if ((mode & S_IRWXU) != S_IRWXU) {
            // Removing entries needs write and search permission on the folder: 0555 becomes 0755.
            // The mask keeps the file type bits of st_mode out of the call.
            sys::Fchmod(inner.get(), (mode & 07777) | S_IRWXU);
        }
        RemovalLevel level;
        level.name = folderName;
        // A listing cut short is noted, but the level is still pushed and the names that were read
        // are removed.
        note(ListFolder(inner.get(), level.names));
        level.folder = LevelFolder(std::move(inner));
        levels.push_back(std::move(level));
        KeepOpenLevelsBounded(levels, keptOpen, [](RemovalLevel& far) { far.folder.SetAside(); });
    };
    enter(folder, name, status.st_mode);
    while (!levels.empty()) {
        RemovalLevel& level = levels.back();
        if (level.next < level.names.size()) {
            const std::string& child = level.names[level.next++];
            struct stat childStatus {};
            if (::fstatat(level.folder.get(), child.c_str(), &childStatus, AT_SYMLINK_NOFOLLOW) !=
                0) {
                if (errno != ENOENT) {
                    note(LastError());
                }
            } else if (S_ISDIR(childStatus.st_mode)) {
                // If the folder cannot be entered, no level is pushed and the loop simply goes on
                // with the next name.
                enter(level.folder.get(), child, childStatus.st_mode);
            } else if (sys::UnlinkAt(level.folder.get(), child.c_str(), 0) != 0) {
                note(LastError());
            }
            continue;
        }
        int holder = folder;
        if (levels.size() > 1) {
            LevelFolder& above = levels[levels.size() - 2].folder;
            // The way up starts from the child's descriptor, so this must come before pop_back
            // destroys the child's level.
            if (auto lost = above.Restore(level.folder.get(), kFolderOpenFlags)) {
                note(lost);  // moved meanwhile: what is left stays
                return first;
            }
            holder = above.get();
        }
        // Copied because the level holding the name is destroyed before the folder is removed.
        const std::string emptied = level.name;
        levels.pop_back();
        if (sys::UnlinkAt(holder, emptied.c_str(), AT_REMOVEDIR) != 0) {
            note(LastError());
        }
    }
    return first;
}

namespace {

// One folder of a copied source tree being removed.
struct SourceLevel {
    LevelFolder folder;
    std::string name;
    // Length of m_path before this folder's name was added. The top folder adds none, so for it
    // this is the whole path.
    std::size_t holderPathLength = 0;
};

// Removes a copied source tree from its record, deepest first, level by
// level with a stack of its own.
class SourceRemoval {
public:
    explicit SourceRemoval(const ItemAt& source) : m_source(source), m_path(source.path) {}

    // Depths alone rebuild the tree. For folder a (1), its file x (2) and file b (1): a is
    // entered, x is removed, then b finds two levels on the stack, so a is left and removed before
    // b goes. The loop at the end removes the folders still on the stack, the top one last.
    Failure Run(const CopiedItem& copied) {
        if (Failure failure = Enter(m_source.folder, m_source.name, copied.identity)) {
            return failure;
        }
        for (const CopiedEntry& entry : copied.below) {
            while (m_levels.size() > entry.depth && !m_lost) {
                Leave();
            }
            if (m_lost) {
                return m_first;
            }
            // If a at depth 1 was not entered, the stack stays at one level and a's items at depth
            // 2 are passed over, until an entry of depth 1 comes.
            if (m_levels.size() < entry.depth) {
                continue;  // in a folder that could not be entered
            }
            if (entry.isFolder) {
                Note(Enter(m_levels.back().folder.get(), entry.name, entry.identity));
            } else {
                Note(RemoveFile(entry));
            }
        }
        while (!m_levels.empty() && !m_lost) {
            Leave();
        }
        return m_first;
    }

private:
    // Keeps the first failure only; the walk goes on and removes what it still can.
    void Note(Failure failure) {
        if (failure && !m_first) {
            m_first = std::move(failure);
        }
    }

    Failure Enter(int holder, const std::string& name, const SourceState& identity) {
        const std::size_t holderPathLength = m_path.size();
        if (!m_levels.empty()) {
            AppendChild(m_path, name);
        }
        UniqueFd inner;
        std::error_code error = EnterLevel(holder, name, false, inner);
        // The record says that a folder was here, so finding something else is reported as a
        // changed source.
        if (error == TransferError::NotAFolderOnPath) {
            error = TransferError::SourceChanged;
        }
        struct stat opened {};
        if (!error && ::fstat(inner.get(), &opened) != 0) {
            error = LastError();
        }
        // Another folder under the same name holds items that were not copied, so it must not be
        // emptied.
        if (!error && FileIdentityOf(opened) != identity.item.file()) {
            error = TransferError::SourceChanged;
        }
        if (error) {
            Failure failure = FailAt(error, m_path, {});
            m_path.resize(holderPathLength);
            return failure;
        }
        m_levels.push_back({LevelFolder(std::move(inner)), name, holderPathLength});
        KeepOpenLevelsBounded(m_levels, m_keptOpen,
                              [](SourceLevel& far) { far.folder.SetAside(); });
        return {};
    }

    Failure RemoveFile(const CopiedEntry& entry) {
        const int folder = m_levels.back().folder.get();
        struct stat now {};
        if (::fstatat(folder, entry.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {  // already gone is fine: it was copied
                return {};
            }
            return FailAt(LastError(), ChildPath(m_path, entry.name), {});
        }
        // A file that differs from its recorded state stays, since the copy may not hold what it
        // contains now.
        if (!Unchanged(entry.identity, now)) {
            return FailAt(TransferError::SourceChanged, ChildPath(m_path, entry.name), {});
        }
        if (sys::UnlinkAt(folder, entry.name.c_str(), 0) != 0) {
            return FailAt(LastError(), ChildPath(m_path, entry.name), {});
        }
        return {};
    }

    // Removes the deepest folder, which should now be empty.
    void Leave() {
        SourceLevel& level = m_levels.back();
        int holder = m_source.folder;
        if (m_levels.size() > 1) {
            LevelFolder& above = m_levels[m_levels.size() - 2].folder;
            if (auto lost = above.Restore(level.folder.get(), kFolderOpenFlags)) {
                // Moved meanwhile: what is left of the source stays.
                Note(FailAt(lost, m_path.substr(0, level.holderPathLength), {}));
                // The level is still on the stack, so without this flag the loops in Run would
                // call Leave on it again and again.
                m_lost = true;
                return;
            }
            holder = above.get();
        }
        const std::string name = level.name;
        const std::size_t holderPathLength = level.holderPathLength;
        m_levels.pop_back();
        if (sys::UnlinkAt(holder, name.c_str(), AT_REMOVEDIR) != 0) {
            // A folder that is not empty holds an item that was kept or that the record does not
            // know. Systems may report this with either error code. The path still names this
            // folder here and is cut back only afterwards.
            Note(FailAt(
                errno == ENOTEMPTY || errno == EEXIST ? TransferError::SourceChanged : LastError(),
                m_path, {}));
        }
        m_path.resize(holderPathLength);
    }

    // Held by reference, so the item and the folder descriptor in it must outlive the removal.
    const ItemAt& m_source;
    std::string m_path;
    std::deque<SourceLevel> m_levels;
    Failure m_first;
    bool m_lost = false;
    const std::size_t m_keptOpen = LevelsKeptOpen();
};

}  // namespace

Failure RemoveCopiedSource(const ItemAt& source, const CopiedItem& copied) {
    return SourceRemoval(source).Run(copied);
}

}  // namespace norvane::transfer
