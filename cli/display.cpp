/*
 * Turns paths, byte counts and times into text for messages; each function works on its arguments
 * alone and shares no state with the others.
 */
#include "cli/display.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace norvane::cli {

std::string DisplayPath(std::string_view path) {
    std::string shown;
    shown.reserve(path.size());
    for (char c : path) {
        // The cast keeps a negative char out of the < 0x20 test, so the bytes of a UTF-8 name from
        // 0x80 up pass through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Room for four characters and the closing NUL: byte 0x1B becomes \x1B.
            std::array<char, 5> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\x%02X", byte);
            shown += escaped.data();
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string DisplaySize(std::uint64_t bytes) {
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string DisplayTime(const std::optional<TimeStamp>& stamp) {
    if (!stamp) {
        return "unknown";
    }
    const auto seconds = static_cast<std::time_t>(stamp->seconds);
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) {
        return "unknown";
    }
    std::array<char, 64> text{};
    if (std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &local) == 0) {
        return "unknown";
    }
    return text.data();
}

std::string ReadableTime(const std::string& started) {
    // The cuts below reach up to character 19, the end of the seconds; a shorter text comes back
    // as it is.
    if (started.size() < 19) {
        return started;
    }
    return started.substr(0, 10) + " " + started.substr(11, 8) + " UTC";
}

}  // namespace norvane::cli
