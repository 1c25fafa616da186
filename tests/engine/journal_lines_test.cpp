// Reading a journal line by line: each whole line with its offset, a line
// past the bound passed over, a cut-off last line told apart, and a line
// read again by its offset or from the end of the file.

#include "engine/journal/journal_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using journal::JournalLines;
using journal::kMaxJournalLine;

struct Read {
    std::vector<std::pair<std::uint64_t, std::string>> lines;  // "(too long)" for one passed over
    bool tornTail = false;
};

Read ReadAll(const std::string& path) {
    JournalLines lines;
    EXPECT_FALSE(lines.Open(path));
    Read read;
    std::string line;
    std::uint64_t offset = 0;
    bool tooLong = false;
    while (lines.Next(line, offset, tooLong)) {
        read.lines.emplace_back(offset, tooLong ? "(too long)" : line);
    }
    EXPECT_FALSE(lines.error());
    read.tornTail = lines.tornTail();
    return read;
}

std::string LastLineOf(const std::string& path) {
    JournalLines lines;
    EXPECT_FALSE(lines.Open(path));
    std::string line = "unset";
    EXPECT_FALSE(lines.LastLine(line));
    return line;
}

TEST(JournalLinesTest, WholeLinesComeWithTheirOffsetsAndALongOneIsPassedOver) {
    testing::TempDir dir;
    const std::string tooLong(kMaxJournalLine + 10, 'x');
    testing::WriteFile(dir / "j", "a\nbb\n" + tooLong + "\nccc\ndd");
    const Read read = ReadAll(dir / "j");
    const std::uint64_t afterLong = 5 + tooLong.size() + 1;
    const std::vector<std::pair<std::uint64_t, std::string>> expected = {
        {0, "a"}, {2, "bb"}, {5, "(too long)"}, {afterLong, "ccc"}};
    EXPECT_EQ(read.lines, expected);
    EXPECT_TRUE(read.tornTail);

    JournalLines lines;
    ASSERT_FALSE(lines.Open(dir / "j"));
    std::string again;
    EXPECT_FALSE(lines.LineAt(afterLong, again));
    EXPECT_EQ(again, "ccc");
    EXPECT_FALSE(lines.LineAt(2, again));
    EXPECT_EQ(again, "bb");
    EXPECT_TRUE(lines.LineAt(afterLong + 4, again));  // "dd" has no end
    // The cut-off line is not a whole line.
    EXPECT_EQ(LastLineOf(dir / "j"), "ccc");
}

TEST(JournalLinesTest, TheLastLineIsFoundFromTheEndAcrossReadChunks) {
    testing::TempDir dir;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"only\n", "only"},
        {"first\nsecond\n", "second"},
        {std::string(70000, 'a') + "\n" + std::string(70000, 'b') + "\n", std::string(70000, 'b')},
        {"start\n" + std::string(65530, 'c') + "\n", std::string(65530, 'c')},
    };
    for (const auto& [text, last] : cases) {
        testing::WriteFile(dir / "j", text);
        EXPECT_EQ(LastLineOf(dir / "j"), last) << text.size();
        const Read read = ReadAll(dir / "j");
        EXPECT_FALSE(read.tornTail);
        EXPECT_EQ(read.lines.empty() ? "" : read.lines.back().second, last);
    }
}

}  // namespace
}  // namespace norvane
