#include "cli/quote_name.h"

#include <locale.h>
#include <wctype.h>

#include <cstdio>

namespace norvane::cli {
namespace {

// Special to a shell anywhere in a word.
constexpr std::string_view kShellSpecial = " !\"$&'()*;<=>?[\\^`|";
// Special at the start of a word only: a comment, the home folder.
constexpr std::string_view kSpecialFirst = "#~";
// Special as a word of their own.
constexpr std::string_view kSpecialAlone = "{}";
// What may stand in double quotes as it is: letters, digits, these, a
// space, the single quote and every printable character beyond ASCII.
constexpr std::string_view kSafeInDoubleQuotes = "%+,-./:@]_ '";

// One character of the name: a code point and its bytes, or one byte that
// is not part of valid UTF-8 (code point -1).
struct Character {
    long codePoint = -1;
    std::size_t length = 1;
};

Character NextCharacter(std::string_view name, std::size_t at) {
    const auto lead = static_cast<unsigned char>(name[at]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    long codePoint = 0;
    long smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        return {};
    }
    if (at + length > name.size()) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(name[at + i]);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {};
    }
    return {codePoint, length};
}

// Printable as the UTF-8 locale every system has judges it, whatever locale
// the program runs in.
bool IsPrintable(long codePoint) {
    if (codePoint < 0) {
        return false;
    }
    if (codePoint < 0x80) {
        return codePoint >= 0x20 && codePoint < 0x7F;
    }
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return utf8 != nullptr && ::iswprint_l(static_cast<wint_t>(codePoint), utf8) != 0;
}

bool Contains(std::string_view set, char c) {
    return set.find(c) != std::string_view::npos;
}

bool IsAsciiAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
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

// What the name needs.
struct NameNeeds {
    bool quotes = false;   // a space, a shell character or an escape
    bool escapes = false;  // characters that cannot be shown as they are
    bool singleQuote = false;
    bool fitsDoubleQuotes = true;  // nothing that double quotes would change
};

NameNeeds NeedsOf(std::string_view name) {
    NameNeeds needs;
    for (std::size_t at = 0; at < name.size();) {
        const Character character = NextCharacter(name, at);
        const char c = name[at];
        if (!IsPrintable(character.codePoint)) {
            needs.quotes = needs.escapes = true;
            needs.fitsDoubleQuotes = false;
        } else if (character.length > 1) {
            // Printable beyond ASCII: shown as it is, in any quotes.
        } else {
            needs.quotes = needs.quotes || Contains(kShellSpecial, c) ||
                           (at == 0 && Contains(kSpecialFirst, c)) ||
                           (name.size() == 1 && Contains(kSpecialAlone, c));
            needs.singleQuote = needs.singleQuote || c == '\'';
            needs.fitsDoubleQuotes = needs.fitsDoubleQuotes &&
                                     (IsAsciiAlphanumeric(c) || Contains(kSafeInDoubleQuotes, c));
        }
        at += character.length;
    }
    return needs;
}

// In single quotes; a single quote as '\'' and what cannot be shown as
// $'\n' pieces: 'a'$'\n''b'.
std::string InSingleQuotes(std::string_view name) {
    std::string quoted = "'";
    bool inEscape = false;
    for (std::size_t at = 0; at < name.size();) {
        const Character character = NextCharacter(name, at);
        if (!IsPrintable(character.codePoint)) {
            if (!inEscape) {
                quoted += "'$'";
                inEscape = true;
            }
            for (std::size_t i = 0; i < character.length; ++i) {
                quoted += Escaped(static_cast<unsigned char>(name[at + i]));
            }
        } else if (name[at] == '\'') {
            quoted += "'\\''";
            inEscape = false;
        } else {
            if (inEscape) {
                quoted += "''";
                inEscape = false;
            }
            quoted.append(name.substr(at, character.length));
        }
        at += character.length;
    }
    quoted += '\'';
    return quoted;
}

}  // namespace

std::string QuoteLikeLs(std::string_view name) {
    if (name.empty()) {
        return "''";
    }
    const NameNeeds needs = NeedsOf(name);
    if (!needs.quotes && !needs.singleQuote) {
        return std::string(name);
    }
    if (needs.singleQuote && needs.fitsDoubleQuotes) {
        return "\"" + std::string(name) + "\"";
    }
    return InSingleQuotes(name);
}

}  // namespace norvane::cli
