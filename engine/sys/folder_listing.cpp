/*
 * Reads a whole folder with getdents64 into one buffer of name bytes plus a vector of offsets,
 * sorts that vector, and later fetches an entry's details with statx relative to the open folder.
 * Open and OpenSubfolder both build a listing and run ReadAll on it before handing it out.
 * ReadEntry needs the descriptor, so a listing closed by SetAside must pass through Reopen first,
 * while names and kinds stay readable without it.
 */
#include "engine/sys/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "engine/core/unique_fd.h"
#include "engine/sys/deep_levels.h"
#include "engine/sys/sys_ops.h"

namespace norvane {
namespace {

// A symbolic link falls to Other even when it points to a folder. Unknown leaves the question to
// ReadEntry, whose isFolder comes from the mode.
ListedKind KindFromDirentType(unsigned char type) {
    switch (type) {
        case DT_DIR:
            return ListedKind::Folder;
        case DT_UNKNOWN:
            return ListedKind::Unknown;
        default:
            return ListedKind::Other;
    }
}

TimeStamp FromStatx(const struct statx_timestamp& stamp) {
    return {stamp.tv_sec, static_cast<std::int32_t>(stamp.tv_nsec)};
}

// No value is kept apart from a zero stamp, which is a real time, the start of 1970.
std::optional<TimeStamp> StampIf(bool present, const struct statx_timestamp& stamp) {
    if (!present) {
        return std::nullopt;
    }
    return FromStatx(stamp);
}

constexpr int kListingOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Reading a folder moves its access time, which a sort by last access (or
// a preview that promises to change nothing) must not do. Only the owner
// may ask for that; anyone else reads it as before.
int OpenForListing(int dirFd, const char* path, int flags) {
    const int fd = sys::OpenAt(dirFd, path, flags | O_NOATIME);
    // Only EPERM, the refusal of O_NOATIME to someone who is not the owner, earns a second try;
    // other failures return with errno as it was.
    if (fd >= 0 || errno != EPERM) {
        return fd;
    }
    return sys::OpenAt(dirFd, path, flags);
}

}  // namespace

void EnsureTrailingSlash(std::string& path) {
    if (path.empty() || path.back() != '/') {
        path.push_back('/');
    }
}

FolderListing FolderListing::Open(const std::string& folderPath) {
    const int fd = OpenForListing(AT_FDCWD, folderPath.c_str(), kListingOpenFlags);
    FolderListing listing(fd, folderPath, fd < 0 ? LastError() : std::error_code{});
    // After a failed open this returns at once, so the listing keeps the open error and no names.
    listing.ReadAll();
    return listing;
}

FolderListing FolderListing::OpenSubfolder(int parentFd, const std::string& name,
                                           const std::string& folderPath) {
    // O_NOFOLLOW covers the last path component, here `name` itself. `folderPath` is not opened;
    // it only supplies the text for the entries' full paths.
    const int fd = OpenForListing(parentFd, name.c_str(), kListingOpenFlags | O_NOFOLLOW);
    std::error_code error;
    if (fd < 0) {
        // A link where a folder was expected is "not a folder", never followed.
        error = errno == ELOOP ? std::make_error_code(std::errc::not_a_directory) : LastError();
    }
    FolderListing listing(fd, folderPath, error);
    listing.ReadAll();
    return listing;
}

FolderListing::FolderListing(int fd, std::string folderPath, std::error_code error)
    : m_fd(fd), m_folderPath(std::move(folderPath)), m_error(error) {}

// Leaves -1 in `other`, so just one of the two destructors closes the folder. Names are held as
// offsets, not pointers, and so stay right when the bytes land at another address, as a short
// string's do.
FolderListing::FolderListing(FolderListing&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_setAside(other.m_setAside),
      m_identity(other.m_identity),
      m_folderPath(std::move(other.m_folderPath)),
      m_error(other.m_error),
      m_nameBytes(std::move(other.m_nameBytes)),
      m_names(std::move(other.m_names)) {}

FolderListing& FolderListing::operator=(FolderListing&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
        m_setAside = other.m_setAside;
        m_identity = other.m_identity;
        m_folderPath = std::move(other.m_folderPath);
        m_error = other.m_error;
        m_nameBytes = std::move(other.m_nameBytes);
        m_names = std::move(other.m_names);
    }
    return *this;
}

FolderListing::~FolderListing() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void FolderListing::SetAside() {
    struct stat status {};
    if (m_fd < 0 || ::fstat(m_fd, &status) != 0) {
        return;  // kept open: a folder that cannot be checked is not closed
    }
    // Must be taken while the descriptor is still open, since Reopen checks the folder it finds
    // against it. A second call returns above and leaves the saved identity alone.
    m_identity = {static_cast<std::uint64_t>(status.st_dev),
                  static_cast<std::uint64_t>(status.st_ino)};
    ::close(m_fd);
    m_fd = -1;
    m_setAside = true;
}

// For a listing that SetAside has closed: m_fd is overwritten without a close. On failure the
// listing stays set aside, its names still listed.
std::error_code FolderListing::Reopen(int childFd) {
    std::error_code error;
    // O_NOATIME can be asked for without checking the owner, as ReopenHoldingFolder drops it on
    // EPERM.
    const int fd = ReopenHoldingFolder(childFd, kListingOpenFlags | O_NOATIME, m_identity.device,
                                       m_identity.inode, error);
    if (fd < 0) {
        return error;
    }
    m_fd = fd;
    m_setAside = false;
    return {};
}

// The view points into m_nameBytes, so it must not outlive the listing or a move of it. `index` is
// not checked and must be below size().
std::string_view FolderListing::name(std::size_t index) const {
    const ListedName& listed = m_names[index];
    return {m_nameBytes.data() + listed.offset, listed.length};
}

void FolderListing::ReadAll() {
    if (m_fd < 0) {
        return;
    }
    // Aligned because the records are read in place through a dirent64 pointer.
    alignas(struct dirent64) std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t bytes = ::getdents64(m_fd, buffer.data(), buffer.size());
        if (bytes < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Acting on part of a folder would be arbitrary: list nothing.
            m_error = LastError();
            m_names.clear();
            m_nameBytes.clear();
            return;
        }
        if (bytes == 0) {
            break;
        }
        for (ssize_t at = 0; at < bytes;) {
            const auto* record =
                reinterpret_cast<const struct dirent64*>(buffer.data() + at);  // NOLINT
            // Records vary in length, so d_reclen leads to the next one. Stepping on before the
            // "." test matters: its `continue` would otherwise meet the same record forever.
            at += record->d_reclen;
            const std::string_view entryName(record->d_name);
            if (entryName == "." || entryName == "..") {
                continue;
            }
            ListedName listed;
            // Names "b" then "a" give the bytes b, 0, a, 0 with offsets 0 and 2, both of length 1.
            listed.offset = m_nameBytes.size();
            listed.length = static_cast<std::uint16_t>(entryName.size());
            listed.kind = KindFromDirentType(record->d_type);
            m_nameBytes.append(entryName);
            m_nameBytes.push_back('\0');  // so a name can be passed to the system as it is
            m_names.push_back(listed);
        }
    }
    // Only the small records are reordered; the bytes stay put, so offsets remain valid. "B"
    // (0x42) sorts before "a" (0x61), whatever the locale.
    std::sort(m_names.begin(), m_names.end(), [this](const ListedName& a, const ListedName& b) {
        // char_traits<char> compares as unsigned char: plain byte order.
        return std::string_view(m_nameBytes.data() + a.offset, a.length) <
               std::string_view(m_nameBytes.data() + b.offset, b.length);
    });
}

std::error_code FolderListing::ReadEntry(std::size_t index, FolderEntry& entry,
                                         FileIdentity& identity, StampsWanted wanted) const {
    // On failure `entry` and `identity` are left untouched, so a reused entry still holds the
    // previous item's values.
    const ListedName& listed = m_names[index];
    const char* entryName = m_nameBytes.data() + listed.offset;
    struct statx status {};
    const unsigned stamps = (wanted.created ? STATX_BTIME : 0U) |
                            (wanted.lastWritten ? STATX_MTIME : 0U) |
                            (wanted.lastAccessed ? STATX_ATIME : 0U);
    // The last change stands in for a birth time the file system does not record.
    constexpr unsigned kItem =
        STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME;
    if (::statx(m_fd, entryName, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, stamps | kItem, &status) !=
        0) {
        return LastError();
    }
    StatFromStatx(status, entry.status);
    // A file system may fill in more than was asked; a stamp that was not
    // wanted is left without a value, the same on every file system.
    const unsigned present = status.stx_mask & stamps;
    entry.fullPath.assign(m_folderPath).append(entryName, listed.length);
    entry.name.assign(entryName, listed.length);
    entry.isFolder = S_ISDIR(status.stx_mode);
    entry.isDots = false;
    // With only `created` wanted, kItem still fetches the last write for entry.status, but
    // `present` lacks STATX_MTIME and lastWritten gets no value.
    entry.created = StampIf((present & STATX_BTIME) != 0, status.stx_btime);
    entry.lastWritten = StampIf((present & STATX_MTIME) != 0, status.stx_mtime);
    entry.lastAccessed = StampIf((present & STATX_ATIME) != 0, status.stx_atime);
    entry.taken.reset();
    entry.mainFileClock.reset();
    // Encoded as stat() does, so identities from either call compare equal.
    identity.device = entry.status.st_dev;
    identity.inode = entry.status.st_ino;
    return {};
}

void StatFromStatx(const struct statx& from, struct stat& to) {
    to = {};
    // statx reports device numbers split in two; makedev packs them into the st_dev form that
    // fstat gives SetAside.
    to.st_dev = makedev(from.stx_dev_major, from.stx_dev_minor);
    to.st_ino = from.stx_ino;
    to.st_mode = from.stx_mode;
    to.st_nlink = from.stx_nlink;
    to.st_uid = from.stx_uid;
    to.st_gid = from.stx_gid;
    to.st_rdev = makedev(from.stx_rdev_major, from.stx_rdev_minor);
    to.st_size = static_cast<off_t>(from.stx_size);
    to.st_blksize = static_cast<blksize_t>(from.stx_blksize);
    to.st_blocks = static_cast<blkcnt_t>(from.stx_blocks);
    to.st_atim = {from.stx_atime.tv_sec, from.stx_atime.tv_nsec};
    to.st_mtim = {from.stx_mtime.tv_sec, from.stx_mtime.tv_nsec};
    to.st_ctim = {from.stx_ctime.tv_sec, from.stx_ctime.tv_nsec};
}

}  // namespace norvane
