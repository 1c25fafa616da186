#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/log/run_log.h"
#include "engine/text/ascii_runs.h"

namespace norvane {
namespace {

struct Decoded {
    char32_t codePoint = 0;
    std::size_t length = 0;
};

// One well-formed UTF-8 sequence at the start of `bytes`, or nothing. Overlong
// forms, UTF-16 surrogates, code points above U+10FFFF and cut-off sequences
// are not well formed.
std::optional<Decoded> DecodeOne(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
        return Decoded{lead, 1};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1Fu;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0Fu;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07u;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (bytes.size() < length) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < smallest || surrogate || codePoint > 0x10FFFF) {
        return std::nullopt;
    }
    return Decoded{codePoint, length};
}

void AppendReference(std::string& out, std::uint32_t value) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    char digits[8];
    std::size_t count = 0;
    do {
        digits[count++] = kHexDigits[value & 0xFu];
        value >>= 4;
    } while (value != 0);
    out += "&#x";
    while (count > 0) {
        out += digits[--count];
    }
    out += ';';
}

// Characters that fit one ISO 8859-1 byte and cannot end or break a line.
bool IsPlainByte(char32_t codePoint) {
    return codePoint >= 0x20 && codePoint <= 0xFF && codePoint != 0x7F;
}

}  // namespace

void AppendEncodedLogText(std::string& out, std::string_view utf8Text) {
    while (!utf8Text.empty()) {
        // Printable ASCII, most of any path, is copied a run at a time.
        const std::size_t plain = PrintableAsciiRun(utf8Text);
        out.append(utf8Text.data(), plain);
        utf8Text.remove_prefix(plain);
        if (utf8Text.empty()) {
            break;
        }
        const auto decoded = DecodeOne(utf8Text);
        if (!decoded) {
            // One byte at a time, so the text after a broken sequence is read
            // as the characters it holds.
            AppendReference(out, 0xDC00u + static_cast<unsigned char>(utf8Text[0]));
            utf8Text.remove_prefix(1);
            continue;
        }
        if (IsPlainByte(decoded->codePoint)) {
            out += static_cast<char>(static_cast<unsigned char>(decoded->codePoint));
        } else {
            AppendReference(out, static_cast<std::uint32_t>(decoded->codePoint));
        }
        utf8Text.remove_prefix(decoded->length);
    }
}

std::string EncodeLogText(std::string_view utf8Text) {
    std::string out;
    out.reserve(utf8Text.size());
    AppendEncodedLogText(out, utf8Text);
    return out;
}

}  // namespace norvane
