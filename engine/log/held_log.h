#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/log/run_log.h"

namespace norvane {

// The run log as one run writes it, the sort and the undo alike. The log is
// opened at the first line and stays open to the end. The run's first line
// is written at once, so a log that cannot be opened or written stops the
// run before anything moves; later lines are held back and go out together,
// 64 KiB at a time and at the end, since a write per line would cost as much
// as the move itself. The run journal, not the log, holds each move's intent
// before the move.
class HeldLog {
public:
    // Lines held back beyond this go out at once: a kill loses at most this
    // much of the log's tail, and a run keeps little in memory.
    static constexpr std::size_t kMostHeldBackBytes = 64 * 1024;

    explicit HeldLog(std::string path);
    // Writes out the lines still held back, however the run ends (an error
    // unwinding it included), so that none is lost.
    ~HeldLog();
    HeldLog(const HeldLog&) = delete;
    HeldLog& operator=(const HeldLog&) = delete;

    // Appends a line, given in parts, which spares joining them first. False
    // when lines could not be written: the run then stops, and nothing more
    // may be moved.
    bool WriteLine(std::initializer_list<std::string_view> parts);
    // A line that reports what is done: held back like any line after the
    // first, but never the one that opens the log.
    void WriteLineLater(std::string_view text);
    // Writes out the lines held back, then closes the log; a failure of
    // either counts as a log failure. A later line opens the log again.
    void Close();

    std::error_code error() const { return m_error; }
    const std::string& path() const { return m_path; }

private:
    bool WriteHeldBackLines();

    std::string m_path;
    std::optional<RunLog> m_log;
    std::string m_lines;  // encoded, not yet written
    std::error_code m_error;
};

}  // namespace norvane
