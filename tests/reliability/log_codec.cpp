/*
 * Turns path bytes into the run log's text and back, and takes a whole log apart into lines.
 * Encoding walks the input one UTF-8 sequence at a time and writes each code point as one byte or
 * as a numeric reference; decoding looks for a reference at each position before it takes a plain
 * byte. Log parsing sorts lines by kind but leaves names encoded and placements unsplit, so
 * splitting and decoding are separate calls for the caller to make. No state is kept between
 * calls.
 */
#include "tests/reliability/log_codec.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace norvane::reliability {
namespace {

// The caller keeps the value within U+10FFFF; ReferenceAt refuses larger ones. U+20AC takes the
// three-byte branch: 0xE0 | 2, 0x80 | 2, 0x80 | 0x2C, which is E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at `at` and its code point.
std::optional<std::pair<std::size_t, std::uint32_t>> WellFormedAt(std::string_view bytes,
                                                                  std::size_t at) {
    // `at` must lie inside `bytes`, because the lead is read before a length is checked;
    // EncodeLogName's loop condition ensures that. The cast keeps bytes from 0x80 up from turning
    // negative where char is signed.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return std::pair<std::size_t, std::uint32_t>{1, lead};
    }
    // Table 3-7 of the Unicode standard: the allowed range of the second byte
    // depends on the lead, which rules out overlong forms and surrogates.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 could start nothing but overlong forms of ASCII, so they fall to the last
    // branch with stray continuation bytes and leads from 0xF5 up.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        // 0x8F after 0xF4 ends the range at U+10FFFF.
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return std::nullopt;
    }
    // Must come before byte(1) is read: for a name ending in E2 82 the length is 3 but two bytes
    // remain.
    if (at + length > bytes.size()) {
        return std::nullopt;
    }
    if (byte(1) < low || byte(1) > high) {
        return std::nullopt;
    }
    // The lead carries 5, 4 or 3 payload bits for lengths 2, 3 and 4, and each continuation byte
    // adds 6. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    std::uint32_t codePoint = lead & (length == 2 ? 0x1Fu : length == 3 ? 0x0Fu : 0x07u);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        codePoint = (codePoint << 6) | (byte(i) & 0x3Fu);
    }
    return std::pair<std::size_t, std::uint32_t>{length, codePoint};
}

void AppendReference(std::string& out, std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "&#x%X;", value);
    out += text;
}

// "&#xH;" at `at`: its length and value.
std::optional<std::pair<std::size_t, std::uint32_t>> ReferenceAt(std::string_view text,
                                                                 std::size_t at) {
    if (text.substr(at, 3) != "&#x") {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    std::size_t i = at + 3;
    std::size_t digits = 0;
    // Reads up to a seventh digit so that a number that is too long is refused, not cut short;
    // seven hex digits still fit in 32 bits.
    for (; i < text.size() && digits <= 6; ++i, ++digits) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            value = value * 16 + static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            value = value * 16 + static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            break;
        }
    }
    // A refusal is not an error: DecodeLogText then takes the '&' as a plain character. Lower-case
    // digits end the loop above, so "&#xe9;" stays as it is.
    if (digits == 0 || digits > 6 || i >= text.size() || text[i] != ';' || value > 0x10FFFF) {
        return std::nullopt;
    }
    return std::pair<std::size_t, std::uint32_t>{i + 1 - at, value};
}

}  // namespace

std::string EncodeLogName(std::string_view bytes) {
    std::string out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto sequence = WellFormedAt(bytes, at);
        if (!sequence) {
            // A refused byte is at least 0x80, since ASCII is accepted, so the value falls in
            // U+DC80..U+DCFF. Well-formed UTF-8 cannot yield those surrogates, which keeps the
            // mark distinct. Moving on by one byte lets a good sequence right after it be
            // recognised.
            AppendReference(out, 0xDC00u + static_cast<unsigned char>(bytes[at]));
            ++at;
            continue;
        }
        const auto [length, codePoint] = *sequence;
        // The test is on the code point, not on the bytes: C3 A9 becomes the single byte E9.
        if (codePoint >= 0x20 && codePoint <= 0xFF && codePoint != 0x7F) {
            out += static_cast<char>(static_cast<unsigned char>(codePoint));
        } else {
            AppendReference(out, codePoint);
        }
        at += length;
    }
    return out;
}

std::string DecodeLogText(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        if (const auto reference = ReferenceAt(text, at)) {
            const auto [length, value] = *reference;
            // This range stands for raw bytes: 0xDCFF gives back FF, where AppendUtf8 would write
            // three bytes.
            if (value >= 0xDC80 && value <= 0xDCFF) {
                out += static_cast<char>(static_cast<unsigned char>(value - 0xDC00));
            } else {
                AppendUtf8(out, value);
            }
            at += length;
            continue;
        }
        // A plain byte is a code point here, so E9 becomes C3 A9.
        AppendUtf8(out, static_cast<unsigned char>(text[at]));
        ++at;
    }
    return out;
}

ParsedLog ParseLog(std::string_view bytes) {
    ParsedLog parsed;
    std::size_t start = 0;
    for (;;) {
        // Splitting on the pair leaves a lone CR or LF inside the line, where the control byte
        // check reports it.
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string_view::npos) {
            parsed.tornTail = std::string(bytes.substr(start));
            break;
        }
        LogLine line;
        line.text = std::string(bytes.substr(start, end - start));
        start = end + 2;
        for (const char c : line.text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) {
                char what[96];
                std::snprintf(what, sizeof what, "line %zu holds the raw control byte 0x%02X",
                              parsed.lines.size() + 1, byte);
                // One report per line is enough; the line is still classified and kept.
                parsed.problems.push_back(what);
                break;
            }
        }
        const std::string_view text = line.text;
        // The prefixes are tried before the separator because a folder name may itself hold " to
        // ".
        if (text.substr(0, kFileDonePrefix.size()) == kFileDonePrefix) {
            line.kind = LogLineKind::FileDone;
            line.folder = std::string(text.substr(kFileDonePrefix.size()));
        } else if (text.substr(0, kTreeDonePrefix.size()) == kTreeDonePrefix) {
            line.kind = LogLineKind::TreeDone;
            line.folder = std::string(text.substr(kTreeDonePrefix.size()));
        } else if (text.find(kPlacementSeparator) != std::string_view::npos) {
            line.kind = LogLineKind::Placement;
        } else {
            parsed.problems.push_back("line " + std::to_string(parsed.lines.size() + 1) +
                                      " has no known form");
        }
        if ((line.kind == LogLineKind::FileDone || line.kind == LogLineKind::TreeDone) &&
            (line.folder.empty() || line.folder.back() != '/')) {
            parsed.problems.push_back("line " + std::to_string(parsed.lines.size() + 1) +
                                      " names a folder without its trailing '/'");
        }
        parsed.lines.push_back(std::move(line));
    }
    return parsed;
}

std::vector<std::pair<std::string, std::string>> PlacementSplits(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> splits;
    // Moving on by one, not by the separator's length, also finds overlapping candidates: " to  to
    // " matches at 0 and at 4.
    for (std::size_t at = text.find(kPlacementSeparator); at != std::string_view::npos;
         at = text.find(kPlacementSeparator, at + 1)) {
        splits.emplace_back(std::string(text.substr(0, at)),
                            std::string(text.substr(at + kPlacementSeparator.size())));
    }
    return splits;
}

}  // namespace norvane::reliability
