#pragma once

// The run log's line format, read from outside the engine: each line is text
// then CR LF; U+0020..U+00FF (but U+007F) are one byte each; control
// characters and everything above U+00FF are "&#xH;" (upper-case hex, no
// leading zeros); a byte that is not valid UTF-8 is "&#xDCHH;".

#include <string>
#include <string_view>
#include <vector>

namespace norvane::reliability {

// Path bytes as the log should show them (written here independently of the
// engine, so that the two can be compared).
std::string EncodeLogName(std::string_view bytes);

// Log text back to path bytes. A name that itself holds an "&#x...;" text is
// the one case where this is ambiguous.
std::string DecodeLogText(std::string_view text);

enum class LogLineKind {
    Placement,  // "<source> to  <destination>"
    FileDone,   // "MoveFileToNorvane: <folder>/"
    TreeDone,   // "NorvaneTree: <folder>/"
    Unknown,
};

struct LogLine {
    LogLineKind kind = LogLineKind::Unknown;
    std::string text;  // the line without CR LF
    // FileDone and TreeDone: the folder text after the prefix.
    std::string folder;
};

struct ParsedLog {
    std::vector<LogLine> lines;
    std::string tornTail;               // bytes after the last CR LF
    std::vector<std::string> problems;  // lines that break the format
};

ParsedLog ParseLog(std::string_view bytes);

// Every way to split a placement line's text at "<source> to  <destination>"
// (a name may itself hold " to  ").
std::vector<std::pair<std::string, std::string>> PlacementSplits(std::string_view text);

inline constexpr std::string_view kFileDonePrefix = "MoveFileToNorvane: ";
inline constexpr std::string_view kTreeDonePrefix = "NorvaneTree: ";
inline constexpr std::string_view kPlacementSeparator = " to  ";

}  // namespace norvane::reliability
