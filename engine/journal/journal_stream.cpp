/*
 * Turns a journal's lines into records through JournalLines, either in order until the visitor
 * stops or just the first and last, passing over what is not a record.
 */
#include "engine/journal/journal_stream.h"

#include "engine/journal/journal_lines.h"

namespace norvane::journal {

std::error_code ForEachRecord(const std::string& path,
                              const std::function<bool(const Record&)>& visit) {
    JournalLines lines;
    if (auto error = lines.Open(path)) {
        return error;
    }
    std::string line;
    std::uint64_t offset = 0;
    bool tooLong = false;
    while (lines.Next(line, offset, tooLong)) {
        if (tooLong) {
            continue;
        }
        // A visitor that returns false ends the reading as a success.
        if (std::optional<Record> record = FromLine(line); record && !visit(*record)) {
            return {};
        }
    }
    return lines.error();
}

std::error_code ReadJournalEnds(const std::string& path, JournalEnds& ends) {
    ends = {};
    JournalLines lines;
    if (auto error = lines.Open(path)) {
        return error;
    }
    std::string line;
    if (const std::error_code error = lines.LineAt(0, line)) {
        // A first line that is cut off or too long leaves `first` empty and the last is still
        // read; other errors end the call.
        if (error != std::errc::illegal_byte_sequence) {
            return error;
        }
    } else {
        ends.first = FromLine(line);
    }
    if (auto error = lines.LastLine(line)) {
        return error;
    }
    // In a journal of one line both ends are that same record.
    if (!line.empty()) {
        ends.last = FromLine(line);
    }
    return {};
}

}  // namespace norvane::journal
