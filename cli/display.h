#pragma once

// How names, sizes and times look on the terminal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/folder_entry.h"

namespace norvane::cli {

// The path with control characters written as \n, \t or \xHH, so a name can
// neither break a line nor move the cursor.
std::string DisplayPath(std::string_view path);

// "1 byte", "12345 bytes".
std::string DisplaySize(std::uint64_t bytes);

// Local time "2011-03-14 15:09:26", or "unknown" for a stamp that could not be read.
std::string DisplayTime(const std::optional<TimeStamp>& stamp);

// A run's start as its journal has it, "2026-12-15T11:57:31.123456789Z", as
// "2026-12-15 11:57:31 UTC".
std::string ReadableTime(const std::string& started);

}  // namespace norvane::cli
