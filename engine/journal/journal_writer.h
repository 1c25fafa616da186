#pragma once

// Writes one journal: each record is one line, sent with one write on a file
// opened for appending (a record held back goes out in the same write as the
// one after it), so a kill leaves at most the last line cut off and never a
// torn line in the middle.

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
    // Holds `record` back until the next Append or Close, which write it in
    // the same write as their own: for what happened after an action, which
    // a reader must be able to do without (a kill may come before any write
    // after the action anyway), this halves the writes of a run. An error
    // writing it is reported by the Append or Close that sends it.
    std::error_code AppendLater(const Record& record);
    std::error_code Close();

    bool isOpen() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }

private:
    std::error_code Write(std::string& lines);

    int m_fd = -1;
    std::string m_path;
    std::string m_held;       // lines held back by AppendLater, each with its '\n'
    std::error_code m_error;  // the first failure; every later Append reports it
};

}  // namespace norvane::journal
