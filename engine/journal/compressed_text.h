#pragma once

// The text of a compressed journal (see compressed_layout.h), read as a
// stream from its start, a line at a time by where it begins, or its last
// line from the last member alone. What is held is bounded: a read piece,
// and at most two inflated members of a line's length at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

namespace norvane::journal {

// Why a compressed journal cannot be read.
enum class CompressedProblem {
    Damaged = 1,  // not whole gzip, or a member does not inflate
    NotLaidOut,   // gzip, but without the members a journal is kept in
};

std::error_code make_error_code(CompressedProblem problem);

class CompressedText {
public:
    CompressedText();
    ~CompressedText();
    CompressedText(const CompressedText&) = delete;
    CompressedText& operator=(const CompressedText&) = delete;

    // Reads the open file `fd` (which stays the caller's) from now on, and
    // checks that it begins as a compressed journal does; before the other
    // calls.
    std::error_code Open(int fd);

    // The next bytes of the text, into `into`: `got` is 0 at its end.
    std::error_code Read(char* into, std::size_t size, std::size_t& got);

    // The line that begins at `offset` in the text, without its '\n';
    // illegal_byte_sequence when no whole line of at most `maxLine` bytes
    // begins there.
    std::error_code LineAt(std::uint64_t offset, std::size_t maxLine, std::string& line) const;

    // The text's last line, without its '\n', from the last member.
    std::error_code LastLine(std::size_t maxLine, std::string& line) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace norvane::journal

namespace std {
template <>
struct is_error_code_enum<norvane::journal::CompressedProblem> : true_type {};
}  // namespace std
