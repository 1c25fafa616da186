#pragma once

// Reading a journal's records without holding all of it: one at a time from
// the start, or only its first and its last. A journal of a run with 300,000
// items is tens of megabytes; a list of runs needs two of its lines. Both
// read plain and compressed journals through JournalLines, so every line
// read is bounded in size.

#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "engine/journal/records.h"

namespace norvane::journal {

// Calls `visit` with each whole record in order, until it returns false.
// Lines that are not records (cut off by a kill, damaged) are passed over.
std::error_code ForEachRecord(const std::string& path,
                              const std::function<bool(const Record&)>& visit);

struct JournalEnds {
    std::optional<Record> first;  // nothing: the first line is not a record
    // The last whole line's record, read backwards from the end of the file
    // past the zero bytes a killed writer leaves after its last line and a
    // line cut off by a kill. A run's end is the last line of its journal;
    // a journal whose last record is no end is a killed (or running) run's.
    std::optional<Record> last;
};

std::error_code ReadJournalEnds(const std::string& path, JournalEnds& ends);

}  // namespace norvane::journal
