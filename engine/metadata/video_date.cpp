/*
 * Finds when a video was taken, and the identifier in Apple's tag, by letting libavformat open the
 * container over our own read and seek callbacks. For QuickTime the date is looked for in the
 * movie header first, and only when that yields nothing is the library loaded. FromHeader then
 * sets up a Source, hands it to a Demuxer, and passes the opened context to a function that picks
 * tags out of it. Source carries the position and the budgets that the callbacks share, so it has
 * to outlive the Demuxer. Failures and exceptions all end as an empty result.
 */
#include "engine/metadata/video_date.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/metadata/date_text.h"
#include "engine/metadata/movie_header.h"
#include "engine/metadata/video_library.h"

namespace norvane {
namespace {

constexpr int kBufferSize = 32 * 1024;
// A header larger than this is not read to its end.
constexpr std::int64_t kReadBudget = 32LL * 1024 * 1024;
// Bounds a demuxer that would seek without end on a hostile file.
constexpr int kCallBudget = 20000;
constexpr auto kDeadline = std::chrono::seconds(5);

// State behind the callbacks, reached through their opaque pointer. The position is kept here, not
// in the descriptor, and `calls` counts reads and seeks together against kCallBudget.
struct Source {
    int fd = -1;
    std::int64_t size = 0;
    std::int64_t position = 0;
    std::int64_t bytesRead = 0;
    int calls = 0;
    std::chrono::steady_clock::time_point deadline;
};

// A spent budget looks like the end of the file to the demuxer, so it stops reading as it would on
// a short file.
int Read(void* opaque, std::uint8_t* buffer, int wanted) {
    auto* source = static_cast<Source*>(opaque);
    if (++source->calls > kCallBudget || source->bytesRead >= kReadBudget ||
        source->position >= source->size) {
        return AVERROR_EOF;
    }
    // At least 1 for a positive `wanted`, as the check above leaves both remainders positive. With
    // 33,550,000 bytes already read, a request for 32,768 is cut to the 4,432 left of the budget.
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(
        {wanted, kReadBudget - source->bytesRead, source->size - source->position}));
    for (;;) {
        // pread leaves the descriptor's own offset alone, so whoever else uses `fd` is not
        // disturbed.
        const ssize_t got = ::pread(source->fd, buffer, count, source->position);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return AVERROR(errno);
        }
        // `count` is not 0 here, so this means the file ends before the size we were given.
        if (got == 0) {
            return AVERROR_EOF;
        }
        source->position += got;
        source->bytesRead += got;
        return static_cast<int>(got);
    }
}

// Moves only the stored position; no system call is made. A target past the end is accepted, and
// the next Read then reports the end of the file.
std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* source = static_cast<Source*>(opaque);
    if (++source->calls > kCallBudget) {
        return AVERROR(EIO);
    }
    // The force flag may be combined with any whence and would make the comparisons below fail.
    whence &= ~AVSEEK_FORCE;
    // A question about the size, not a move: the position must stay as it is.
    if (whence == AVSEEK_SIZE) {
        return source->size;
    }
    std::int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = source->position;
    } else if (whence == SEEK_END) {
        base = source->size;
    } else if (whence != SEEK_SET) {
        return AVERROR(EINVAL);
    }
    std::int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) {
        return AVERROR(EINVAL);
    }
    source->position = target;
    return target;
}

// libavformat polls this while it works; a nonzero answer makes it give up, which bounds the time
// as the budgets bound the reads.
int Interrupted(void* opaque) {
    const auto* source = static_cast<const Source*>(opaque);
    return std::chrono::steady_clock::now() > source->deadline ? 1 : 0;
}

const char* DemuxerName(VideoContainer container) {
    switch (container) {
        case VideoContainer::MpegTs:
            return "mpegts";
        case VideoContainer::Avi:
            return "avi";
        case VideoContainer::QuickTime:
            break;
    }
    return "mov";
}

// The date of a creation_time tag: a UTC time given as the local time under
// the zone's rules for its own date, or, written without a zone (AVI), as
// written.
std::optional<TakenDate> DateFromCreationTime(std::string_view value) {
    const std::optional<WrittenDate> written = ParseDateText(value);
    if (!written) {
        return std::nullopt;
    }
    if (!written->utcOffsetMinutes) {
        return TakenDate{written->clock, std::nullopt};
    }
    // A stamp in UTC (as the QuickTime header keeps it): the local clock of
    // that instant, where the video is sorted.
    if (const std::optional<CalendarTime> local =
            InstantToLocal(written->clock, *written->utcOffsetMinutes)) {
        // The clock has been converted, so the offset it was written with no longer belongs to it
        // and is not passed on.
        return TakenDate{*local, std::nullopt};
    }
    return std::nullopt;
}

// An Apple date that does not parse falls through to creation_time instead of ending the search.
std::optional<TakenDate> DateFromTags(const VideoLibrary& av, const AVFormatContext& format) {
    if (const AVDictionaryEntry* apple =
            av.dictGet(format.metadata, "com.apple.quicktime.creationdate", nullptr, 0)) {
        if (const std::optional<WrittenDate> written = ParseDateText(apple->value)) {
            return TakenDate{written->clock, written->utcOffsetMinutes};
        }
    }
    const AVDictionaryEntry* created = av.dictGet(format.metadata, "creation_time", nullptr, 0);
    // Streams are asked only when the container itself has no such tag; the first stream that has
    // one wins.
    for (unsigned i = 0; created == nullptr && i < format.nb_streams; ++i) {
        created = av.dictGet(format.streams[i]->metadata, "creation_time", nullptr, 0);
    }
    if (created == nullptr) {
        return std::nullopt;
    }
    return DateFromCreationTime(created->value);
}

// Owns what libavformat allocates for one read.
class Demuxer {
public:
    // Any failed allocation leaves m_format null, which Open reports as no context; the destructor
    // still frees what was made before it.
    Demuxer(const VideoLibrary& av, Source& source) : m_av(av) {
        auto* buffer = static_cast<unsigned char*>(m_av.malloc(kBufferSize));
        if (buffer == nullptr) {
            return;
        }
        m_io = m_av.ioAllocContext(buffer, kBufferSize, 0, &source, Read, nullptr, Seek);
        if (m_io == nullptr) {
            // Until a context takes the buffer over, it is ours to free.
            m_av.free(buffer);
            return;
        }
        m_format = m_av.allocContext();
        if (m_format == nullptr) {
            return;
        }
        m_format->pb = m_io;
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
        m_format->interrupt_callback = {Interrupted, &source};
    }
    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;
    ~Demuxer() {
        // An opened input must be closed through its demuxer. Otherwise the context is unopened or
        // already null, which freeContext accepts.
        if (m_opened) {
            m_av.closeInput(&m_format);
        } else {
            m_av.freeContext(m_format);
        }
        // Because the I/O is custom, closing the input leaves m_io to us. Its buffer is freed
        // through m_io, since libavformat may have replaced the one allocated in the constructor.
        if (m_io != nullptr) {
            m_av.freep(&m_io->buffer);
            m_av.ioContextFree(&m_io);
        }
    }

    // Reads the header only: avformat_find_stream_info is never called.
    const AVFormatContext* Open(VideoContainer container) {
        if (m_format == nullptr) {
            return nullptr;
        }
        AVDictionary* options = nullptr;
        m_av.dictSet(&options, "probesize", "262144", 0);
        const AVInputFormat* demuxer = m_av.findInputFormat(DemuxerName(container));
        const int result = m_av.openInput(&m_format, nullptr, demuxer, &options);
        // openInput leaves the options it did not use in the dictionary, so it is freed on success
        // and failure alike.
        m_av.dictFree(&options);
        // On failure libavformat has freed the context itself.
        m_opened = result >= 0;
        return m_opened ? m_format : nullptr;
    }

private:
    const VideoLibrary& m_av;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    bool m_opened = false;
};

// What `read` finds in the tags of the video's header, read bounded.
template <typename Result, typename ReadTags>
std::optional<Result> FromHeader(int fd, std::uint64_t fileSize, VideoContainer container,
                                 ReadTags read) noexcept {
    try {
        const VideoLibrary* av = LoadVideoLibrary();
        if (av == nullptr) {
            return std::nullopt;
        }
        Source source;
        source.fd = fd;
        // Clamped before the cast: a size above INT64_MAX would turn negative, and Read would see
        // the end at once.
        source.size = static_cast<std::int64_t>(
            std::min<std::uint64_t>(fileSize, static_cast<std::uint64_t>(INT64_MAX)));
        source.deadline = std::chrono::steady_clock::now() + kDeadline;
        Demuxer demuxer(*av, source);
        const AVFormatContext* format = demuxer.Open(container);
        // The tags belong to the context, which goes away with `demuxer` on return, so `read` must
        // copy what it keeps.
        return format == nullptr ? std::nullopt : read(*av, *format);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> ContentIdentifierFromTags(const VideoLibrary& av,
                                                     const AVFormatContext& format) {
    constexpr std::size_t kLongestIdentifier = 256;
    const AVDictionaryEntry* tag =
        av.dictGet(format.metadata, "com.apple.quicktime.content.identifier", nullptr, 0);
    if (tag == nullptr || tag->value == nullptr || tag->value[0] == '\0') {
        return std::nullopt;
    }
    // A longer value is cut to its first 256 bytes, not refused.
    return std::string(tag->value, ::strnlen(tag->value, kLongestIdentifier));
}

}  // namespace

std::optional<TakenDate> ReadVideoDate(int fd, std::uint64_t fileSize, VideoContainer container,
                                       const unsigned char* start, std::size_t startSize) noexcept {
    if (container == VideoContainer::QuickTime) {
        // Most videos' date is in the movie header alone: read there, they
        // cost a few reads rather than the video library's start.
        try {
            // A creation time found here settles the result: if it does not parse, there is no
            // date, and the library is not tried.
            if (const std::optional<std::string> created =
                    ReadMovieCreationTime(fd, fileSize, start, startSize)) {
                return DateFromCreationTime(*created);
            }
        } catch (...) {
            return std::nullopt;
        }
    }
    return FromHeader<TakenDate>(fd, fileSize, container, DateFromTags);
}

std::optional<std::string> ReadVideoContentIdentifier(int fd, std::uint64_t fileSize) noexcept {
    return FromHeader<std::string>(fd, fileSize, VideoContainer::QuickTime,
                                   ContentIdentifierFromTags);
}

}  // namespace norvane
