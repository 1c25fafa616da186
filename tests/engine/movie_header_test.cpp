// The creation time of a QuickTime or MP4 file read from its movie header by
// our own box reader, and the files it leaves to the video library.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/metadata/movie_header.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Checks ReadMovieCreationTime against a set of files that each differ from one working video in a
// single place. The bytes of a video made by the fixtures are the base; PutBig32 overwrites a
// four-byte field in a copy, high byte first, as these files store numbers. CreationTimeOf writes
// the bytes to disk and reads them in two ways that must agree, so a case tests both at once. A
// case expects either a creation time or nullopt, the answer that leaves the file to the library.
void PutBig32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i) & 0xFF);
    }
}

// The reader's answer for `bytes` as a file, read through the descriptor
// alone and again with the file's start given as read already.
std::optional<std::string> CreationTimeOf(const TempDir& dir, const std::string& bytes) {
    const std::string path = dir / "probe.mp4";
    WriteFile(path, bytes);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    const auto* start = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::optional<std::string> alone = ReadMovieCreationTime(fd, bytes.size(), nullptr, 0);
    // Half of the bytes are offered as already read, so a box may lie inside that part, beyond it
    // or across its end.
    const std::optional<std::string> withStart =
        ReadMovieCreationTime(fd, bytes.size(), start, bytes.size() / 2);
    ::close(fd);
    EXPECT_EQ(alone, withStart);
    return alone;
}

TEST(MovieHeaderTest, ThePlainHeaderIsReadAndAnythingElseLeftToTheLibrary) {
    TempDir dir;
    if (!testing::MakeVideo(dir / "plain.mp4", {"2011-03-14T08:05:07Z", {}})) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    testing::MakeVideo(dir / "none.mp4", {});
    testing::MakeVideo(dir / "apple.mov", {"2011-03-14T08:05:07Z", "2011-03-14T09:05:07+0100"});
    const std::string plain = ReadFile(dir / "plain.mp4");
    // A box starts with its four-byte size and its type comes next, so four bytes before the type
    // is where the size field lies.
    const std::size_t movie = plain.find("moov") - 4;
    const std::size_t header = plain.find("mvhd") - 4;
    ASSERT_LT(movie, header);
    // Starts from a fresh copy of plain each time, so no case carries the change of another.
    const auto changed = [&plain](const std::function<void(std::string&)>& change) {
        std::string bytes = plain;
        change(bytes);
        return bytes;
    };
    // The offset header + 12 skips the size, the type and the version with its flags, four bytes
    // each, and lands on the creation time. Counted from 1904, 1'000'000'000 seconds would fall in
    // 1935; the expected answer takes them as Unix time, in 2001.
    const struct {
        const char* what;
        std::string bytes;
        std::optional<std::string> expected;
    } cases[] = {
        {"plain", plain, "2011-03-14T08:05:07.000000Z"},
        {"counted from 1970",
         changed([&](std::string& b) { PutBig32(b, header + 12, 1'000'000'000); }),
         "2001-09-09T01:46:40.000000Z"},
        {"no time: the tracks may have one", ReadFile(dir / "none.mp4"), std::nullopt},
        {"Apple's keyed metadata", ReadFile(dir / "apple.mov"), std::nullopt},
        {"truncated in the movie box", plain.substr(0, header + 16), std::nullopt},
        {"movie box past the end", changed([&](std::string& b) { PutBig32(b, movie, 0x7FFFFFFF); }),
         std::nullopt},
        {"movie header past its box",
         changed([&](std::string& b) { PutBig32(b, header, 0x7FFFFFFF); }), std::nullopt},
        {"a box too small to be one", changed([&](std::string& b) { PutBig32(b, header, 3); }),
         std::nullopt},
        {"media data to the end, no movie box",
         changed([&](std::string& b) { PutBig32(b, plain.find("mdat") - 4, 0); }), std::nullopt},
        {"a second movie header",
         changed([&](std::string& b) { b.replace(b.find("trak"), 4, "mvhd"); }), std::nullopt},
        {"empty", std::string(), std::nullopt},
        {"an empty movie box", std::string("\0\0\0\x08moov", 8), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CreationTimeOf(dir, c.bytes), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace norvane
