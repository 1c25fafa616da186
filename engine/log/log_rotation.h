#pragma once

// Keeping the run log from growing without end: at the start of a run, a log
// over the limit becomes "<log>.1", the older ones move up to ".3" and the
// oldest goes. Only renames are used, so a run still writing to the log it
// opened keeps writing to the same file under its new name and loses no line.

#include <cstdint>
#include <string>
#include <system_error>

namespace norvane {

inline constexpr std::uint64_t kLogRotateBytes = 10 * 1024 * 1024;
inline constexpr int kRotatedLogsKept = 3;

// Rotates the log at `path` when it holds more than `limitBytes`; nothing
// happens for a smaller or missing log, or one that is not a plain file.
std::error_code RotateLogIfLarge(const std::string& path,
                                 std::uint64_t limitBytes = kLogRotateBytes);

}  // namespace norvane
