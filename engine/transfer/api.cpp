/*
 * Turns a request to copy or move one item into two open parent folders with an item name in each,
 * and passes them to TransferItem. ShellCopy and ShellMove start from path texts and go through
 * Run and Carry; ShellMoveAt starts from folders the caller already holds open. Both ways note the
 * destination in the session first and the outcome last, and return true for Done alone. The steps
 * in between share one error code, so the first failure is the one reported.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "engine/transfer/transfer.h"
#include "engine/transfer/fd.h"
#include "engine/transfer/folders.h"
#include "engine/transfer/item.h"
#include "engine/transfer/paths.h"

namespace norvane {
namespace {

using transfer::Mode;
using transfer::SplitPath;

// A source written with a trailing '/' names the folder a final link leads to.
std::error_code ResolveTrailingLink(const std::string& source, SplitPath& split) {
    if (!split.trailingSlash) {
        return {};
    }
    struct stat status {};
    // With a trailing '/' lstat would follow the link, so the path is rebuilt from its levels. A
    // failed lstat is left for Carry to meet when it opens the folder and looks the item up.
    const std::string bare = transfer::JoinLevels(split, split.levels.size());
    if (::lstat(bare.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return {};
    }
    std::unique_ptr<char, decltype(&::free)> real(::realpath(source.c_str(), nullptr), &::free);
    if (!real) {
        return transfer::LastError();
    }
    // For "/a/link/" with the link leading to "/b/c", `split` becomes "/b/c": the folder c is
    // carried and the link stays where it is.
    split = transfer::Split(real.get());
    return {};
}

TransferOutcome Carry(Mode mode, const std::string& source, const std::string& destination,
                      TransferSession& session) {
    if (session.CancelPending()) {
        return TransferOutcome::Cancelled;
    }
    SplitPath from = transfer::Split(source);
    const SplitPath given = from;
    const SplitPath to = transfer::Split(destination);
    // ".." names the folder above, not an item of its own.
    if (from.levels.empty() || to.levels.empty() || from.levels.back() == ".." ||
        to.levels.back() == "..") {
        return transfer::ReportFailure(session, source, destination,
                                       std::make_error_code(std::errc::invalid_argument));
    }
    if (auto error = ResolveTrailingLink(source, from)) {
        return transfer::ReportFailure(session, source, destination, error);
    }
    // Compared after the link was resolved, and as text, before anything is opened. Skipped makes
    // ShellCopy and ShellMove return false without a report.
    if (transfer::SamePathText(from, to)) {
        return TransferOutcome::Skipped;
    }
    transfer::UniqueFd sourceFolder;
    struct stat status {};
    std::error_code error =
        transfer::OpenGivenFolder(transfer::JoinLevels(from, from.levels.size() - 1), sourceFolder);
    // A final link is described itself, not what it leads to, so it is carried as a link.
    if (!error && ::fstatat(sourceFolder.get(), from.levels.back().c_str(), &status,
                            AT_SYMLINK_NOFOLLOW) != 0) {
        error = transfer::LastError();
    }
    // Only a folder can contain its own destination, as when "/a" goes to "/a/b/a". The check
    // stands before the destination folder is opened, so a refusal comes before any work there.
    if (!error && S_ISDIR(status.st_mode)) {
        error = transfer::CheckNotInside(status, to);
    }
    transfer::UniqueFd targetFolder;
    if (!error) {
        // The folders shared with the source as given (not as a final link
        // resolved it) are used as given: "/home" may itself be a link.
        error = transfer::OpenDestinationFolder(given, to, targetFolder);
    }
    if (error) {
        return transfer::ReportFailure(session, source, destination, error);
    }
    // The items hold plain descriptor numbers; the two UniqueFd above must live until TransferItem
    // returns.
    const ItemAt sourceItem{sourceFolder.get(), from.levels.back(), source};
    const ItemAt targetItem{targetFolder.get(), to.levels.back(), destination};
    session.setLastFinalName(targetItem.name);
    return transfer::TransferItem(mode, sourceItem, status, targetItem, session);
}

TransferOutcome CarryBetweenFolders(const ItemAt& source, const struct stat& status,
                                   const ItemAt& destination, TransferSession& session) {
    if (session.CancelPending()) {
        return TransferOutcome::Cancelled;
    }
    transfer::UniqueFd sourceFolder;
    transfer::UniqueFd targetFolder;
    // The move works on descriptors of its own, closed on return, not on the caller's.
    std::error_code error = transfer::ReopenFolder(source.folder, sourceFolder);
    if (!error) {
        error = transfer::ReopenFolder(destination.folder, targetFolder);
    }
    // The caller's `status` is used as it is, with no new look at the source.
    if (!error && S_ISDIR(status.st_mode)) {
        error = transfer::CheckNotInsideFolder(status, targetFolder.get());
    }
    if (error) {
        return transfer::ReportFailure(session, source.path, destination.path, error);
    }
    const ItemAt sourceItem{sourceFolder.get(), source.name, source.path};
    const ItemAt targetItem{targetFolder.get(), destination.name, destination.path};
    session.setLastFinalName(targetItem.name);
    return transfer::TransferItem(Mode::Move, sourceItem, status, targetItem, session);
}

bool Run(Mode mode, const std::string& source, const std::string& destination,
         TransferSession& session) {
    session.setArrivedAt(destination);
    const TransferOutcome outcome = Carry(mode, source, destination, session);
    session.setLastOutcome(outcome);
    return outcome == TransferOutcome::Done;
}

}  // namespace

// `source.folder` and `destination.folder` must be open, and `status` must describe `source.name`
// in its folder, since it decides whether the item is treated as a folder.
bool ShellMoveAt(const ItemAt& source, const struct stat& status, const ItemAt& destination,
                 TransferSession& session) {
    session.setArrivedAt(destination.path);
    const TransferOutcome outcome = CarryBetweenFolders(source, status, destination, session);
    session.setLastOutcome(outcome);
    return outcome == TransferOutcome::Done;
}

bool ShellCopy(const std::string& source, const std::string& destination,
               TransferSession& session) {
    return Run(Mode::Copy, source, destination, session);
}

bool ShellMove(const std::string& source, const std::string& destination,
               TransferSession& session) {
    return Run(Mode::Move, source, destination, session);
}

}  // namespace norvane
