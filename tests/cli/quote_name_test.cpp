// Names quoted as `ls --quoting-style=shell-escape` quotes them, checked
// against the real ls on real files, and read back by a real shell.

#include "cli/quote_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/media_fixtures.h"
#include "tests/support/temp_tree.h"

namespace norvane::cli {
namespace {

// How ls shows `relative` (a path below `folder`), in the UTF-8 locale.
std::optional<std::string> AsLsShowsIt(const std::string& folder, const std::string& relative) {
    std::optional<std::string> shown =
        testing::RunForOutput(testing::FindProgram("env").value_or("env"),
                              {"-C", folder, "LC_ALL=C.UTF-8", "ls", "-d",
                               "--quoting-style=shell-escape", "--", relative});
    if (shown && !shown->empty() && shown->back() == '\n') {
        shown->pop_back();
    }
    return shown;
}

// What a shell makes of the quoted text.
std::optional<std::string> AsTheShellReadsIt(const std::string& quoted) {
    return testing::RunForOutput(testing::FindProgram("bash").value_or("bash"),
                                 {"-c", "printf %s " + quoted});
}

const std::vector<std::string>& HostileNames() {
    static const std::vector<std::string> names{
        "a.jpg",
        "Caf\xC3\xA9.jpg",
        "my photo.jpg",
        "photo#1.jpg",
        "#first",
        "~home",
        "a~b",
        "x=y",
        "{",
        "a{b}",
        "a]b,c:d@e%f+g-h_i",
        "a$b",
        "a!b",
        "it's",
        "it's a photo.jpg",
        "it's (2).jpg",
        "it's#",
        "a\"b",
        "a'b\"c",
        "back\\slash",
        "a\nb",
        "\tx",
        "x\x01",
        "x\x7F",
        "x\xC2\x85y",  // U+0085, a control character of its own
        "bad\xFF",
        "cut\xC3",
        "\xED\xA0\x80surrogate",
        "\xEF\xBF\xBEnoncharacter",
        "\xC2\xA0no-break space",
        "zero\xE2\x80\x8Bwidth",
        "\x1B[0m",
        "a\n'b",
        "\xF0\x9F\x98\x80 smile",
        "-leading",
    };
    return names;
}

TEST(QuoteNameTest, NamesAreQuotedAsLsQuotesThem) {
    testing::TempDir dir;
    for (std::size_t i = 0; i < HostileNames().size(); ++i) {
        const std::string& name = HostileNames()[i];
        const std::string folder = dir / std::to_string(i);
        testing::WriteFile(folder + "/" + name);
        const std::optional<std::string> shown = AsLsShowsIt(folder, name);
        ASSERT_TRUE(shown) << "ls did not run";
        EXPECT_EQ(QuoteLikeLs(name), *shown) << *shown;
        EXPECT_EQ(AsTheShellReadsIt(QuoteLikeLs(name)), name) << *shown;
    }
}

TEST(QuoteNameTest, PathsAreQuotedWhole) {
    testing::TempDir dir;
    for (const std::string path : {"2011/3/14/a.jpg", "2011/3/my photo.jpg", "2011/it's.jpg",
                                   "Trip #2/x.jpg", "2011/a\nb"}) {
        testing::WriteFile(dir / path);
        EXPECT_EQ(QuoteLikeLs(path), AsLsShowsIt(dir.path(), path));
    }
}

// ls puts a stray '' in front of a name with a single quote after its first
// character that ends with an escape ('''it'\''s'$'\n'), and with an escape
// also in front drops the $ that starts it, which then shows another name.
// Ours is the plain form, which the shell reads back as the name.
TEST(QuoteNameTest, ASingleQuoteBeforeAnEndingEscapeGetsNoStrayQuotes) {
    const std::string names[] = {"it's\n", "a'b\x85", std::string("\n'a\n")};
    const std::string quoted[] = {"'it'\\''s'$'\\n'", "'a'\\''b'$'\\205'", "''$'\\n'\\''a'$'\\n'"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(QuoteLikeLs(names[i]), quoted[i]);
        EXPECT_EQ(AsTheShellReadsIt(QuoteLikeLs(names[i])), names[i]);
    }
}

TEST(QuoteNameTest, AnEmptyNameIsTwoQuotes) {
    EXPECT_EQ(QuoteLikeLs(""), "''");
}

}  // namespace
}  // namespace norvane::cli
