/*
 * Converts path bytes to text and back. PathText walks the bytes one sequence at a time, decoding
 * what ValidSequenceLength accepts and mapping a byte it refuses to a single code unit. PathBytes
 * scans the text's UTF-16 units, writes each unit in the escape range as one byte and encodes the
 * runs between them as UTF-8.
 */
#include "ui/path_text.h"

#include <cstddef>
#include <cstdint>

namespace norvane {
namespace {

// A refused byte is at least 0x80, since ASCII is accepted as it is, so base plus byte stays
// within U+DC80 to U+DCFF: 0xFF becomes U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at `at`, or 0 when the byte there does
// not start one. Overlong forms, surrogates and values above U+10FFFF are not
// valid.
std::size_t ValidSequenceLength(const std::string& bytes, std::size_t at) {
    const auto byte = [&bytes](std::size_t index) {
        return static_cast<std::uint8_t>(bytes[index]);
    };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Only the byte after the lead has a narrowed range: after 0xE0 anything below 0xA0 is
        // overlong, after 0xED anything above 0x9F is a surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // Refuses a sequence cut off by the end of the string before the checks below could read past
    // it.
    if (at + length > bytes.size()) {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t next = 2; next < length; ++next) {
        if (byte(at + next) < 0x80 || byte(at + next) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool IsEscapedByte(char16_t unit) {
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
}

}  // namespace

QString PathText(const std::string& bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t length = ValidSequenceLength(bytes, at);
        if (length == 0) {
            // One byte is consumed and the walk tries again at the next: E2 82 41 gives U+DCE2,
            // U+DC82 and then A.
            text +=
                QChar(static_cast<char16_t>(kEscapeBase + static_cast<std::uint8_t>(bytes[at])));
            ++at;
            continue;
        }
        text += QString::fromUtf8(bytes.data() + at, static_cast<qsizetype>(length));
        at += length;
    }
    return text;
}

std::string PathBytes(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart) {
            bytes += text.mid(runStart, end - runStart).toUtf8().toStdString();
        }
    };
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index].unicode();
        if (!IsEscapedByte(unit)) {
            continue;
        }
        flushRun(index);
        bytes += static_cast<char>(unit - kEscapeBase);
        runStart = index + 1;
    }
    // Writes the text after the last escaped unit, or the whole text when there was none.
    flushRun(text.size());
    return bytes;
}

}  // namespace norvane
