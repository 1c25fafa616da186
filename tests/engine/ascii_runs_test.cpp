#include "engine/text/ascii_runs.h"

#include <gtest/gtest.h>

#include <string>

namespace norvane {
namespace {

struct RunFinder {
    const char* name;
    std::size_t (*run)(std::string_view);
    bool (*isPlain)(unsigned char);
};

// Every byte value at every place of the first three eight-byte words, among
// fillers that are plain for each finder: the run ends at the first byte
// that is not plain, whether the word-at-a-time scan or the tail finds it.
TEST(AsciiRunsTest, EachRunEndsAtTheFirstByteThatIsNotPlain) {
    const RunFinder finders[] = {
        {"AsciiRun", AsciiRun, [](unsigned char b) { return b < 0x80; }},
        {"PrintableAsciiRun", PrintableAsciiRun,
         [](unsigned char b) { return b >= 0x20 && b < 0x7F; }},
        {"PlainJsonRun", PlainJsonRun,
         [](unsigned char b) { return b >= 0x20 && b != '"' && b != '\\'; }},
    };
    // Next to a stopper, fillers whose bytes borrow or carry the most.
    for (const char filler : {' ', '!', '#', '[', ']', '~', 'a'}) {
        for (const RunFinder& finder : finders) {
            for (int value = 0; value < 256; ++value) {
                const auto byte = static_cast<unsigned char>(value);
                for (std::size_t at = 0; at < 24; ++at) {
                    std::string text(27, filler);
                    text[at] = static_cast<char>(byte);
                    const std::size_t expected = finder.isPlain(byte) ? text.size() : at;
                    ASSERT_EQ(finder.run(text), expected)
                        << finder.name << ": byte " << value << " at " << at << " among '" << filler
                        << "'";
                }
            }
        }
    }
}

TEST(AsciiRunsTest, AnEmptyTextHasAnEmptyRun) {
    EXPECT_EQ(AsciiRun({}), 0u);
    EXPECT_EQ(PrintableAsciiRun({}), 0u);
    EXPECT_EQ(PlainJsonRun({}), 0u);
}

}  // namespace
}  // namespace norvane
