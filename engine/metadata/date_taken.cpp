#include "engine/metadata/date_taken.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exiv2/exiv2.hpp>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "engine/metadata/file_bytes.h"
#include "engine/metadata/photo_date.h"
#include "engine/metadata/video_date.h"

namespace norvane {
namespace {

// No file is read further than this for its date.
constexpr std::size_t kReadLimit = 64 * 1024 * 1024;
// Nor further than this before it is known to be a regular file.
constexpr std::size_t kReadBeforeSize = 256 * 1024;
// Two MPEG transport stream packets, 188 bytes each, after a 4-byte time
// code in M2TS.
constexpr std::size_t kSniffLength = 4 + 188 + 1;

// The image library prints nothing of its own (the video library is
// silenced as it loads), and reads HEIC, AVIF and CR3 too.
void PrepareLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(nullptr);
        Exiv2::enableBMFF(true);
    });
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == y;
           });
}

bool Matches(const unsigned char* data, std::size_t size, std::size_t at, std::string_view text) {
    return size >= at + text.size() && std::memcmp(data + at, text.data(), text.size()) == 0;
}

// Brands of the ISO media file format that are pictures, not videos.
bool IsPictureBrand(const unsigned char* brand) {
    static constexpr std::array<std::string_view, 11> kBrands{
        "heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis", "crx "};
    return std::any_of(kBrands.begin(), kBrands.end(), [brand](std::string_view known) {
        return std::memcmp(brand, known.data(), 4) == 0;
    });
}

// Which video container the first bytes show, if any.
std::optional<VideoContainer> VideoContainerOf(const unsigned char* data, std::size_t size) {
    if (Matches(data, size, 4, "ftyp")) {
        if (size >= 12 && IsPictureBrand(data + 8)) {
            return std::nullopt;
        }
        return VideoContainer::QuickTime;
    }
    for (const std::string_view atom : {"moov", "mdat", "wide", "free", "skip", "pnot"}) {
        if (Matches(data, size, 4, atom)) {
            return VideoContainer::QuickTime;
        }
    }
    if (Matches(data, size, 0, "RIFF") && Matches(data, size, 8, "AVI ")) {
        return VideoContainer::Avi;
    }
    for (const std::size_t start : {std::size_t{0}, std::size_t{4}}) {
        if (size > start + 188 && data[start] == 0x47 && data[start + 188] == 0x47) {
            return VideoContainer::MpegTs;
        }
    }
    return std::nullopt;
}

// The file `name` of the open folder, opened to read its metadata, or -1.
int OpenForMetadata(int folderFd, const char* name) {
    // O_NONBLOCK: a pipe or device under a photo's name must not hang the run.
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(folderFd, name, kFlags | O_NOATIME);
    if (fd < 0 && errno == EPERM) {
        // Only the owner may keep the access time; a later sort by it loses
        // this read.
        fd = ::openat(folderFd, name, kFlags);
    }
    return fd;
}

}  // namespace

bool MayHoldDateTaken(std::string_view name) {
    static constexpr std::array<std::string_view, 36> kExtensions{
        // photos
        "jpg", "jpeg", "jpe", "jfif", "tif", "tiff", "png", "webp", "heic", "heif", "hif", "avif",
        // raw
        "cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "dng", "orf", "rw2", "pef", "raf",
        "srw", "mrw",
        // video
        "mp4", "mov", "m4v", "3gp", "3g2", "mts", "m2ts", "avi", "qt"};
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return false;
    }
    const std::string_view extension = name.substr(dot + 1);
    return std::any_of(kExtensions.begin(), kExtensions.end(), [extension](std::string_view known) {
        return EqualsIgnoringCase(extension, known);
    });
}

std::optional<TakenDate> ReadDateTaken(int fd) {
    // Most files are JPEGs (or raws) our own reader answers for from their
    // first block: one read, no more. Only a pipe or device under a photo's
    // name can be read here before it is known to be a file, and no more
    // than kReadBeforeSize of it.
    FileBytes bytes = FileBytes::OfUnknownSize(fd, kReadBeforeSize, kReadLimit);
    if (!bytes.Fill(kSniffLength)) {
        return std::nullopt;
    }
    if (const JpegExifDate own = ReadOwnExifDate(bytes);
        own.result != JpegExifDate::Result::NotHandled) {
        return own.taken;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
        return std::nullopt;
    }
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    bytes.LimitToSize(fileSize);
    PrepareLibraries();
    if (const auto container = VideoContainerOf(bytes.data(), bytes.size())) {
        return ReadVideoDate(fd, fileSize, *container, bytes.data(), bytes.size());
    }
    return ReadPhotoDate(bytes);
}

std::optional<TakenDate> ReadDateTakenAt(int folderFd, const char* name) {
    const int fd = OpenForMetadata(folderFd, name);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<TakenDate> taken = ReadDateTaken(fd);
    ::close(fd);
    return taken;
}

std::optional<CameraModel> ReadCameraAt(int folderFd, const char* name) {
    PrepareLibraries();
    const int fd = OpenForMetadata(folderFd, name);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<CameraModel> camera;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        FileBytes bytes(fd, static_cast<std::uint64_t>(status.st_size), kReadLimit);
        if (bytes.Fill(kSniffLength) && !VideoContainerOf(bytes.data(), bytes.size())) {
            camera = ReadPhotoCamera(bytes);
        }
    }
    ::close(fd);
    return camera;
}

std::optional<std::string> ReadContentIdentifierAt(int folderFd, const char* name) {
    PrepareLibraries();
    const int fd = OpenForMetadata(folderFd, name);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> identifier;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        const auto fileSize = static_cast<std::uint64_t>(status.st_size);
        FileBytes bytes(fd, fileSize, kReadLimit);
        if (bytes.Fill(kSniffLength)) {
            const auto container = VideoContainerOf(bytes.data(), bytes.size());
            if (!container) {
                identifier = ReadPhotoContentIdentifier(bytes);
            } else if (*container == VideoContainer::QuickTime) {
                identifier = ReadVideoContentIdentifier(fd, fileSize);
            }
        }
    }
    ::close(fd);
    return identifier;
}

}  // namespace norvane
