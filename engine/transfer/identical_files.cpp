#include "engine/transfer/identical_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/core/unique_fd.h"
#include "engine/transfer/transfer.h"

namespace norvane::transfer {
namespace {

constexpr std::size_t kPieceSize = 64 * 1024;

// O_NONBLOCK: a pipe put under the name since the lstat must not hang the
// run. The access time stays as it was where the owner may ask for that.
UniqueFd OpenToCompare(const ItemAt& item) {
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(item.folder, item.name.c_str(), kFlags | O_NOATIME);
    if (fd < 0 && errno == EPERM) {
        fd = ::openat(item.folder, item.name.c_str(), kFlags);
    }
    return UniqueFd(fd);
}

// The opened file is the regular file the lstat saw, unchanged in size.
bool StillTheFileSeen(int fd, const struct stat& seen) {
    struct stat now {};
    return ::fstat(fd, &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == seen.st_dev &&
           now.st_ino == seen.st_ino && now.st_size == seen.st_size;
}

// Reads exactly `size` bytes unless the file ends or fails first.
bool ReadPiece(int fd, unsigned char* into, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t more = ::read(fd, into + got, size - got);
        if (more < 0 && errno == EINTR) {
            continue;
        }
        if (more <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(more);
    }
    return true;
}

}  // namespace

bool IdenticalFiles(const ItemAt& a, const struct stat& aStatus, const ItemAt& b,
                    const struct stat& bStatus, std::uint64_t limit) {
    if (!S_ISREG(aStatus.st_mode) || !S_ISREG(bStatus.st_mode) ||
        aStatus.st_size != bStatus.st_size || static_cast<std::uint64_t>(aStatus.st_size) > limit) {
        return false;
    }
    const UniqueFd first = OpenToCompare(a);
    const UniqueFd second = OpenToCompare(b);
    if (!first.valid() || !second.valid() || !StillTheFileSeen(first.get(), aStatus) ||
        !StillTheFileSeen(second.get(), bStatus)) {
        return false;
    }
    std::vector<unsigned char> pieceA(kPieceSize);
    std::vector<unsigned char> pieceB(kPieceSize);
    auto left = static_cast<std::uint64_t>(aStatus.st_size);
    while (left > 0) {
        const std::size_t size = left < kPieceSize ? static_cast<std::size_t>(left) : kPieceSize;
        if (!ReadPiece(first.get(), pieceA.data(), size) ||
            !ReadPiece(second.get(), pieceB.data(), size) ||
            std::memcmp(pieceA.data(), pieceB.data(), size) != 0) {
            return false;
        }
        left -= size;
    }
    // Grown since the lstat: not the file that was seen.
    unsigned char extra = 0;
    return ::read(first.get(), &extra, 1) == 0 && ::read(second.get(), &extra, 1) == 0;
}

}  // namespace norvane::transfer
