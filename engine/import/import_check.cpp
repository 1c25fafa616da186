/*
 * Decides whether an import may start, and creates the archive folder once that has been decided.
 * CheckImport settles each source, then the archive, then their nesting, write access and, for a
 * copy, the free room, and returns at the first refusal. The steps share one ImportCheck: later
 * ones read the source paths, archive path and archiveToMake flag stored by earlier ones, so their
 * order matters. MakeArchive takes the same result afterwards and creates the single missing
 * level.
 */
#include "engine/import/import_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "engine/core/sort_settings.h"
#include "engine/core/unique_fd.h"
#include "engine/import/import_size.h"
#include "engine/import/stale_copies.h"
#include "engine/input/input_folder_check.h"
#include "engine/sort/archive_duplicates.h"

namespace norvane {
namespace {

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

// Inode numbers repeat from one file system to the next, so a folder is known only by device and
// inode together.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity& other) const {
        return device == other.device && inode == other.inode;
    }
};

// stat follows links, so a link to a folder gives the identity of the folder itself. A path that
// cannot be examined gives nullopt, which the callers take as "no match".
std::optional<Identity> IdentityOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return Identity{status.st_dev, status.st_ino};
}

// Only what keeps a folder from being read at all refuses a source that is
// copied; the folders a sort must never wreck are refused only for a source
// that loses its files.
bool RefusedForACopy(InputRefusal refusal) {
    // The kinds listed here are the ones a copy may ignore. Anything else leaves the switch, and
    // the last line then refuses it unless it is None: Missing gives true, None gives false.
    switch (refusal) {
        case InputRefusal::Root:
        case InputRefusal::Home:
        case InputRefusal::AboveHome:
        case InputRefusal::SystemFolder:
        case InputRefusal::HomesFolder:
        case InputRefusal::MountsFolder:
        case InputRefusal::UserHome:
            return false;
        default:
            break;
    }
    return refusal != InputRefusal::None;
}

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "/photos/2011" gives "/photos"; "/photos" has its only slash at 0 and gives "/", as "/"
    // itself does. An upward climb therefore ends at "/".
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// The real path of `path` with its links resolved once, or of its parent
// with its own name after it when it does not exist yet.
std::string RealPath(const std::string& path, bool toMake) {
    // realpath needs every level to exist, so for a folder still to be made only the parent is
    // resolved.
    const std::string existing = toMake ? ParentOf(path) : path;
    std::unique_ptr<char, decltype(&::free)> real(::realpath(existing.c_str(), nullptr), &::free);
    if (!real) {
        // When the path cannot be resolved, the caller gets it back as given.
        return path;
    }
    std::string resolved = real.get();
    if (toMake) {
        // The root already ends in a slash: "/" and "photos" must join to "/photos", while "/data"
        // and "photos" need one between them.
        resolved += resolved == "/" ? "" : "/";
        resolved += path.substr(path.rfind('/') + 1);
    }
    return resolved;
}

// Whether the folder `inner` (its real path) is `outer` or lies below it:
// each folder on the way up is compared with `outer` by identity, so two
// paths of one folder (a bind mount, a link) count as the same.
bool IsAtOrBelow(const std::string& inner, const Identity& outer) {
    // Cutting off the last name gives the true parent only while the path holds no links, hence
    // the real path asked of the caller.
    std::string path = inner;
    while (true) {
        // A level without an identity, such as an archive not made yet, does not match, and the
        // climb goes on with its parent.
        if (const std::optional<Identity> here = IdentityOf(path); here && *here == outer) {
            return true;
        }
        if (path == "/") {
            return false;
        }
        path = ParentOf(path);
    }
}

std::string CheckSource(const std::string& given, TransferMode mode, std::string& source) {
    const InputFolderCheck input = CheckInputFolder(given, {.relativeFromWorkingFolder = true});
    // The settled path goes back through `source`, and it is this path, not the given text, that
    // the later steps use.
    source = input.folder;
    // A move needs a folder that passes every rule of the input check; a copy is refused only for
    // the kinds that RefusedForACopy keeps.
    if (mode == TransferMode::Move ? !input.accepted() : RefusedForACopy(input.refusal)) {
        return "The source " + input.reason;
    }
    // Listing the names takes read permission, and reaching the files behind them takes search
    // permission.
    if (::access(source.c_str(), R_OK | X_OK) != 0) {
        return "The source " + Quoted(source) + " cannot be read: " + ErrorText(errno) + ".";
    }
    return {};
}

std::string CheckArchive(const std::string& given, ImportCheck& check) {
    const InputFolderCheck input = CheckInputFolder(given, {.relativeFromWorkingFolder = true});
    check.archive = input.folder;
    // Missing is the one refusal that can still be accepted, and only with an existing parent: one
    // level is made, never a chain of them.
    if (input.refusal == InputRefusal::Missing) {
        const std::string parent = ParentOf(check.archive);
        struct stat status {};
        if (::stat(parent.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            return "The archive " + Quoted(check.archive) +
                   " does not exist, and neither does the folder it would be made in.";
        }
        check.archiveToMake = true;
        return {};
    }
    if (!input.accepted()) {
        return "The archive " + input.reason;
    }
    return {};
}

// Read-only, or not ours to write: refused before anything is made.
std::string CheckWritable(const ImportCheck& check) {
    // An archive still to be made is judged by its parent, the folder in which the new entry will
    // be written.
    const std::string folder = check.archiveToMake ? ParentOf(check.archive) : check.archive;
    struct statvfs system {};
    // If statvfs itself fails, nothing is refused here and the access test below decides.
    if (::statvfs(folder.c_str(), &system) == 0 && (system.f_flag & ST_RDONLY) != 0) {
        return "The archive " + Quoted(check.archive) + " is on a read-only file system.";
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "The archive " + Quoted(check.archive) +
               (check.archiveToMake ? " cannot be made: " : " cannot be written: ") +
               ErrorText(errno) + ".";
    }
    return {};
}

std::string CheckNesting(const ImportCheck& check) {
    // With source "/photos" and archive "/photos/sorted", the climb from "/photos/sorted" reaches
    // "/photos" and the import is refused. When both are the same folder, the first comparison of
    // the climb already matches.
    const std::string archiveReal = RealPath(check.archive, check.archiveToMake);
    // A folder that does not exist yet can hold no source, so without an identity the second test
    // in the loop is skipped.
    const std::optional<Identity> archive =
        check.archiveToMake ? std::nullopt : IdentityOf(check.archive);
    for (const std::string& source : check.sources) {
        const std::optional<Identity> sourceIdentity = IdentityOf(source);
        if (sourceIdentity && IsAtOrBelow(archiveReal, *sourceIdentity)) {
            return "The archive " + Quoted(check.archive) + " is inside the source " +
                   Quoted(source) +
                   " (or is that folder): the import would take in its own"
                   " group folders.";
        }
        if (archive && IsAtOrBelow(RealPath(source, false), *archive)) {
            return "The source " + Quoted(source) + " is inside the archive " +
                   Quoted(check.archive) + ": its files are in the archive already.";
        }
    }
    return {};
}

std::string CheckRoom(const ImportRequest& request, ImportCheck& check) {
    UniqueFd archiveFd;
    if (!check.archiveToMake) {
        // If the open fails, the descriptor stays invalid: no file is then taken as already
        // present and no stale copies are credited, and the check goes on.
        archiveFd.Reset(::open(check.archive.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    std::optional<ArchiveDuplicates> there;
    if (archiveFd.valid()) {
        there.emplace(archiveFd.get());
    }
    for (const std::string& source : check.sources) {
        check.bytesToCopy += BytesToImport(source, request.grouping, there ? &*there : nullptr);
    }
    const std::string folder = check.archiveToMake ? ParentOf(check.archive) : check.archive;
    struct statvfs system {};
    if (::statvfs(folder.c_str(), &system) != 0) {
        return {};  // the copy says why, if it cannot write there
    }
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // make 4096000 bytes. Both are widened before the multiplication so that it is done in 64
    // bits.
    check.bytesFree =
        static_cast<std::uint64_t>(system.f_bavail) * static_cast<std::uint64_t>(system.f_frsize);
    // A killed import's copies go before this one copies anything.
    if (archiveFd.valid()) {
        check.bytesFree += BytesOfStaleCopies(archiveFd.get());
    }
    // An exact fit is accepted.
    if (check.bytesFree < check.bytesToCopy) {
        return "The archive " + Quoted(check.archive) + " has " + std::to_string(check.bytesFree) +
               " bytes free, but the copy needs " + std::to_string(check.bytesToCopy) + " bytes.";
    }
    return {};
}

}  // namespace

// On a refusal the result holds only what was settled up to then, so callers must look at
// accepted() before they use the other fields.
ImportCheck CheckImport(const ImportRequest& request) {
    ImportCheck check;
    if (request.sources.empty()) {
        check.refusal = "No source was given.";
        return check;
    }
    for (const std::string& given : request.sources) {
        std::string source;
        if (std::string refusal = CheckSource(given, request.mode, source); !refusal.empty()) {
            check.refusal = std::move(refusal);
            return check;
        }
        check.sources.push_back(std::move(source));
    }
    if (std::string refusal = CheckArchive(request.archive, check); !refusal.empty()) {
        check.refusal = std::move(refusal);
        return check;
    }
    if (std::string refusal = CheckNesting(check); !refusal.empty()) {
        check.refusal = std::move(refusal);
        return check;
    }
    if (std::string refusal = CheckWritable(check); !refusal.empty()) {
        check.refusal = std::move(refusal);
        return check;
    }
    // For a move both byte counts stay 0.
    if (request.mode == TransferMode::Copy) {
        check.refusal = CheckRoom(request, check);
    }
    return check;
}

std::error_code MakeArchive(const ImportCheck& check) {
    if (!check.archiveToMake) {
        return {};
    }
    const UniqueFd parent(
        ::open(ParentOf(check.archive).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid()) {
        return {errno, std::generic_category()};
    }
    // The settled path has no trailing slash, so what follows the last slash is the name to
    // create.
    const std::string name = check.archive.substr(check.archive.rfind('/') + 1);
    // The process umask takes its bits away from 0777. A folder that has appeared under this name
    // since the check is reported as an error (EEXIST), not adopted.
    if (::mkdirat(parent.get(), name.c_str(), 0777) != 0) {
        return {errno, std::generic_category()};
    }
    return {};
}

}  // namespace norvane
