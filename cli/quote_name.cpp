#include "cli/quote_name.h"

#include <cstdio>

#include "engine/journal/name_field.h"

namespace norvane::cli {
namespace {

constexpr std::string_view kShellSpecial = " !\"#$&'()*;<=>?[\\]^`{|}~";
// Characters double quotes do not protect.
constexpr std::string_view kSpecialInDoubleQuotes = "$`\\\"!";

// The length of the valid UTF-8 character at `at`, or 0 for a stray byte.
std::size_t CharacterLength(std::string_view name, std::size_t at) {
    for (std::size_t length = 1; length <= 4 && at + length <= name.size(); ++length) {
        if (journal::IsValidUtf8(name.substr(at, length))) {
            return length;
        }
    }
    return 0;
}

bool IsControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

std::string Escaped(unsigned char byte) {
    switch (byte) {
        case '\a':
            return "\\a";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        case '\v':
            return "\\v";
        default:
            break;
    }
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(byte));
    return octal;
}

// Printable runs in single quotes, everything else as $'\ooo' pieces:
// 'a'$'\n''b'.
std::string WithEscapes(std::string_view name) {
    // ls opens the quotes first, even when an escape comes at once: ''$'\t''x'.
    std::string quoted = "'";
    bool inQuotes = true;
    std::size_t at = 0;
    while (at < name.size()) {
        const auto byte = static_cast<unsigned char>(name[at]);
        const std::size_t length = CharacterLength(name, at);
        if (length == 0 || (length == 1 && IsControl(byte))) {
            if (inQuotes) {
                quoted += '\'';
                inQuotes = false;
            }
            quoted += "$'" + Escaped(byte) + "'";
            ++at;
            continue;
        }
        if (!inQuotes) {
            quoted += '\'';
            inQuotes = true;
        }
        if (byte == '\'') {
            quoted += "'\\''";
        } else {
            quoted.append(name.substr(at, length));
        }
        at += length;
    }
    if (inQuotes) {
        quoted += '\'';
    }
    return quoted;
}

}  // namespace

std::string QuoteLikeLs(std::string_view name) {
    if (name.empty()) {
        return "''";
    }
    bool special = false;
    bool singleQuote = false;
    bool unprintable = false;
    for (std::size_t at = 0; at < name.size();) {
        const auto byte = static_cast<unsigned char>(name[at]);
        const std::size_t length = CharacterLength(name, at);
        if (length == 0 || (length == 1 && IsControl(byte))) {
            unprintable = true;
            break;
        }
        special =
            special || (length == 1 && kShellSpecial.find(name[at]) != std::string_view::npos);
        singleQuote = singleQuote || byte == '\'';
        at += length;
    }
    if (unprintable) {
        return WithEscapes(name);
    }
    if (!special) {
        return std::string(name);
    }
    if (singleQuote && name.find_first_of(kSpecialInDoubleQuotes) == std::string_view::npos) {
        return "\"" + std::string(name) + "\"";
    }
    return WithEscapes(name);
}

}  // namespace norvane::cli
