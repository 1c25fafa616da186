#pragma once

// Where a small picture of a file comes from: the desktop's shared thumbnail
// cache first ($XDG_CACHE_HOME/thumbnails, only an entry made for the file as
// it is now), else the file itself when it is an image Qt can read, decoded
// small and within bounds. A video, or anything else, has only the cache.
// Nothing is ever written, into the cache or anywhere else.

#include <QImage>
#include <QString>
#include <cstdint>
#include <string>

namespace norvane {

// Larger files and pictures are never decoded: a huge or crafted file costs a
// bounded amount of memory and time.
inline constexpr std::int64_t kMostImageFileBytes = std::int64_t{256} << 20;
// For decoders that scale while they decode (JPEG), and for those that
// decode the whole picture first.
inline constexpr std::int64_t kMostScaledPixels = 100'000'000;
inline constexpr std::int64_t kMostWholePixels = 25'000'000;
// A cache entry is a small PNG; anything larger is not one.
inline constexpr std::int64_t kMostCacheFileBytes = std::int64_t{4} << 20;

// The picture of the file at `path` (bytes, as the engine names it), at most
// `side` pixels on its longer side; a null image when there is none. Links
// are not followed. Blocks while it reads: call it from a worker thread.
QImage ReadThumbnail(const std::string& path, int side);

// The URI the thumbnail cache names a file by ("file:///home/u/a%20b.jpg").
QByteArray ThumbnailUri(const std::string& path);

}  // namespace norvane
