#pragma once

// Whether the two sides of a taken name are the same file content, so the
// question can say so. The comparison reads at most a bounded number of bytes
// from each side through descriptors opened beside the items; larger files
// are never called identical.

#include <sys/stat.h>

#include <cstdint>

namespace norvane {
struct ItemAt;
}  // namespace norvane

namespace norvane::transfer {

// Files larger than this are not compared: the question says nothing.
inline constexpr std::uint64_t kMostBytesCompared = std::uint64_t{64} << 20;

// True when `a` (lstat `aStatus`) and `b` (lstat `bStatus`) are regular
// files of the same size, at most `limit` bytes, that are still the files
// the lstats saw and hold the same bytes. Anything else (a folder, a link,
// a file that changed or could not be read) is false.
bool IdenticalFiles(const ItemAt& a, const struct stat& aStatus, const ItemAt& b,
                    const struct stat& bStatus, std::uint64_t limit = kMostBytesCompared);

}  // namespace norvane::transfer
