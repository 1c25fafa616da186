#pragma once

// How long a run of plain bytes a text starts with, looked at eight bytes at
// a time: the journal and the log write every name of a run through these,
// and names are almost all plain ASCII.

#include <cstddef>
#include <string_view>

namespace norvane {

// Bytes below 0x80.
std::size_t AsciiRun(std::string_view text);

// Bytes 0x20..0x7E: printable ASCII.
std::size_t PrintableAsciiRun(std::string_view text);

// Bytes a JSON string holds as they are: all but control characters (below
// 0x20), '"' and '\'. Bytes from 0x80 on count as plain.
std::size_t PlainJsonRun(std::string_view text);

}  // namespace norvane
