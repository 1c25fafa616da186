/*
 * Makes one JPEG and one MP4, finds the byte offset of the date in each, and writes copies in
 * which just those bytes differ. The constructor does the slow work once, through Exiv2 and an
 * ffmpeg process, and keeps both files in memory. The two write methods patch a copy of those
 * bytes and make a new file in an open folder, leaving the originals unchanged.
 */
#include "bench/sort/media_samples.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exiv2/exiv2.hpp>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace bench {
namespace {

constexpr const char* kPlaceholderDate = "2000:01:01 00:00:00";
// Seconds from 1904-01-01, where QuickTime counts from, to 1970-01-01.
constexpr std::int64_t kQuickTimeEpochOffset = 2082844800;

// A file that cannot be opened gives an empty string, which the constructor's searches then
// reject.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The name must be new in the folder. One write has to take all the bytes, or it throws.
void WriteAll(int folderFd, const char* name, const std::string& bytes) {
    const int fd = ::openat(folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::system_error(errno, std::generic_category(), std::string("write ") + name);
    }
    ::close(fd);
}

// True only for exit status 0. A failed fork, a signal and a missing ffmpeg (status 127) all give
// false, and the constructor then goes on without a video.
bool RunFfmpeg(const std::string& output) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int nullFd = ::open("/dev/null", O_RDWR);
        ::dup2(nullFd, 0);
        ::dup2(nullFd, 1);
        ::dup2(nullFd, 2);
        ::execlp("ffmpeg", "ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                 "color=c=gray:s=64x48:d=0.5:r=10", "-c:v", "mpeg4", "-metadata",
                 "creation_time=2000-01-01T00:00:00Z", output.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

MediaSamples::MediaSamples(const std::string& scratch) {
    const std::string jpegPath = scratch + "/sample.jpg";
    auto image = Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, jpegPath);
    image->exifData()["Exif.Image.Make"] = "Norvane bench";
    image->exifData()["Exif.Photo.DateTimeOriginal"] = kPlaceholderDate;
    image->writeMetadata();
    m_jpeg = ReadAll(jpegPath);
    // Exif stores the date as plain text, so a search finds it.
    m_jpegDateAt = m_jpeg.find(kPlaceholderDate);
    if (m_jpegDateAt == std::string::npos) {
        throw std::runtime_error("the sample JPEG does not hold its date as written");
    }

    const std::string mp4Path = scratch + "/sample.mp4";
    if (!RunFfmpeg(mp4Path)) {
        std::printf("ffmpeg is not installed or failed: the fixture has no videos\n");
        return;
    }
    m_mp4 = ReadAll(mp4Path);
    const std::size_t header = m_mp4.find("mvhd");
    // Byte 4 after the name is the version. Version 0 has 32-bit times, and WriteMp4 writes
    // exactly four bytes.
    if (header == std::string::npos || m_mp4[header + 4] != 0) {
        throw std::runtime_error("the sample MP4 has no version 0 movie header");
    }
    m_mp4DateAt = header + 8;  // after the version and the flags
}

void MediaSamples::WriteJpeg(int folderFd, const char* name, std::int64_t taken) const {
    const auto instant = static_cast<time_t>(taken);
    struct tm fields {};
    ::gmtime_r(&instant, &fields);
    char date[32];
    std::strftime(date, sizeof date, "%Y:%m:%d %H:%M:%S", &fields);
    std::string bytes = m_jpeg;
    // The new date has the same 19 characters, "2014:03:09 12:00:00" say, so nothing behind it
    // moves.
    bytes.replace(m_jpegDateAt, 19, date, 19);
    WriteAll(folderFd, name, bytes);
}

// Call it only when hasVideo() is true.
void MediaSamples::WriteMp4(int folderFd, const char* name, std::int64_t taken) const {
    std::string bytes = m_mp4;
    const auto quickTime = static_cast<std::uint32_t>(taken + kQuickTimeEpochOffset);
    // Highest byte first, as MP4 stores numbers: a `taken` of 0 gives 2,082,844,800, written as 7C
    // 25 B0 80.
    for (int i = 0; i < 4; ++i) {
        bytes[m_mp4DateAt + static_cast<std::size_t>(i)] =
            static_cast<char>(quickTime >> (8 * (3 - i)) & 0xFF);
    }
    WriteAll(folderFd, name, bytes);
}

}  // namespace bench
