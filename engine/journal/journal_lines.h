#pragma once

// A journal read one line at a time: only the line at hand and one read
// buffer are held, however long the journal is, and each line's offset is
// given so that the line can be read again later without reading the rest.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/unique_fd.h"

namespace norvane::journal {

// No record comes near this; a longer line is damage, and is passed over
// without being held.
inline constexpr std::size_t kMaxJournalLine = std::size_t{1} << 20;

class JournalLines {
public:
    std::error_code Open(const std::string& path);

    // The next whole line, without its '\n', and where it begins in the
    // file. False at the end of the file or on an error (see error()). A
    // line longer than kMaxJournalLine comes back empty with `tooLong` set.
    bool Next(std::string& line, std::uint64_t& offset, bool& tooLong);

    // Whether the file ended in a line without its '\n' (a writer cut off).
    bool tornTail() const { return m_tornTail; }
    std::error_code error() const { return m_error; }

    // The line that begins at `offset`, read again from the file.
    std::error_code LineAt(std::uint64_t offset, std::string& line) const;
    // The file's last whole line, read from its end: empty when there is
    // none, or when it is longer than kMaxJournalLine.
    std::error_code LastLine(std::string& line) const;

private:
    bool Fill();

    UniqueFd m_fd;
    std::string m_buffer;
    std::size_t m_begin = 0;       // the first byte of m_buffer not yet given out
    std::uint64_t m_bufferAt = 0;  // the file offset of m_buffer[0]
    bool m_atEnd = false;
    bool m_tornTail = false;
    std::error_code m_error;
};

}  // namespace norvane::journal
