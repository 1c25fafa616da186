#pragma once

// A journal read one line at a time, whether it is plain or compressed (a
// finished run's, see compressed_layout.h): only the line at hand and one
// read buffer are held, however long the journal is, and each line's offset
// in the text is given so that the line can be read again later without
// reading the rest. Its first line and its last are read directly.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/unique_fd.h"

namespace norvane::journal {

class CompressedText;

// No record comes near this (a sound journal's lines are a few paths long);
// a longer line is damage, and is passed over without being held.
inline constexpr std::size_t kMaxJournalLine = 16 * 1024 * 1024;

class JournalLines {
public:
    JournalLines();
    ~JournalLines();
    JournalLines(JournalLines&& other) noexcept;
    JournalLines& operator=(JournalLines&& other) noexcept;

    // A name that ends in ".gz" is a compressed journal's. A plain journal
    // that is gone when it is opened is looked for compressed: a finished
    // run's journal is replaced by that form, perhaps since it was listed.
    std::error_code Open(const std::string& path);

    // The next whole line, without its '\n', and where it begins in the
    // text. False at the end of the text or on an error (see error()). A
    // line longer than kMaxJournalLine comes back empty with `tooLong` set.
    bool Next(std::string& line, std::uint64_t& offset, bool& tooLong);

    // Whether the text ended in a line without its '\n' (a writer cut off).
    bool tornTail() const { return m_tornTail; }
    std::error_code error() const { return m_error; }

    // The line that begins at `offset`, read again; illegal_byte_sequence
    // when no whole line begins there.
    std::error_code LineAt(std::uint64_t offset, std::string& line) const;
    // The last whole line, read from the end: past the zero bytes a killed
    // writer leaves after its last line, and a line cut off by a kill. Empty
    // when there is none, or when it is longer than kMaxJournalLine.
    std::error_code LastLine(std::string& line) const;

private:
    bool Fill();
    std::error_code ReadMore(char* into, std::size_t size, std::size_t& got);

    UniqueFd m_fd;
    std::unique_ptr<CompressedText> m_compressed;  // none for a plain journal
    std::string m_buffer;
    std::size_t m_begin = 0;       // the first byte of m_buffer not yet given out
    std::uint64_t m_bufferAt = 0;  // the text offset of m_buffer[0]
    bool m_atEnd = false;
    bool m_tornTail = false;
    std::error_code m_error;
};

}  // namespace norvane::journal
