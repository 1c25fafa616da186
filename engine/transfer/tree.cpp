/*
 * Copies a folder tree under a new name, removes a temporary tree, and removes a source tree after
 * a copy. CopyTree and CopyChildren call each other: the first makes one folder and finishes its
 * attributes, the second carries its entries. What arrived is recorded in nested CopiedItem
 * records, and RemoveCopiedSource later deletes by that record instead of by a fresh listing.
 * Steps work on open folder descriptors plus a name, so the path strings serve for reports and
 * progress. An empty Failure means success throughout.
 */
#include "engine/transfer/tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/sys/sys_ops.h"
#include "engine/transfer/fd.h"
#include "engine/transfer/folders.h"
#include "engine/transfer/item.h"
#include "engine/transfer/paths.h"

namespace norvane::transfer {
namespace {

constexpr mode_t kTemporaryFolderMode = 0700;

Failure FailAt(std::error_code cause, const std::string& item, const std::string& destination) {
    return {cause, item, destination};
}

// With `options.askPerItem`, an item that fails is reported at once: Skip
// goes on with the next item (and marks the copy incomplete), Stop ends it.
// Otherwise the first failure ends the copy and the caller reports it.
Failure SettleChild(Failure failure, const TreeCopyOptions& options, TransferSession& session,
                    bool& incomplete) {
    // A stop passes straight through, so a Stop chosen deep in the tree is not asked about again
    // at each folder on the way up.
    if (!options.askPerItem || failure.cause == kStoppedCause) {
        return failure;
    }
    if (ReportFailure(session, failure.item, failure.destination, failure.cause) ==
        TransferOutcome::Cancelled) {
        return FailAt(kStoppedCause, failure.item, failure.destination);
    }
    // The empty Failure tells the caller to go on, so this flag is the only trace that something
    // was left out.
    incomplete = true;
    return {};
}

Failure CopyChildren(int sourceFolder, const ItemAt& source, int targetFolder, const ItemAt& target,
                     TransferSession& session, CopiedItem& copied, const TreeCopyOptions& options,
                     bool& incomplete) {
    std::vector<std::string> names;
    if (auto error = ListFolder(sourceFolder, names)) {
        return FailAt(error, source.path, target.path);
    }
    for (const std::string& name : names) {
        if (session.CancelPending()) {
            return FailAt(kStoppedCause, source.path, target.path);
        }
        const ItemAt childSource{sourceFolder, name, ChildPath(source.path, name)};
        const ItemAt childTarget{targetFolder, name, ChildPath(target.path, name)};
        struct stat status {};
        if (::fstatat(sourceFolder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                continue;  // gone since the listing: nothing to carry
            }
            if (auto failure = SettleChild(FailAt(LastError(), childSource.path, childTarget.path),
                                           options, session, incomplete)) {
                return failure;
            }
            continue;
        }
        // The identity comes from the look before the copy. If the file changes while it is being
        // read, it no longer matches this record and RemoveCopiedSource keeps it.
        CopiedItem child{name, S_ISDIR(status.st_mode), IdentityOf(status), {}};
        Failure failure;
        if (child.isFolder) {
            // The recursion fills `child.children`. Errors it has already settled inside come back
            // as success; what fails here is the folder itself, such as its mkdir or its
            // attributes.
            failure = CopyTree(childSource, status, childTarget, session, child, options, incomplete);
        } else if (auto error = CopyNonFolder(childSource, status, childTarget, false, session)) {
            failure = FailAt(error, childSource.path, childTarget.path);
        }
        if (failure) {
            if (auto settled = SettleChild(std::move(failure), options, session, incomplete)) {
                return settled;
            }
            continue;
        }
        // Only an item that arrived is recorded. With a/b/c where c was skipped, b is still
        // recorded but without c, so removing the source from this record would leave c and the
        // folders above it.
        copied.children.push_back(std::move(child));
    }
    return {};
}

}  // namespace

std::error_code OpenSourceFolder(const ItemAt& source, UniqueFd& folder, bool& putTimeBack) {
    constexpr int kFlags = kFolderOpenFlags | O_NOFOLLOW;
    // O_NOATIME is allowed only to the file's owner or a privileged process; others get EPERM. The
    // second try then does without it, and listing may move the access time.
    folder.Reset(sys::OpenAt(source.folder, source.name.c_str(), kFlags | O_NOATIME));
    putTimeBack = false;
    if (!folder.valid() && errno == EPERM) {
        putTimeBack = true;
        folder.Reset(sys::OpenAt(source.folder, source.name.c_str(), kFlags));
    }
    if (!folder.valid()) {
        // These two errors mean the name now stands for a link or for something other than a
        // folder, so it is not what the caller looked at.
        return errno == ELOOP || errno == ENOTDIR ? TransferError::SourceChanged : LastError();
    }
    return {};
}

std::error_code ListFolder(int folder, std::vector<std::string>& names) {
    // closedir closes the descriptor its stream was given, so the stream gets a duplicate and the
    // caller's stays open. Both share one read position, which is why the stream is rewound before
    // reading.
    const int listed = ::dup(folder);
    if (listed < 0) {
        return LastError();
    }
    DIR* stream = ::fdopendir(listed);
    if (stream == nullptr) {
        // Taken before close, which may overwrite errno.
        const auto error = LastError();
        ::close(listed);
        return error;
    }
    ::rewinddir(stream);
    names.clear();
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared again after each entry because storing the name may set it.
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
        errno = 0;
    }
    const std::error_code error = errno != 0 ? LastError() : std::error_code{};
    ::closedir(stream);
    std::sort(names.begin(), names.end());
    return error;
}

Failure CopyTree(const ItemAt& source, const struct stat& status, const ItemAt& target,
                 TransferSession& session, CopiedItem& copied, const TreeCopyOptions& options,
                 bool& incomplete) {
    UniqueFd sourceFolder;
    bool putTimeBack = false;
    if (auto error = OpenSourceFolder(source, sourceFolder, putTimeBack)) {
        return FailAt(error, source.path, target.path);
    }
    struct stat opened {};
    if (::fstat(sourceFolder.get(), &opened) != 0) {
        return FailAt(LastError(), source.path, target.path);
    }
    // The name may have been given to another folder between the caller's lstat and the open. From
    // here on the descriptor decides, and `opened` supplies the mode and times.
    if (!SameInode(opened, status)) {
        return FailAt(TransferError::SourceChanged, source.path, target.path);
    }
    // mkdir fails if the name exists, so a copy never merges into a folder already there. The mode
    // keeps others out until ApplyOwnerMode runs at the end.
    if (sys::MkdirAt(target.folder, target.name.c_str(), kTemporaryFolderMode) != 0) {
        return FailAt(LastError(), source.path, target.path);
    }
    UniqueFd targetFolder;
    if (auto error = EnterLevel(target.folder, target.name, false, targetFolder)) {
        return FailAt(error, source.path, target.path);
    }
    if (auto failure =
            CopyChildren(sourceFolder.get(), source, targetFolder.get(), target, session, copied,
                         options, incomplete)) {
        return failure;
    }
    // Attributes while the folder is still ours to write (a read-only mode
    // would refuse them); a folder has no capabilities for chown to clear.
    if (auto error = CopyExtendedAttributes(sourceFolder.get(), targetFolder.get())) {
        return FailAt(error, source.path, target.path);
    }
    if (auto error = ApplyOwnerMode(targetFolder.get(), opened)) {
        return FailAt(error, source.path, target.path);
    }
    // The folder's own times last: adding its entries moved them.
    if (auto error = ApplyTimes(targetFolder.get(), opened)) {
        return FailAt(error, source.path, target.path);
    }
    // Uses `status`, taken before the folder was opened and listed, so it still holds the old
    // access time.
    if (putTimeBack) {
        if (auto error = PutAccessTimeBack(source.folder, source.name, status)) {
            return FailAt(error, source.path, target.path);
        }
    }
    session.AddProgress(1, 0, source.path);
    return {};
}

std::error_code RemoveTree(int folder, const std::string& name) {
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        // A name that is already gone counts as removed, so calling this again after a partial
        // removal works.
        return errno == ENOENT ? std::error_code{} : LastError();
    }
    if (!S_ISDIR(status.st_mode)) {
        // A link lands here because the look did not follow it: the link goes and its target
        // stays.
        return sys::UnlinkAt(folder, name.c_str(), 0) == 0 ? std::error_code{} : LastError();
    }
    UniqueFd inner;
    if (auto error = EnterLevel(folder, name, false, inner)) {
        return error;
    }
    // A copied read-only folder must be opened up before its entries can go.
    if ((status.st_mode & S_IRWXU) != S_IRWXU) {
        // Adds the owner's bits and keeps the rest: 0555 becomes 0755. Without write permission on
        // the folder, its entries could not be unlinked.
        sys::Fchmod(inner.get(), (status.st_mode & 07777) | S_IRWXU);
    }
    std::vector<std::string> names;
    // An error here does not end the removal. Names read before it are still worked through, and
    // the error is kept as the result.
    std::error_code first = ListFolder(inner.get(), names);
    for (const std::string& child : names) {
        if (auto error = RemoveTree(inner.get(), child); error && !first) {
            first = error;
        }
    }
    inner.Reset();
    // If a child stayed, this fails too, but the child's error is the one returned because it
    // names the real cause.
    if (sys::UnlinkAt(folder, name.c_str(), AT_REMOVEDIR) != 0 && !first) {
        first = LastError();
    }
    return first;
}

Failure RemoveCopiedSource(const ItemAt& source, const CopiedItem& copied) {
    UniqueFd inner;
    if (auto error = EnterLevel(source.folder, source.name, false, inner)) {
        return FailAt(
            error == TransferError::NotAFolderOnPath ? TransferError::SourceChanged : error,
            source.path, {});
    }
    struct stat opened {};
    if (::fstat(inner.get(), &opened) != 0) {
        return FailAt(LastError(), source.path, {});
    }
    // Only device and inode are compared for a folder. Changes to its contents are caught item by
    // item below, and by the final rmdir.
    if (opened.st_dev != copied.identity.device || opened.st_ino != copied.identity.inode) {
        return FailAt(TransferError::SourceChanged, source.path, {});
    }
    Failure first;
    // Goes through the record, not the folder, so an item that was never copied is not touched. A
    // failure does not stop the loop; the first one is returned.
    for (const CopiedItem& child : copied.children) {
        const ItemAt childAt{inner.get(), child.name, ChildPath(source.path, child.name)};
        Failure failure;
        if (child.isFolder) {
            failure = RemoveCopiedSource(childAt, child);
        } else {
            struct stat now {};
            if (::fstatat(inner.get(), child.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT) {  // already gone is fine: it was copied
                    failure = FailAt(LastError(), childAt.path, {});
                }
            } else if (!SameIdentity(child.identity, now)) {
                failure = FailAt(TransferError::SourceChanged, childAt.path, {});
            } else if (sys::UnlinkAt(inner.get(), child.name.c_str(), 0) != 0) {
                failure = FailAt(LastError(), childAt.path, {});
            }
        }
        if (failure && !first) {
            first = failure;
        }
    }
    inner.Reset();
    // rmdir takes only an empty folder. If a and b were copied and c arrived later, a and b go, c
    // stays, and this fails with ENOTEMPTY, reported as SourceChanged. Systems may use EEXIST for
    // the same case.
    if (sys::UnlinkAt(source.folder, source.name.c_str(), AT_REMOVEDIR) != 0 && !first) {
        first = FailAt(
            errno == ENOTEMPTY || errno == EEXIST ? TransferError::SourceChanged : LastError(),
            source.path, {});
    }
    return first;
}

}  // namespace norvane::transfer
