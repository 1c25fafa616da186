#include "engine/metadata/movie_header.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace norvane {
namespace {

// Boxes looked at before the movie box; files put it first or after the
// media data, with a few small boxes around.
constexpr int kMostTopLevelBoxes = 64;
// Boxes looked at inside the movie box, all levels together.
constexpr int kMostInnerBoxes = 4096;
// Seconds from 1904-01-01, where QuickTime counts from, to 1970-01-01.
constexpr std::int64_t kQuickTimeEpoch = 2082844800;
// 9999-12-31 23:59:59 UTC: later times are left to the library.
constexpr std::int64_t kLatestTime = 253402300799;

std::uint32_t Big32(const unsigned char* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
           at[3];
}

std::uint64_t Big64(const unsigned char* at) {
    return std::uint64_t{Big32(at)} << 32 | Big32(at + 4);
}

// Reads `count` bytes at `offset` of the file, from `start` where it holds them.
bool ReadAt(int fd, const unsigned char* start, std::size_t startSize, std::uint64_t offset,
            std::size_t count, unsigned char* into) {
    if (count == 0) {
        return true;  // an empty box: nothing to copy, nowhere to copy it
    }
    if (offset <= startSize && count <= startSize - offset) {
        std::memcpy(into, start + offset, count);
        return true;
    }
    std::size_t have = 0;
    while (have < count) {
        const ssize_t got =
            ::pread(fd, into + have, count - have, static_cast<off_t>(offset + have));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        have += static_cast<std::size_t>(got);
    }
    return true;
}

struct Box {
    std::string_view type;
    std::uint64_t bodyAt = 0;  // from the start of what holds it
    std::uint64_t bodySize = 0;
};

// The box whose header, at `at` of a holder that ends at `end`, is in the
// `available` bytes at `header`; false for a size that does not fit.
bool ParseBox(const unsigned char* header, std::uint64_t available, std::uint64_t at,
              std::uint64_t end, Box& box) {
    if (available < 8 || end - at < 8) {
        return false;
    }
    std::uint64_t size = Big32(header);
    std::uint64_t headerSize = 8;
    if (size == 1) {
        if (available < 16 || end - at < 16) {
            return false;
        }
        size = Big64(header + 8);
        headerSize = 16;
    } else if (size == 0) {
        size = end - at;  // up to the end of what holds it
    }
    if (size < headerSize || size > end - at) {
        return false;
    }
    box.type = std::string_view(reinterpret_cast<const char*>(header + 4), 4);
    box.bodyAt = at + headerSize;
    box.bodySize = size - headerSize;
    return true;
}

// Walks the boxes inside the movie box, bounded, and finds the one movie
// header's creation time; false where anything could give the library
// another date, or the structure is not plainly sound.
class MovieBox {
public:
    explicit MovieBox(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}

    bool CreationTime(std::int64_t& time) {
        if (!Walk(0, m_bytes.size(), Holder::Movie) || !m_haveHeader) {
            return false;
        }
        time = m_creation;
        return true;
    }

private:
    enum class Holder { Movie, Track, UserData, Meta, ItemList };

    // Where the walk stands in one holder of boxes.
    struct Level {
        std::uint64_t at;
        std::uint64_t end;
        Holder holder;
    };

    // The boxes in [from, to) of a holder of kind `holder` and the levels
    // below, walked through a list of their own, not by calls.
    bool Walk(std::uint64_t from, std::uint64_t to, Holder holder) {
        std::vector<Level> levels{{from, to, holder}};
        while (!levels.empty()) {
            Level& level = levels.back();
            if (level.at >= level.end) {
                levels.pop_back();
                continue;
            }
            if (++m_boxes > kMostInnerBoxes) {
                return false;
            }
            Box box;
            if (!ParseBox(m_bytes.data() + level.at, m_bytes.size() - level.at, level.at, level.end,
                          box)) {
                return false;
            }
            const Holder kind = level.holder;
            level.at = box.bodyAt + box.bodySize;
            std::optional<Level> below;
            if (!Look(kind, box, below)) {
                return false;
            }
            if (below) {
                levels.push_back(*below);
            }
        }
        return true;
    }

    // Whether the box `box` in a holder of kind `holder` leaves the date to
    // the movie header; sets `below` to the boxes it holds that are to be
    // looked at too.
    bool Look(Holder holder, const Box& box, std::optional<Level>& below) {
        const std::uint64_t end = box.bodyAt + box.bodySize;
        switch (holder) {
            case Holder::Movie:
                if (box.type == "mvhd") {
                    return MovieHeader(box);
                }
                if (box.type == "trak") {
                    below = Level{box.bodyAt, end, Holder::Track};
                    return true;
                }
                if (box.type == "udta") {
                    below = Level{box.bodyAt, end, Holder::UserData};
                    return true;
                }
                if (box.type == "meta") {
                    return MetaBelow(box, below);
                }
                return Among(box.type, {"iods", "mvex", "free", "skip", "wide", "prfl"});
            case Holder::Track:
                // A track's own tags name no date the movie's would not.
                return box.type != "meta" && box.type != "udta";
            case Holder::UserData:
                if (box.type == "meta") {
                    return MetaBelow(box, below);
                }
                // The classic text tags ("©too", "©day") name no creation time.
                return IsCopyrightSignTag(box.type) || Among(box.type, {"free", "skip"});
            case Holder::Meta:
                if (box.type == "hdlr") {
                    // The keyed metadata Apple writes ("mdta") holds its creation date.
                    return box.bodySize >= 12 &&
                           std::memcmp(m_bytes.data() + box.bodyAt + 8, "mdir", 4) == 0;
                }
                if (box.type == "ilst") {
                    below = Level{box.bodyAt, end, Holder::ItemList};
                    return true;
                }
                return Among(box.type, {"free", "skip"});
            case Holder::ItemList:
                // Not walked further: an item's value boxes hold its text.
                return IsCopyrightSignTag(box.type);
        }
        return false;
    }

    static bool Among(std::string_view type, std::initializer_list<std::string_view> known) {
        for (const std::string_view k : known) {
            if (type == k) {
                return true;
            }
        }
        return false;
    }

    static bool IsCopyrightSignTag(std::string_view type) {
        return static_cast<unsigned char>(type[0]) == 0xA9;
    }

    // A meta box: a full box (version and flags first) in MP4, a plain one
    // in QuickTime; its handler comes first either way.
    bool MetaBelow(const Box& box, std::optional<Level>& below) {
        const unsigned char* body = m_bytes.data() + box.bodyAt;
        const std::uint64_t end = box.bodyAt + box.bodySize;
        if (box.bodySize >= 12 && std::memcmp(body + 4, "hdlr", 4) == 0) {
            below = Level{box.bodyAt, end, Holder::Meta};
            return true;
        }
        if (box.bodySize >= 16 && std::memcmp(body + 8, "hdlr", 4) == 0) {
            below = Level{box.bodyAt + 4, end, Holder::Meta};
            return true;
        }
        return false;
    }

    bool MovieHeader(const Box& box) {
        if (m_haveHeader) {
            return false;  // which one counts is the library's business
        }
        const unsigned char* body = m_bytes.data() + box.bodyAt;
        std::int64_t time = 0;
        if (box.bodySize >= 12 && body[0] == 0) {
            time = Big32(body + 4);
        } else if (box.bodySize >= 20 && body[0] == 1) {
            const std::uint64_t wide = Big64(body + 4);
            if (wide > static_cast<std::uint64_t>(kQuickTimeEpoch + kLatestTime)) {
                return false;
            }
            time = static_cast<std::int64_t>(wide);
        } else {
            return false;
        }
        if (time == 0) {
            return false;  // no time here: the tracks' headers may have one
        }
        // Some writers count from 1970 already.
        if (time >= kQuickTimeEpoch) {
            time -= kQuickTimeEpoch;
        }
        if (time > kLatestTime) {
            return false;
        }
        m_creation = time;
        m_haveHeader = true;
        return true;
    }

    std::vector<unsigned char> m_bytes;
    int m_boxes = 0;
    bool m_haveHeader = false;
    std::int64_t m_creation = 0;
};

// The body of the first movie box at the top level; false when there is
// none within reach or the walk to it is not plainly sound.
bool ReadMovieBox(int fd, std::uint64_t fileSize, const unsigned char* start, std::size_t startSize,
                  std::vector<unsigned char>& movie) {
    std::uint64_t at = 0;
    for (int box = 0; box < kMostTopLevelBoxes && at < fileSize; ++box) {
        unsigned char header[16] = {};
        const std::size_t headerSize =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof header, fileSize - at));
        Box found;
        if (!ReadAt(fd, start, startSize, at, headerSize, header) ||
            !ParseBox(header, headerSize, at, fileSize, found)) {
            return false;
        }
        if (found.type == "moov") {
            if (found.bodySize > kLargestMovieBox) {
                return false;
            }
            movie.resize(static_cast<std::size_t>(found.bodySize));
            return ReadAt(fd, start, startSize, found.bodyAt, movie.size(), movie.data());
        }
        if (found.type == "cmov") {
            return false;
        }
        at = found.bodyAt + found.bodySize;
    }
    return false;
}

}  // namespace

std::optional<std::string> ReadMovieCreationTime(int fd, std::uint64_t fileSize,
                                                 const unsigned char* start,
                                                 std::size_t startSize) noexcept {
    try {
        std::vector<unsigned char> bytes;
        if (!ReadMovieBox(fd, fileSize, start, startSize, bytes)) {
            return std::nullopt;
        }
        std::int64_t seconds = 0;
        if (!MovieBox(std::move(bytes)).CreationTime(seconds)) {
            return std::nullopt;
        }
        const auto time = static_cast<std::time_t>(seconds);
        std::tm utc{};
        char text[40];
        if (::gmtime_r(&time, &utc) == nullptr ||
            std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc) == 0) {
            return std::nullopt;
        }
        return std::string(text) + ".000000Z";
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace norvane
