#include "cli/quote_name.h"

#include <gtest/gtest.h>

#include <string>

namespace norvane::cli {
namespace {

TEST(QuoteNameTest, NamesAreQuotedAsLsQuotesThem) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"a.jpg", "a.jpg"},
        {"2011/3/14/a.jpg", "2011/3/14/a.jpg"},
        {"Caf\xC3\xA9.jpg", "Caf\xC3\xA9.jpg"},
        {"my photo.jpg", "'my photo.jpg'"},
        {"a$b", "'a$b'"},
        {"it's", "\"it's\""},
        {"it's $5", "'it'\\''s $5'"},
        {"a\nb", "'a'$'\\n''b'"},
        {"\tx", "''$'\\t''x'"},
        {"x\x01", "'x'$'\\001'"},
        {"bad\xFF", "'bad'$'\\377'"},
        {"", "''"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuoteLikeLs(c.name), c.shown) << c.shown;
    }
}

}  // namespace
}  // namespace norvane::cli
