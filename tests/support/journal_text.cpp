/*
 * Reads a journal as text, through zlib or straight from disk as the ending of its path decides,
 * and puts an edited one back in plain form, so "x.gz" goes in and "x" comes back.
 */
#include "tests/support/journal_text.h"

#include <unistd.h>
#include <zlib.h>

#include <stdexcept>

#include "tests/support/temp_tree.h"

namespace norvane::testing {
namespace {

constexpr std::string_view kCompressed = ".gz";

bool IsCompressed(const std::string& path) {
    // Strictly longer, so a file named just ".gz" counts as plain and cutting the ending never
    // leaves an empty name.
    return path.size() > kCompressed.size() &&
           path.compare(path.size() - kCompressed.size(), kCompressed.size(), kCompressed) == 0;
}

}  // namespace

std::string ReadJournalText(const std::string& path) {
    if (!IsCompressed(path)) {
        return ReadFile(path);
    }
    gzFile file = ::gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw std::runtime_error(path + " cannot be opened");
    }
    std::string text;
    char buffer[65536];
    int got = 0;
    while ((got = ::gzread(file, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::gzclose(file);
    // gzread gives 0 at the end of the data and a negative number on an error.
    if (got != 0) {
        throw std::runtime_error(path + " does not inflate");
    }
    return text;
}

std::string WritePlainJournal(const std::string& path, const std::string& text) {
    const std::string plain =
        IsCompressed(path) ? path.substr(0, path.size() - kCompressed.size()) : path;
    WriteFile(plain, text);
    ::unlink((plain + std::string(kCompressed)).c_str());
    return plain;
}

}  // namespace norvane::testing
