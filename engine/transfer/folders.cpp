/*
 * Opens the folders leading to a destination by descriptor, creating missing levels one at a time,
 * and climbs by ".." to refuse a destination that lies within the source. Each step starts from
 * the descriptor of the one before, so a folder renamed meanwhile does not send the walk
 * elsewhere. LastError() depends on errno, so it has to directly follow the failed call.
 */
#include "engine/transfer/folders.h"

#include <fcntl.h>

#include "engine/core/file_identity.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"

namespace norvane::transfer {
namespace {

constexpr mode_t kNewFolderMode = 0777;  // narrowed by the umask, as mkdir -p does

}  // namespace

std::error_code OpenGivenFolder(const std::string& path, UniqueFd& folder) {
    folder.Reset(sys::OpenAt(AT_FDCWD, path.c_str(), kFolderOpenFlags));
    return folder.valid() ? std::error_code{} : LastError();
}

// Opening "." gives a new descriptor of the same folder whatever its name is now; an O_PATH one
// cannot itself be read or fsynced.
std::error_code ReopenFolder(int folder, UniqueFd& readable) {
    readable.Reset(sys::OpenAt(folder, ".", kFolderOpenFlags));
    return readable.valid() ? std::error_code{} : LastError();
}

std::error_code EnterLevel(int parent, const std::string& name, bool create, UniqueFd& folder) {
    // The first round may create the folder and the second opens it. EEXIST from the mkdir is let
    // through because whatever took the name must still pass the O_NOFOLLOW open.
    for (int attempt = 0; attempt < 2; ++attempt) {
        folder.Reset(sys::OpenAt(parent, name.c_str(), kFolderOpenFlags | O_NOFOLLOW));
        if (folder.valid()) {
            return {};
        }
        if (errno == ELOOP || errno == ENOTDIR) {
            return TransferError::NotAFolderOnPath;
        }
        if (errno != ENOENT || !create) {
            return LastError();
        }
        if (sys::MkdirAt(parent, name.c_str(), kNewFolderMode) != 0 && errno != EEXIST) {
            return LastError();
        }
    }
    return std::make_error_code(std::errc::no_such_file_or_directory);
}

std::error_code OpenDestinationFolder(const SplitPath& source, const SplitPath& destination,
                                      UniqueFd& folder) {
    const std::size_t given = SharedFolderLevels(source, destination);
    if (auto error = OpenGivenFolder(JoinLevels(destination, given), folder)) {
        return error;
    }
    // The last level is the item's own name and is not entered: with 4 levels and 1 given, levels
    // 1 and 2 are.
    for (std::size_t level = given; level + 1 < destination.levels.size(); ++level) {
        UniqueFd next;
        if (auto error = EnterLevel(folder.get(), destination.levels[level], true, next)) {
            return error;
        }
        folder = std::move(next);
    }
    return {};
}

std::error_code CheckNotInside(const struct stat& source, const SplitPath& destination) {
    // Start at the deepest folder above the destination that exists.
    UniqueFd folder;
    // Starts at the holding folder, not the destination itself: 3 levels give counts 2, 1, 0.
    for (std::size_t count = destination.levels.size(); count-- > 0;) {
        folder.Reset(sys::OpenAt(AT_FDCWD, JoinLevels(destination, count).c_str(),
                                 O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (folder.valid()) {
            break;
        }
    }
    if (!folder.valid()) {
        return {};
    }
    return CheckNotInsideFolder(source, folder.get());
}

std::error_code CheckNotInsideFolder(const struct stat& source, int destinationFolder) {
    // A descriptor of its own, which the loop can replace while the caller's stays open.
    UniqueFd folder(sys::OpenAt(destinationFolder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat current {};
    if (!folder.valid() || ::fstat(folder.get(), &current) != 0) {
        return LastError();
    }
    for (;;) {
        if (SameFile(current, source)) {
            return TransferError::DestinationInsideSource;
        }
        UniqueFd up(sys::OpenAt(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        if (!up.valid() || ::fstat(up.get(), &above) != 0) {
            return LastError();
        }
        // The ".." of the root is the root itself, so an unchanged identity ends the climb.
        if (SameFile(above, current)) {
            return {};  // the root
        }
        folder = std::move(up);
        current = above;
    }
}

}  // namespace norvane::transfer
