#pragma once

// A bounded look at the box structure of an ISO base media file (HEIC,
// AVIF, CR3) before the image library is given it. The library descends
// into nested boxes by calling itself, once per level: a crafted file of
// tens of thousands of nested boxes ends the process, and one of a few
// thousand takes seconds. Only a structure well inside the bounds goes on.

#include <cstddef>

namespace norvane {

// Boxes nested deeper than this are refused: real files nest a handful.
inline constexpr int kDeepestIsoMediaBox = 32;
// More boxes than this are refused: a photo holds tens to a few thousand.
inline constexpr std::size_t kMostIsoMediaBoxes = std::size_t{1} << 16;

// True when the `size` bytes at `data` (a file's start, read as far as it
// was read) are ISO media boxes that fit in what holds them, nested and
// numbered within the bounds above. A box that runs past the end of what
// was read is taken as cut off by the read, not as damage.
bool IsSafeIsoMediaStructure(const unsigned char* data, std::size_t size);

}  // namespace norvane
