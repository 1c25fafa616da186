#include "engine/metadata/export_sidecar.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "engine/metadata/date_text.h"

namespace norvane {
namespace {

// Exports write a few kilobytes; anything much larger is no sidecar of theirs.
constexpr std::size_t kMaxSidecarBytes = 256 * 1024;
// The field sits two levels down; a sidecar nests little deeper than that.
constexpr int kMaxDepth = 16;
// Exports cut a sidecar's name, ".json" included, to this many characters.
constexpr std::size_t kMaxNameCharacters = 51;
constexpr std::string_view kJson = ".json";
constexpr std::string_view kSupplemental = ".supplemental-metadata";

// The first `count` characters (not bytes) of UTF-8 text.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if ((byte & 0xC0) != 0x80) {
            if (characters == count) {
                return text.substr(0, at);
            }
            ++characters;
        }
    }
    return text;
}

// `base`, cut to `room` characters, then `ending` and ".json".
std::string JsonName(std::string_view base, std::string_view ending,
                     std::size_t room = kMaxNameCharacters - kJson.size()) {
    std::string name(FirstCharacters(base, room));
    name += ending;
    name += kJson;
    return name;
}

// "(1)" at the end of a picture's stem: the number an export gives a second
// picture of one name. Its length, or 0.
std::size_t CopyNumberLength(std::string_view stem) {
    if (stem.size() < 3 || stem.back() != ')') {
        return 0;
    }
    const std::size_t open = stem.rfind('(');
    if (open == std::string_view::npos || open + 2 == stem.size()) {
        return 0;
    }
    const std::string_view digits = stem.substr(open + 1, stem.size() - open - 2);
    const bool allDigits =
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    return allDigits ? stem.size() - open : 0;
}

void AddOnce(std::vector<std::string>& names, std::string name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
    }
}

// Reads photoTakenTime.timestamp as the parser goes, keeping nothing else,
// and stops the parse at a nesting deeper than a sidecar's.
class TakenTimeReader : public nlohmann::json_sax<nlohmann::json> {
public:
    std::optional<std::int64_t> takenTime() const { return m_takenTime; }

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t value) override {
        if (AtTimestamp()) {
            m_takenTime = value;
        }
        return true;
    }
    bool number_unsigned(number_unsigned_t value) override {
        if (AtTimestamp() && value <= static_cast<number_unsigned_t>(INT64_MAX)) {
            m_takenTime = static_cast<std::int64_t>(value);
        }
        return true;
    }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t& value) override {
        if (AtTimestamp()) {
            m_takenTime = DigitsValue(value);
        }
        return true;
    }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Enter(true); }
    bool start_array(std::size_t) override { return Enter(false); }
    bool end_object() override { return Leave(); }
    bool end_array() override { return Leave(); }
    bool key(string_t& value) override {
        if (m_depth == 1) {
            m_topKey = value;
        }
        m_key = value;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        m_takenTime.reset();
        return false;
    }

private:
    bool Enter(bool isObject) {
        if (++m_depth > kMaxDepth) {
            m_takenTime.reset();
            return false;
        }
        if (m_depth == 2) {
            m_inTakenTime = isObject && m_topKey == "photoTakenTime";
        }
        m_key.clear();
        return true;
    }
    bool Leave() {
        if (m_depth == 2) {
            m_inTakenTime = false;
        }
        --m_depth;
        m_key.clear();
        return true;
    }
    bool AtTimestamp() const { return m_depth == 2 && m_inTakenTime && m_key == "timestamp"; }

    // A string of at most 18 decimal digits, as exports write the time.
    static std::optional<std::int64_t> DigitsValue(const std::string& text) {
        if (text.empty() || text.size() > 18) {
            return std::nullopt;
        }
        std::int64_t value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        return value;
    }

    int m_depth = 0;
    bool m_inTakenTime = false;
    std::string m_topKey;
    std::string m_key;
    std::optional<std::int64_t> m_takenTime;
};

// The whole text of a small regular file, or none.
std::optional<std::string> ReadSmallFile(int folderFd, const std::string& name) {
    // O_NONBLOCK: a pipe under a sidecar's name must not hang the run.
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(folderFd, name.c_str(), kFlags | O_NOATIME);
    if (fd < 0 && errno == EPERM) {
        fd = ::openat(folderFd, name.c_str(), kFlags);
    }
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<std::uint64_t>(status.st_size) <= kMaxSidecarBytes) {
        // One byte more than the file has, to see it grow meanwhile.
        std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
        std::size_t filled = 0;
        while (filled < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
        if (filled < bytes.size()) {
            bytes.resize(filled);
            text = std::move(bytes);
        }
    }
    ::close(fd);
    return text;
}

}  // namespace

std::vector<std::string> ExportSidecarNames(std::string_view name) {
    std::vector<std::string> names;
    for (const std::string_view ending : {std::string_view{}, kSupplemental}) {
        std::string full(name);
        full += ending;
        full += kJson;
        AddOnce(names, std::move(full));
        AddOnce(names, JsonName(std::string(name) + std::string(ending), {}));
    }
    const std::size_t dot = name.rfind('.');
    const std::string_view stem = name.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
    if (const std::size_t length = CopyNumberLength(stem)) {
        const std::string_view number = stem.substr(stem.size() - length);
        std::string original(stem.substr(0, stem.size() - length));
        original += extension;
        // The number goes after the cut name, or the name is cut to leave
        // room for it: exports have done both.
        const std::size_t shorter = kMaxNameCharacters - kJson.size() - number.size();
        for (const std::string& base : {original, original + std::string(kSupplemental)}) {
            AddOnce(names, JsonName(base, number));
            AddOnce(names, JsonName(base, number, shorter));
        }
    }
    return names;
}

std::optional<std::int64_t> TakenTimeInSidecarText(std::string_view text) {
    TakenTimeReader reader;
    try {
        if (!nlohmann::json::sax_parse(text.begin(), text.end(), &reader)) {
            return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return reader.takenTime();
}

std::optional<TakenDate> ReadExportSidecarDate(
    int folderFd, std::string_view name, const std::function<bool(std::string_view)>& listed) {
    for (const std::string& candidate : ExportSidecarNames(name)) {
        if (listed && !listed(candidate)) {
            continue;
        }
        const std::optional<std::string> text = ReadSmallFile(folderFd, candidate);
        if (!text) {
            continue;
        }
        // Zero is what an export writes for a time it does not know.
        const std::optional<std::int64_t> seconds = TakenTimeInSidecarText(*text);
        if (seconds && *seconds != 0) {
            return LocalDateOfInstant(*seconds);
        }
    }
    return std::nullopt;
}

}  // namespace norvane
