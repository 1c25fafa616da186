/*
 * Checks the helpers that the reliability suites use to judge a run. Fixed tables and seeded
 * random bytes go through EncodeLogName and back through DecodeLogText, hand-written logs go
 * through ParseLog and PlacementSplits, and pairs of paths before and after a run go to
 * IsAllowedRelocation. The tests touch no files and share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "tests/reliability/fixtures.h"
#include "tests/reliability/log_codec.h"
#include "tests/reliability/relocation.h"

namespace norvane::reliability {
namespace {

TEST(LogCodecTest, EncodesAsTheLogFormatSays) {
    // Each pair is checked in both directions. The bytes E2 82 AC decode to 0x20AC, above U+00FF,
    // and so are escaped; C3 A9 is U+00E9 and becomes the single byte E9. An invalid byte is added
    // to 0xDC00, so FF gives DCFF.
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain name.jpg", "plain name.jpg"},
        {"caf\xC3\xA9", "caf\xE9"},
        {"line\nbreak", "line&#xA;break"},
        {"cr\r", "cr&#xD;"},
        {"del\x7F", "del&#x7F;"},
        {"euro \xE2\x82\xAC", "euro &#x20AC;"},
        {"\xF0\x9F\x98\x80", "&#x1F600;"},
        {"bad\xFF", "bad&#xDCFF;"},
        {"\xC0\xAF", "&#xDCC0;&#xDCAF;"},              // overlong '/'
        {"\xED\xA0\x80", "&#xDCED;&#xDCA0;&#xDC80;"},  // a surrogate
        {"\xE2\x82", "&#xDCE2;&#xDC82;"},              // cut off
        {"nel\xC2\x85", "nel\x85"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(EncodeLogName(bytes), text) << bytes;
        EXPECT_EQ(DecodeLogText(text), bytes) << text;
    }
}

TEST(LogCodecTest, RandomBytesRoundTrip) {
    SeededRandom random(7);
    for (int i = 0; i < 2000; ++i) {
        std::string bytes = random.Bytes(random.Below(40));
        // A name that holds the escape opening itself cannot be told from an escape when decoded,
        // so it is left out of the round trip.
        if (bytes.find("&#x") != std::string::npos) {
            continue;
        }
        const std::string text = EncodeLogName(bytes);
        for (const char c : text) {
            // Plain char may be signed, in which case a byte such as E9 would be negative and fail
            // the comparison with 0x20.
            const auto byte = static_cast<unsigned char>(c);
            ASSERT_TRUE(byte >= 0x20 && byte != 0x7F);
        }
        ASSERT_EQ(DecodeLogText(text), bytes);
    }
}

TEST(LogCodecTest, ParsesLinesAndFlagsBrokenOnes) {
    // The last piece has no CR LF, so it has to come back as the torn tail, neither counted as a
    // line nor reported as a problem.
    const ParsedLog good = ParseLog(
        "/in/a to  /in/2019/a\r\nMoveFileToNorvane: /in/\r\nNorvaneTree: /in/\r\n/in/b to");
    ASSERT_EQ(good.lines.size(), 3u);
    EXPECT_EQ(good.lines[0].kind, LogLineKind::Placement);
    EXPECT_EQ(good.lines[1].kind, LogLineKind::FileDone);
    EXPECT_EQ(good.lines[1].folder, "/in/");
    EXPECT_EQ(good.lines[2].kind, LogLineKind::TreeDone);
    EXPECT_EQ(good.tornTail, "/in/b to");
    EXPECT_TRUE(good.problems.empty());

    // The first line holds a bare LF, which the format writes as "&#xA;"; the second has neither a
    // separator nor a known prefix.
    const ParsedLog bad = ParseLog("/in/a\nb to  /in/2019/a\r\nsomething else\r\n");
    EXPECT_EQ(bad.problems.size(), 2u);
}

TEST(LogCodecTest, SplitsAPlacementAtEveryCandidate) {
    // The separator occurs three times, twice inside names, and the middle split is the true one.
    // A caller has to weigh all the candidates.
    const auto splits = PlacementSplits("/in/a to  b to  /in/2019/a to  b");
    ASSERT_EQ(splits.size(), 3u);
    EXPECT_EQ(splits[1].first, "/in/a to  b");
    EXPECT_EQ(splits[1].second, "/in/2019/a to  b");
}

TEST(RelocationTest, AcceptsGroupFoldersAndKeepBothNames) {
    // Numbers for kept duplicates start at 2, which is why "a (1).jpg" is refused. The number goes
    // before the extension, but after the whole of ".hidden", whose leading dot starts no
    // extension. A year may be joined to a folder name, as in "2020Trip/x", but not to a file
    // name.
    const struct {
        const char* before;
        const char* after;
        bool allowed;
    } cases[] = {
        {"a.jpg", "a.jpg", true},
        {"a.jpg", "2019/a.jpg", true},
        {"a.jpg", "2019/7/14/a.jpg", true},
        {"a.jpg", "2019714/a.jpg", true},
        {"a.jpg", "2019/7/14/2019/7/14/a.jpg", true},
        {"a.jpg", "2019/a (2).jpg", true},
        {"a.jpg", "2019/a (1).jpg", false},
        {"a.jpg", "2019/b.jpg", false},
        {"a.jpg", "x/a.jpg", false},
        {"a.jpg", "2019/a.jpg/x", false},
        {"Trip/x", "2020/Trip/x", true},
        {"Trip/x", "2020Trip/x", true},
        {"Trip/x", "Trip/2020/x", true},
        {"Trip/x", "2020/Trip (2)/x", true},
        {"Trip/x", "Album/x", false},
        {"Trip/x", "2020x", false},
        {".hidden", "2020/.hidden", true},
        {".hidden", "2020/.hidden (2)", true},
    };
    for (const auto& [before, after, allowed] : cases) {
        EXPECT_EQ(IsAllowedRelocation(before, after), allowed) << before << " -> " << after;
    }  // A folder moved whole in the joined layout goes beside its group folder.
    EXPECT_TRUE(IsAllowedRelocation("Trip", "2020Trip", /*isFolder=*/true));
    EXPECT_TRUE(IsAllowedRelocation("x/Trip", "x/2020Trip", /*isFolder=*/true));
    EXPECT_TRUE(IsAllowedRelocation("Trip", "2020/Trip", /*isFolder=*/true));
    // The same pair as above without the folder flag: for a file, a joined year is just a
    // different name.
    EXPECT_FALSE(IsAllowedRelocation("Trip", "2020Trip"));
    EXPECT_FALSE(IsAllowedRelocation("Trip", "AlbumTrip", /*isFolder=*/true));
    // A renaming run may give a file any name in its group folders, but no
    // other folder, and a folder keeps its name.
    EXPECT_TRUE(IsAllowedRelocation("x/IMG_1.jpg", "x/2019/20190314-1.jpg", false, true));
    EXPECT_FALSE(IsAllowedRelocation("x/IMG_1.jpg", "y/2019/20190314-1.jpg", false, true));
    // Without the renaming flag a new file name is refused.
    EXPECT_FALSE(IsAllowedRelocation("IMG_1.jpg", "20190314-1.jpg"));
    EXPECT_FALSE(IsAllowedRelocation("Trip", "2019/Album", true, true));
}

}  // namespace
}  // namespace norvane::reliability
