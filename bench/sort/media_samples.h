#pragma once

// The photos and videos of the date-taken benchmark: one small JPEG made
// with Exiv2 and one short MP4 made by ffmpeg, copied with their dates
// rewritten in place, so thousands cost no more than writing them.

#include <cstdint>
#include <string>

namespace bench {

class MediaSamples {
public:
    // `scratch` is a folder for the two originals. Without ffmpeg there is
    // no video sample.
    explicit MediaSamples(const std::string& scratch);

    bool hasVideo() const { return !m_mp4.empty(); }

    // A JPEG whose DateTimeOriginal is the UTC calendar time of `taken`.
    void WriteJpeg(int folderFd, const char* name, std::int64_t taken) const;
    // An MP4 whose header's creation time is `taken`.
    void WriteMp4(int folderFd, const char* name, std::int64_t taken) const;

private:
    std::string m_jpeg;
    std::size_t m_jpegDateAt = 0;
    std::string m_mp4;
    std::size_t m_mp4DateAt = 0;
};

}  // namespace bench
