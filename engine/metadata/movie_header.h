#pragma once

// The creation time in the movie header (moov/mvhd) of a QuickTime or MP4
// file, read by a small bounded box reader of our own, so that most videos
// cost a few reads rather than loading the video library and its codecs.
//
// It answers only for the plain layout whose date the library would take
// from that header alone: one movie header with a time, and beside it no
// box that could name a date of its own (Apple's keyed metadata, custom
// tags, XMP, a compressed movie box). Everything else it leaves to the
// library. Boxes are walked in loops with bounded counts, every size is
// checked against what holds it, and the movie box read is limited.

#include <cstdint>
#include <optional>
#include <string>

namespace norvane {

// No movie box larger than this is read here (short clips hold a few KiB).
inline constexpr std::uint64_t kLargestMovieBox = 1024 * 1024;

// The header's creation time as the video library writes it in its tags
// ("2011-03-14T08:05:07.000000Z", UTC), for the file open as `fd` of
// `fileSize` bytes whose first `startSize` bytes are `start`; none when this
// reader does not answer for the file (the library then does).
std::optional<std::string> ReadMovieCreationTime(int fd, std::uint64_t fileSize,
                                                 const unsigned char* start,
                                                 std::size_t startSize) noexcept;

}  // namespace norvane
