#include "engine/transfer/copy_item.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "engine/core/content_hash.h"
#include "engine/core/file_identity.h"
#include "engine/core/unique_fd.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/copy_attributes.h"

namespace norvane::transfer {
namespace {

constexpr std::size_t kLargestBuffer = std::size_t{1} << 20;

// copy_file_range refuses some pairs of file systems; the bytes then go
// through a buffer.
bool CopyRangeRefused(int error) {
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

// FICLONE is not offered between these files (another file system, one
// without shared extents): the bytes are copied instead.
bool CloneNotOffered(int error) {
    return error == EOPNOTSUPP || error == ENOTTY || error == EXDEV || error == EINVAL ||
           error == ENOSYS || error == EBADF;
}

std::error_code WriteAllAt(int out, const char* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t written = sys::Pwrite(out, data, size, offset);
        if (written < 0) {
            return LastError();
        }
        data += written;
        offset += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

// Copies one stretch of data, at the same offsets in both files, with
// copy_file_range where the file systems allow it and through a buffer
// otherwise.
class DataCopier {
public:
    // With `hash`, every byte passes through the buffer and is added to it.
    DataCopier(int in, int out, const ItemAt& source, TransferSession& session, ContentHash* hash)
        : m_in(in),
          m_out(out),
          m_source(source),
          m_session(session),
          m_hash(hash),
          m_useCopyRange(hash == nullptr) {}

    // Sets `ended` when the source ends early (it shrank since it was looked at).
    std::error_code Copy(off_t offset, off_t length, bool& ended) {
        off_t inAt = offset;
        off_t outAt = offset;
        const off_t end = offset + length;
        while (inAt < end) {
            if (m_session.stopped()) {
                return kStoppedCause;
            }
            const std::size_t want =
                static_cast<std::size_t>(std::min<off_t>(end - inAt, static_cast<off_t>(m_piece)));
            ssize_t moved;
            if (m_useCopyRange) {
                moved = sys::CopyFileRange(m_in, &inAt, m_out, &outAt, want);
                // Nothing copied where bytes are due: a file system whose
                // files copy_file_range cannot read; the buffer does it.
                if (!m_copiedAny && ((moved < 0 && CopyRangeRefused(errno)) || moved == 0)) {
                    m_useCopyRange = false;
                    continue;
                }
            } else {
                m_buffer.resize(std::min(m_piece, kLargestBuffer));
                do {
                    moved = ::pread(m_in, m_buffer.data(), std::min(want, m_buffer.size()), inAt);
                } while (moved < 0 && errno == EINTR && !m_session.CancelPending());
                if (moved > 0) {
                    if (m_hash != nullptr) {
                        m_hash->Add(m_buffer.data(), static_cast<std::size_t>(moved));
                    }
                    if (auto error = WriteAllAt(m_out, m_buffer.data(),
                                                static_cast<std::size_t>(moved), outAt)) {
                        return error;
                    }
                    inAt += moved;
                    outAt += moved;
                }
            }
            if (moved < 0) {
                return LastError();
            }
            if (moved == 0) {
                ended = true;
                return {};
            }
            m_copiedAny = true;
            m_session.AddProgress(0, static_cast<std::uint64_t>(moved), m_source.path);
        }
        return {};
    }

private:
    int m_in;
    int m_out;
    const ItemAt& m_source;
    TransferSession& m_session;
    ContentHash* m_hash;
    std::size_t m_piece = sys::CopyPieceSize();
    bool m_useCopyRange;
    bool m_copiedAny = false;
    std::vector<char> m_buffer;
};

// Copies the `size` bytes the file had when it was looked at (a file that
// shrinks meanwhile ends early; one that grows is caught by the caller's check
// of the source where that matters). Where the file system can, the copy
// shares the source's data (a reflink); otherwise only the stretches that
// hold data are copied, so holes stay holes. With `hash`, the bytes go
// through the buffer (neither shared nor copied by the kernel) and are added
// to it as they pass, a hole as its zeros.
std::error_code CopyBytes(int in, int out, std::uint64_t size, const ItemAt& source,
                          TransferSession& session, ContentHash* hash) {
    if (size == 0) {
        return {};
    }
    if (hash == nullptr && sys::CloneFile(in, out) == 0) {
        session.AddProgress(0, size, source.path);
        return {};
    }
    if (hash == nullptr && !CloneNotOffered(errno)) {
        return LastError();
    }
    const off_t end = static_cast<off_t>(size);
    DataCopier copier(in, out, source, session, hash);
    // Where the hash has come to: every byte before it was added.
    const auto hashUpTo = [hash](off_t at) {
        if (hash != nullptr && static_cast<std::uint64_t>(at) > hash->length()) {
            hash->AddZeros(static_cast<std::uint64_t>(at) - hash->length());
        }
    };
    for (off_t at = 0; at < end;) {
        off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0) {
            if (errno != ENXIO) {
                return LastError();
            }
            break;  // nothing but a hole up to the end
        }
        if (data >= end) {
            break;
        }
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0 || hole > end) {
            hole = end;
        }
        bool ended = false;
        hashUpTo(data);
        if (auto error = copier.Copy(data, hole - data, ended)) {
            return error;
        }
        if (ended) {
            break;
        }
        at = hole;
    }
    // A hole at the end has no data to copy: the size makes it.
    if (sys::Ftruncate(out, end) != 0) {
        return LastError();
    }
    hashUpTo(end);
    return {};
}

// Reads the flushed copy back, from the device where the system lets the
// file's cached pages go first, and compares its checksum with the one
// taken from the source while copying. The read neither moves the copy's
// access time, which was set to the source's, nor counts as progress.
std::error_code VerifyReadBack(int out, const ContentHash& expected) {
    static_cast<void>(::posix_fadvise(out, 0, 0, POSIX_FADV_DONTNEED));
    if (const int flags = ::fcntl(out, F_GETFL); flags >= 0) {
        static_cast<void>(::fcntl(out, F_SETFL, flags | O_NOATIME));
    }
    std::vector<char> buffer(kLargestBuffer);
    ContentHash readBack;
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(out, buffer.data(), buffer.size(), at);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastError();
        }
        if (got == 0) {
            break;
        }
        readBack.Add(buffer.data(), static_cast<std::size_t>(got));
        at += got;
    }
    if (readBack.length() != expected.length() || readBack.Value() != expected.Value()) {
        return TransferError::CopyDiffers;
    }
    return {};
}

// A file written to while it was copied gives a copy that is neither its old
// nor its new content; such a copy must never be published as whole.
std::error_code CheckUnchanged(int in, const struct stat& status) {
    struct stat after {};
    if (::fstat(in, &after) != 0) {
        return LastError();
    }
    return Unchanged(SourceStateOf(status), after) ? std::error_code{}
                                                   : TransferError::SourceChanged;
}

// Writes the copy of the regular file `source` to the free name `target`,
// with its metadata, and leaves it open in `copy` unflushed. `made` is set
// once the name is taken.
std::error_code WriteFileCopy(const ItemAt& source, const struct stat& status, const ItemAt& target,
                              TransferSession& session, UnflushedCopy& copy, bool& made) {
    // O_NONBLOCK: a FIFO or a device swapped in since the listing must not
    // hold the open (a FIFO waits for a writer forever); it is then refused
    // below as not the file that was listed.
    constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    // O_NOATIME keeps the access time that a later sort by last access needs;
    // only the owner (or a privileged process) may ask for it.
    bool putAccessTimeBack = false;
    UniqueFd in(sys::OpenAt(source.folder, source.name.c_str(), kReadFlags | O_NOATIME));
    if (!in.valid() && errno == EPERM) {
        putAccessTimeBack = true;
        in.Reset(sys::OpenAt(source.folder, source.name.c_str(), kReadFlags));
    }
    if (!in.valid()) {
        return errno == ELOOP ? TransferError::SourceChanged : LastError();
    }
    struct stat opened {};
    if (::fstat(in.get(), &opened) != 0) {
        return LastError();
    }
    if (!S_ISREG(opened.st_mode) || !Unchanged(SourceStateOf(status), opened)) {
        return TransferError::SourceChanged;
    }
    // A regular file ignores O_NONBLOCK, but reads should wait as usual
    // (O_NOATIME, also a status flag, stays).
    if (const int flags = ::fcntl(in.get(), F_GETFL); flags >= 0) {
        ::fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    // Created with its final permissions where the umask allows: the name is
    // temporary (or inside a temporary folder) until the copy is complete.
    // A copy to be verified is read back through the descriptor it was
    // written through.
    copy.verify = session.verifyCopies();
    copy.out.Reset(
        sys::OpenAt(target.folder, target.name.c_str(),
                    (copy.verify ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    opened.st_mode & 0777));
    if (!copy.out.valid()) {
        return LastError();
    }
    made = true;
    const int out = copy.out.get();
    std::error_code error = CopyBytes(in.get(), out, static_cast<std::uint64_t>(opened.st_size),
                                      source, session, copy.verify ? &copy.hash : nullptr);
    if (!error) {
        error = CheckUnchanged(in.get(), status);
    }
    if (!error) {
        error = ApplyOwnerMode(out, opened);
    }
    if (!error) {
        error = CopyExtendedAttributes(in.get(), out);
    }
    if (!error) {
        error = ApplyTimes(out, opened);
    }
    if (putAccessTimeBack && !error) {
        error = PutAccessTimeBack(source.folder, source.name, status);
    }
    return error;
}

std::error_code CopyFileData(const ItemAt& source, const struct stat& status, const ItemAt& target,
                             bool flush, TransferSession& session, bool& made) {
    UnflushedCopy copy;
    std::error_code error = WriteFileCopy(source, status, target, session, copy, made);
    // A copy to be verified is flushed on its own before it is read back.
    if (!error && (flush || copy.verify)) {
        error = FlushCopy(copy);
    }
    if (!error) {
        error = VerifyCopy(copy);
    }
    if (const auto closeError = copy.out.Close(); !error) {
        error = closeError;
    }
    return error;
}

std::error_code CopyLink(const ItemAt& source, const struct stat& status, const ItemAt& target,
                         bool& made) {
    std::string linkTarget(static_cast<std::size_t>(std::max<off_t>(status.st_size, 64)) + 1, '\0');
    for (;;) {
        const ssize_t length =
            ::readlinkat(source.folder, source.name.c_str(), linkTarget.data(), linkTarget.size());
        if (length < 0) {
            return LastError();
        }
        if (static_cast<std::size_t>(length) < linkTarget.size()) {
            linkTarget.resize(static_cast<std::size_t>(length));
            break;
        }
        linkTarget.resize(linkTarget.size() * 2);
    }
    if (sys::SymlinkAt(linkTarget.c_str(), target.folder, target.name.c_str()) != 0) {
        return LastError();
    }
    made = true;
    // readlink moves a link's access time; O_NOATIME cannot be asked for.
    if (auto error = PutAccessTimeBack(source.folder, source.name, status)) {
        return error;
    }
    return ApplyMetadataAt(target.folder, target.name, status);
}

std::error_code CopySpecial(const struct stat& status, const ItemAt& target, bool& made) {
    if (sys::MknodAt(target.folder, target.name.c_str(), status.st_mode & (S_IFMT | 07777),
                     status.st_rdev) != 0) {
        return LastError();
    }
    made = true;
    return ApplyMetadataAt(target.folder, target.name, status);
}

}  // namespace

std::error_code FlushCopy(const UnflushedCopy& copy) {
    return sys::Fsync(copy.out.get()) == 0 ? std::error_code{} : LastError();
}

std::error_code VerifyCopy(const UnflushedCopy& copy) {
    return copy.verify ? VerifyReadBack(copy.out.get(), copy.hash) : std::error_code{};
}

std::error_code CopyFileUnflushed(const ItemAt& source, const struct stat& status,
                                  const ItemAt& target, TransferSession& session,
                                  UnflushedCopy& copy) {
    bool made = false;
    const std::error_code error = WriteFileCopy(source, status, target, session, copy, made);
    if (error) {
        copy.out.Reset();
        if (made) {
            sys::UnlinkAt(target.folder, target.name.c_str(), 0);
        }
        return error;
    }
    return {};
}

std::error_code CopyNonFolder(const ItemAt& source, const struct stat& status, const ItemAt& target,
                              bool flush, TransferSession& session) {
    std::error_code error;
    bool made = false;
    switch (status.st_mode & S_IFMT) {
        case S_IFREG:
            error = CopyFileData(source, status, target, flush, session, made);
            break;
        case S_IFLNK:
            error = CopyLink(source, status, target, made);
            break;
        case S_IFIFO:
        case S_IFCHR:
        case S_IFBLK:
        case S_IFSOCK:
            error = CopySpecial(status, target, made);
            break;
        default:
            return TransferError::UnsupportedItem;
    }
    if (error) {
        if (made) {
            sys::UnlinkAt(target.folder, target.name.c_str(), 0);
        }
        return error;
    }
    session.AddProgress(1, 0, source.path);
    return {};
}

}  // namespace norvane::transfer
