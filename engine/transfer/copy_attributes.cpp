/*
 * Carries extended attributes, owner, permissions and times from a source to its copy. An open
 * file or folder is handled through its descriptor in separate steps, whose order the caller
 * keeps; a link or special file is handled by name in a single call. Owner and permissions are
 * written only where a fresh look at the copy calls for it, while times are written on each call.
 * Where the process lacks the right to set an owner or an attribute, the copy goes on without it.
 */
#include "engine/transfer/copy_attributes.h"

#include <fcntl.h>
#include <sys/xattr.h>

#include <cerrno>
#include <vector>

#include "engine/core/unique_fd.h"
#include "engine/sys/sys_ops.h"

namespace norvane::transfer {
namespace {

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// POSIX lets the two codes have different values, so both are tested.
bool NoAttributesHere(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

// Reads a list or a value whose size is asked first; the size may grow between
// the two calls, so it is asked again when it does not fit.
template <typename Read>
std::error_code ReadSized(Read read, std::vector<char>& buffer) {
    // Four rounds at most, so a value that keeps growing ends in value_too_large instead of an
    // endless loop.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t needed = read(nullptr, 0);
        if (needed < 0) {
            return LastError();
        }
        buffer.resize(static_cast<std::size_t>(needed));
        const ssize_t got = read(buffer.data(), buffer.size());
        if (got >= 0) {
            // The value may also have shrunk: if 40 bytes were announced and 25 read, the buffer
            // must end at 25, or stale bytes would count as content.
            buffer.resize(static_cast<std::size_t>(got));
            return {};
        }
        // ERANGE means the buffer was too small by the second call; only that is worth another
        // round.
        if (errno != ERANGE) {
            return LastError();
        }
    }
    return std::make_error_code(std::errc::value_too_large);
}

// Ownership is kept where the process may set it; elsewhere the copy belongs
// to the process, as with cp -p run by a user.
std::error_code ApplyOwner(const struct stat& source, const struct stat& copy, int result,
                           int error) {
    if (source.st_uid == copy.st_uid && source.st_gid == copy.st_gid) {
        return {};
    }
    // `error` has a meaning only when `result` is not 0. Failures other than EPERM, such as a
    // read-only file system, are returned.
    if (result == 0 || error == EPERM) {
        return {};
    }
    return {error, std::generic_category()};
}

// Fills the caller's array in the order the time calls expect, access before modification, and
// returns it so that the call can stand inside an argument list.
struct timespec* TimesOf(const struct stat& source, struct timespec (&times)[2]) {
    times[0] = source.st_atim;
    times[1] = source.st_mtim;
    return times;
}

}  // namespace

std::error_code CopyExtendedAttributes(int from, int to) {
    std::vector<char> names;
    if (auto error = ReadSized(
            [from](char* data, std::size_t size) { return ::flistxattr(from, data, size); },
            names)) {
        return NoAttributesHere(error.value()) ? std::error_code{} : error;
    }
    std::vector<char> value;
    // The list holds names that each end in a zero byte. For "user.a" and "user.bc" it is 15 bytes
    // long and `at` goes 0, 7, 15. It moves on before the value is read, so a `continue` below
    // cannot meet the same name again.
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        at += std::char_traits<char>::length(name) + 1;
        if (auto error = ReadSized(
                [from, name](char* data, std::size_t size) {
                    return ::fgetxattr(from, name, data, size);
                },
                value)) {
            if (error.value() == ENODATA) {
                continue;  // removed meanwhile
            }
            return error;
        }
        if (sys::Fsetxattr(to, name, value.data(), value.size(), 0) != 0) {
            if (NoAttributesHere(errno)) {
                return {};  // the destination's file system keeps none
            }
            if (errno == EPERM) {
                continue;  // a name space (trusted., security.) this process may not write
            }
            return LastError();
        }
    }
    return {};
}

std::error_code ApplyOwnerMode(int fd, const struct stat& source) {
    struct stat copy {};
    if (::fstat(fd, &copy) != 0) {
        return LastError();
    }
    if (source.st_uid != copy.st_uid || source.st_gid != copy.st_gid) {
        const int result = sys::Fchown(fd, source.st_uid, source.st_gid);
        // errno is read directly after the chown, before another call can change it; after a
        // success ApplyOwner ignores it.
        if (auto error = ApplyOwner(source, copy, result, errno)) {
            return error;
        }
    }
    // After the owner: chown clears set-user-ID and set-group-ID bits.
    if ((copy.st_mode & 07777) != (source.st_mode & 07777) || source.st_uid != copy.st_uid ||
        source.st_gid != copy.st_gid) {
        // Reached also when only the owner differed. If both modes were 04755, the chown may have
        // left 0755, and `copy` still shows the mode from before it.
        if (sys::Fchmod(fd, source.st_mode & 07777) != 0) {
            return LastError();
        }
    }
    return {};
}

std::error_code ApplyTimes(int fd, const struct stat& source) {
    struct timespec times[2];
    if (sys::Futimens(fd, TimesOf(source, times)) != 0) {
        return LastError();
    }
    return {};
}

std::error_code ApplyMetadataAt(int folder, const std::string& name, const struct stat& source) {
    struct stat copy {};
    if (::fstatat(folder, name.c_str(), &copy, AT_SYMLINK_NOFOLLOW) != 0) {
        return LastError();
    }
    if (source.st_uid != copy.st_uid || source.st_gid != copy.st_gid) {
        // The flag makes the change apply to a link itself, not to what it leads to.
        const int result =
            sys::FchownAt(folder, name.c_str(), source.st_uid, source.st_gid, AT_SYMLINK_NOFOLLOW);
        if (auto error = ApplyOwner(source, copy, result, errno)) {
            return error;
        }
    }
    // A link is left out because a chmod by name without a no-follow flag would change the item it
    // leads to.
    if (!S_ISLNK(source.st_mode) && (copy.st_mode & 07777) != (source.st_mode & 07777)) {
        if (sys::FchmodAt(folder, name.c_str(), source.st_mode & 07777) != 0) {
            return LastError();
        }
    }
    struct timespec times[2];
    if (sys::UtimensAt(folder, name.c_str(), TimesOf(source, times), AT_SYMLINK_NOFOLLOW) != 0) {
        return LastError();
    }
    return {};
}

// `before` must have been taken ahead of the read, since its access time is the one restored.
std::error_code PutAccessTimeBack(int folder, const std::string& name, const struct stat& before) {
    struct stat after {};
    if (::fstatat(folder, name.c_str(), &after, AT_SYMLINK_NOFOLLOW) != 0) {
        return LastError();
    }
    // Many mounts do not move the access time on each read. Returning here also spares the item a
    // new change time, which setting times would cause.
    if (SameTime(after.st_atim, before.st_atim)) {
        return {};
    }
    // UTIME_OMIT leaves the modification time alone, so a write to the item made meanwhile stays
    // visible in it.
    const struct timespec times[2] = {before.st_atim, {0, UTIME_OMIT}};
    if (sys::UtimensAt(folder, name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0 && errno != EPERM) {
        return LastError();  // EPERM: another's item, whose times only its owner may set
    }
    return {};
}

}  // namespace norvane::transfer
