#pragma once

// Writes one journal: each record is one line, sent with one write on a file
// opened for appending, so a kill leaves at most the last line cut off and
// never a torn line in the middle.

#include <string>
#include <system_error>

#include "engine/journal/records.h"

namespace norvane::journal {

class JournalWriter {
public:
    JournalWriter() = default;
    ~JournalWriter();
    JournalWriter(JournalWriter&& other) noexcept;
    JournalWriter& operator=(JournalWriter&& other) noexcept;
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Makes the new file `path` (and its missing folders); an existing file
    // is never written into. A writer that failed to open fails every Append.
    std::error_code Open(const std::string& path);

    // The record is in the file when this returns without error; a caller
    // that is about to move an item must not move it otherwise.
    std::error_code Append(const Record& record);
    std::error_code Close();

    bool isOpen() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
    std::error_code m_error;  // the first failure; every later Append reports it
};

}  // namespace norvane::journal
