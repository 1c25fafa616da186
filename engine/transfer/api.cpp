/*
 * Turns a copy or move request into one call of transfer::TransferItem, with both parent folders
 * held open and each item named by its last level inside them. Requests made with path text go
 * through Carry, which splits, checks and opens the paths; those made with descriptors go through
 * TransferAt, which reopens the folders. Both look for a pending cancel first, check a source
 * folder against the destination, and turn errors met before TransferItem into a result through
 * Refused.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "engine/core/unique_fd.h"
#include "engine/transfer/folders.h"
#include "engine/transfer/item.h"
#include "engine/transfer/paths.h"
#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

using transfer::Mode;
using transfer::SplitPath;

// A source written with a trailing '/' names the folder a final link leads to.
std::error_code ResolveTrailingLink(const std::string& source, SplitPath& split) {
    // Without the slash a final link is itself the item, so the split stays as it is.
    if (!split.trailingSlash) {
        return {};
    }
    struct stat status {};
    // lstat gets the path without its slash: with one, the system would follow the link and
    // S_ISLNK could not hold.
    const std::string bare = transfer::JoinLevels(split, split.levels.size());
    // A failed lstat is not reported here; Carry looks the item up again and returns that error.
    if (::lstat(bare.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return {};
    }
    // With a null buffer realpath allocates its answer with malloc, hence the free. For "/a/link/"
    // where link leads to /b/dir, the split below is that of "/b/dir".
    std::unique_ptr<char, decltype(&::free)> real(::realpath(source.c_str(), nullptr), &::free);
    if (!real) {
        return LastError();
    }
    split = transfer::Split(real.get());
    return {};
}

// A transfer refused before its item was touched, for `cause`.
TransferResult Refused(TransferSession& session, const std::string& source,
                       const std::string& destination, std::error_code cause) {
    const std::uint64_t errorsBefore = session.errorsReported();
    TransferResult result;
    result.arrivedAt = destination;
    result.outcome = transfer::ReportFailure(session, source, destination, cause);
    // The cause goes into the result only if ReportFailure raised the session's error count;
    // otherwise the outcome alone tells what became of the item.
    if (session.errorsReported() != errorsBefore) {
        result.error = cause;
    }
    return result;
}

TransferResult Cancelled(const std::string& destination) {
    TransferResult result;
    result.outcome = TransferOutcome::Cancelled;
    result.arrivedAt = destination;
    return result;
}

TransferResult Carry(Mode mode, const std::string& source, const std::string& destination,
                     TransferSession& session) {
    if (session.CancelPending()) {
        return Cancelled(destination);
    }
    SplitPath from = transfer::Split(source);
    // Kept because ResolveTrailingLink may replace `from`, while OpenDestinationFolder needs the
    // levels as the caller wrote them.
    const SplitPath given = from;
    const SplitPath to = transfer::Split(destination);
    // ".." names the folder above, not an item of its own.
    if (from.levels.empty() || to.levels.empty() || from.levels.back() == ".." ||
        to.levels.back() == "..") {
        // Past this point both paths have at least one level, which back() and size() - 1 below
        // depend on.
        return Refused(session, source, destination,
                       std::make_error_code(std::errc::invalid_argument));
    }
    if (auto error = ResolveTrailingLink(source, from)) {
        return Refused(session, source, destination, error);
    }
    // Compared after the link was resolved: if "/a/link/" leads to "/b/dir", a destination of
    // "/b/dir" ends here as Skipped, with neither folder opened.
    if (transfer::SamePathText(from, to)) {
        TransferResult same;
        same.outcome = TransferOutcome::Skipped;
        same.finalName = to.levels.back();
        same.arrivedAt = destination;
        return same;
    }
    UniqueFd sourceFolder;
    struct stat status {};
    std::error_code error =
        transfer::OpenGivenFolder(transfer::JoinLevels(from, from.levels.size() - 1), sourceFolder);
    // No link is followed, so a link is transferred as a link. `status` is filled only when this
    // succeeds, which is why the later steps test `error` first.
    if (!error && ::fstatat(sourceFolder.get(), from.levels.back().c_str(), &status,
                            AT_SYMLINK_NOFOLLOW) != 0) {
        error = LastError();
    }
    if (!error && S_ISDIR(status.st_mode)) {
        error = transfer::CheckNotInside(status, to);
    }
    UniqueFd targetFolder;
    if (!error) {
        // The folders shared with the source as given (not as a final link
        // resolved it) are used as given: "/home" may itself be a link.
        error = transfer::OpenDestinationFolder(given, to, targetFolder);
    }
    if (error) {
        return Refused(session, source, destination, error);
    }
    // The items use descriptors that the two UniqueFd objects own, so those must outlive the
    // TransferItem call. The paths stay as the caller gave them, even where a link was resolved.
    const ItemAt sourceItem{sourceFolder.get(), from.levels.back(), source};
    const ItemAt targetItem{targetFolder.get(), to.levels.back(), destination};
    return transfer::TransferItem(mode, sourceItem, status, targetItem, session);
}

}  // namespace

// `status` must describe `source` as the caller found it: it is not read again here, and it
// decides whether the folder check runs.
TransferResult TransferAt(TransferMode mode, const ItemAt& source, const struct stat& status,
                          const ItemAt& destination, TransferSession& session) {
    if (session.CancelPending()) {
        return Cancelled(destination.path);
    }
    UniqueFd sourceFolder;
    UniqueFd targetFolder;
    std::error_code error = transfer::ReopenFolder(source.folder, sourceFolder);
    if (!error) {
        error = transfer::ReopenFolder(destination.folder, targetFolder);
    }
    // Only a folder can contain the destination. There is no path to split here, so the check
    // starts from the open target folder.
    if (!error && S_ISDIR(status.st_mode)) {
        error = transfer::CheckNotInsideFolder(status, targetFolder.get());
    }
    if (error) {
        return Refused(session, source.path, destination.path, error);
    }
    const ItemAt sourceItem{sourceFolder.get(), source.name, source.path};
    const ItemAt targetItem{targetFolder.get(), destination.name, destination.path};
    return transfer::TransferItem(mode, sourceItem, status, targetItem, session);
}

TransferResult ShellMoveAt(const ItemAt& source, const struct stat& status,
                           const ItemAt& destination, TransferSession& session) {
    return TransferAt(TransferMode::Move, source, status, destination, session);
}

TransferResult ShellCopy(const std::string& source, const std::string& destination,
                         TransferSession& session) {
    return Carry(Mode::Copy, source, destination, session);
}

TransferResult ShellMove(const std::string& source, const std::string& destination,
                         TransferSession& session) {
    return Carry(Mode::Move, source, destination, session);
}

}  // namespace norvane
