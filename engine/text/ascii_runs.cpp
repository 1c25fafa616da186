#include "engine/text/ascii_runs.h"

#include <cstdint>
#include <cstring>

namespace norvane {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t Word(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Non-zero when a byte of `word` is below `limit` (at most 0x80). A byte with
// its high bit set never counts; the answer for the word as a whole is exact.
std::uint64_t AnyBelow(std::uint64_t word, unsigned limit) {
    return (word - kOnes * limit) & ~word & kHighBits;
}

// Non-zero when a byte of `word` equals `value`.
std::uint64_t AnyEqual(std::uint64_t word, unsigned value) {
    return AnyBelow(word ^ (kOnes * value), 1);
}

template <typename WordIsPlain, typename ByteIsPlain>
std::size_t PlainRun(std::string_view text, WordIsPlain wordIsPlain, ByteIsPlain byteIsPlain) {
    std::size_t length = 0;
    while (length + sizeof(std::uint64_t) <= text.size() &&
           wordIsPlain(Word(text.data() + length))) {
        length += sizeof(std::uint64_t);
    }
    while (length < text.size() && byteIsPlain(static_cast<unsigned char>(text[length]))) {
        ++length;
    }
    return length;
}

}  // namespace

std::size_t AsciiRun(std::string_view text) {
    return PlainRun(
        text, [](std::uint64_t word) { return (word & kHighBits) == 0; },
        [](unsigned char byte) { return byte < 0x80; });
}

std::size_t PrintableAsciiRun(std::string_view text) {
    return PlainRun(
        text,
        [](std::uint64_t word) {
            return ((word & kHighBits) | AnyBelow(word, 0x20) | AnyEqual(word, 0x7F)) == 0;
        },
        [](unsigned char byte) { return byte >= 0x20 && byte < 0x7F; });
}

std::size_t PlainJsonRun(std::string_view text) {
    return PlainRun(
        text,
        [](std::uint64_t word) {
            return (AnyBelow(word, 0x20) | AnyEqual(word, '"') | AnyEqual(word, '\\')) == 0;
        },
        [](unsigned char byte) { return byte >= 0x20 && byte != '"' && byte != '\\'; });
}

}  // namespace norvane
