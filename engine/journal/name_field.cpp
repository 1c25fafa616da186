/*
 * Stores file names in JSON records without losing bytes, since a name need not be valid UTF-8
 * while JSON text must be. PutName writes valid names as they are and others as Base64 under a key
 * with a suffix; TakeName looks for both forms. The UTF-8 test thus decides the form, and the
 * Base64 pair must be exact inverses.
 */
#include "engine/journal/name_field.h"

#include <array>
#include <cstdint>

#include "engine/text/ascii_runs.h"

namespace norvane::journal {
namespace {

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::string_view kBase64Suffix = "B64";

// Gives -1 for a character outside the alphabet, '=' included; DecodeBase64 handles padding before
// it asks.
int Base64Value(char c) {
    const auto at = kBase64Alphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The length of the UTF-8 sequence that `lead` starts, or 0 for a byte that
// cannot start one.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Only a shortcut: an ASCII byte left over is still accepted below as a sequence of length
        // 1.
        i += AsciiRun(bytes.substr(i));
        if (i == bytes.size()) {
            break;
        }
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = SequenceLength(lead);
        // A sequence cut off by the end of the text is refused here, before its missing bytes are
        // read.
        if (length == 0 || i + length > bytes.size()) {
            return false;
        }
        // The mask keeps the lead byte's own bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4. For
        // C3 A9 that leaves 3, and the next byte adds six bits: 3 << 6 | 0x29 is 0xE9.
        std::uint32_t code = length == 1 ? lead : (lead & (0x7Fu >> length));
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF
        // are not UTF-8 text, and JSON writers refuse them.
        static constexpr std::array<std::uint32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
        // Indexed by length: E0 80 80 decodes to 0, below the 0x800 that three bytes must reach,
        // and is refused.
        if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string EncodeBase64(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 because size() - 2 would wrap around for texts shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts through unsigned char matter: a negative char would spread its sign over the
        // bits of the other bytes.
        const std::uint32_t group =
            static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
            static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
            static_cast<unsigned char>(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) {
            text += kBase64Alphabet[(group >> shift) & 0x3F];
        }
    }
    const std::size_t rest = bytes.size() - i;
    // One or two bytes are left, padded to four characters: "M" (0x4D) gives 19 and 16, so "TQ==".
    if (rest > 0) {
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]))
                              << 16;
        if (rest == 2) {
            group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        }
        text += kBase64Alphabet[(group >> 18) & 0x3F];
        text += kBase64Alphabet[(group >> 12) & 0x3F];
        text += rest == 2 ? kBase64Alphabet[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    // Unpadded text is refused; empty text passes and decodes to no bytes.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t group = 0;
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            int value = 0;
            // '=' is accepted only as the third or fourth character of the last group, and nothing
            // else may follow it: "TQ=x" is refused.
            if (c == '=' && last && k >= 2) {
                ++padding;
            } else if (padding > 0 || (value = Base64Value(c)) < 0) {
                return std::nullopt;
            }
            // Padding adds six zero bits, so the real bytes keep their places: "TQ==" gives
            // 0x4D0000, whose top byte is "M". The padding count then says how many bytes to leave
            // out.
            group = group << 6 | static_cast<std::uint32_t>(value);
        }
        bytes += static_cast<char>((group >> 16) & 0xFF);
        if (padding < 2) {
            bytes += static_cast<char>((group >> 8) & 0xFF);
        }
        if (padding < 1) {
            bytes += static_cast<char>(group & 0xFF);
        }
    }
    return bytes;
}

// With the key "name", a valid name goes under "name" and any other under "nameB64". The call does
// not remove the other form if the record already has it.
void PutName(nlohmann::json& record, const std::string& key, const std::string& name) {
    if (IsValidUtf8(name)) {
        record[key] = name;
    } else {
        record[key + std::string(kBase64Suffix)] = EncodeBase64(name);
    }
}

std::optional<std::string> TakeName(const nlohmann::json& record, const std::string& key) {
    // The plain form wins when both are present. A plain value that is not a string is passed
    // over, and the encoded one is tried.
    if (const auto text = record.find(key); text != record.end() && text->is_string()) {
        return text->get<std::string>();
    }
    const auto encoded = record.find(key + std::string(kBase64Suffix));
    if (encoded == record.end() || !encoded->is_string()) {
        return std::nullopt;
    }
    return DecodeBase64(encoded->get<std::string>());
}

}  // namespace norvane::journal
