#pragma once

// How a finished journal is laid out once it is compressed. The file is
// gzip, so any gzip reader shows its text, and is made of several gzip
// members one after the other, so that a reader gets at a line without
// inflating what comes before it:
//   - the first member holds the first line alone (the run's start), and its
//     header holds, in an extra field, where in the file the last member
//     begins;
//   - the last member holds the last line alone (the run's end);
//   - the members between hold the rest of the text, kMemberText bytes of it
//     each (the last of them fewer), cut wherever that falls.
// A list of runs inflates the two small members of each journal; an undo,
// which reads a line again by where it begins in the text, inflates the
// member that holds it.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace norvane::journal {

// The compressed journal's name is the plain one's with this added.
inline constexpr std::string_view kCompressedSuffix = ".gz";

inline constexpr std::size_t kMemberText = 64 * 1024;

// The first member's header: ID1 ID2 CM FLG MTIME(4) XFL OS, XLEN(2), then
// one extra subfield: SI1 SI2 LEN(2) and LEN bytes, which are a layout
// version and the last member's offset (little-endian).
inline constexpr unsigned char kFieldId1 = 'N';
inline constexpr unsigned char kFieldId2 = 'v';
inline constexpr unsigned char kLayoutVersion = 1;
inline constexpr std::size_t kFieldLength = 1 + 8;
inline constexpr std::size_t kExtraLength = 4 + kFieldLength;
inline constexpr std::size_t kHeaderLength = 12 + kExtraLength;
// Where in the file the last member's offset is written.
inline constexpr std::size_t kLastMemberFieldAt = 12 + 4 + 1;

}  // namespace norvane::journal
