#pragma once

// The date a video was taken, read from its container's header only: no
// stream is probed or decoded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/calendar_time.h"

namespace norvane {

enum class VideoContainer {
    QuickTime,  // MP4, MOV, M4V, 3GP
    MpegTs,     // MTS, M2TS
    Avi,
};

// Reads the header of the video open as `fd` (whose size is `fileSize`, and
// whose first `startSize` bytes, read already, are at `start`) through the
// descriptor, within a bounded number of bytes and a deadline.
// Apple's com.apple.quicktime.creationdate first (the clock time it shows),
// then creation_time: a UTC time given as the local time under the zone's
// rules for its own date, or, written without a zone (AVI), as written.
std::optional<TakenDate> ReadVideoDate(int fd, std::uint64_t fileSize, VideoContainer container,
                                       const unsigned char* start = nullptr,
                                       std::size_t startSize = 0) noexcept;

// Apple's com.apple.quicktime.content.identifier of a Live Photo's motion,
// read from the header as the date is; none where it carries none.
std::optional<std::string> ReadVideoContentIdentifier(int fd, std::uint64_t fileSize) noexcept;

}  // namespace norvane
