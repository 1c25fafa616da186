// File names by a template: the name each template gives a file for a date
// in its own time zone, the names a later run keeps, and the templates that
// are refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sort/folder_template.h"
#include "engine/sort/group_path.h"
#include "engine/sort/name_language.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ScopedTimeZone;

std::shared_ptr<const FolderTemplate> FileNameTemplateOf(std::string_view text) {
    auto parsed = FolderTemplate::ParseFileName(text, EnglishNames());
    if (const auto* problem = std::get_if<TemplateProblem>(&parsed)) {
        ADD_FAILURE() << DescribeTemplateProblem(text, *problem);
        return nullptr;
    }
    return std::make_shared<const FolderTemplate>(std::get<FolderTemplate>(std::move(parsed)));
}

// The name a file `name` written at `utcSeconds` takes, in the zone in force.
std::string RenamedAt(const std::shared_ptr<const FolderTemplate>& renameTemplate,
                      std::int64_t utcSeconds, const std::string& name,
                      bool lowerExtension = false) {
    FolderEntry entry;
    entry.name = name;
    entry.fullPath = "/input/" + name;
    entry.lastWritten = TimeStamp{utcSeconds, 0};
    SortSettings settings;
    settings.renameTemplate = renameTemplate;
    settings.lowerExtension = lowerExtension;
    return RenamedFileName(entry, settings);
}

struct Moment {
    const char* zone;
    std::int64_t utcSeconds;
};

// Winter and summer time (the summer one past local midnight) and a day
// before 1970.
const Moment kMoments[] = {
    {"Europe/Berlin", 1552566605},     // 2019-03-14 13:30:05 Thursday
    {"Europe/Berlin", 1563143400},     // 2019-07-15 00:30:00 Monday, summer time
    {"America/New_York", -147340800},  // 1965-05-01 12:00:00 Saturday
};

struct RenameRow {
    const char* text;
    const char* name;                // the file's own name
    std::vector<const char*> names;  // the name it takes, for each of kMoments
};

const std::vector<RenameRow>& RenameTable() {
    static const std::vector<RenameRow> table = {
        {"%Y%m%d-%H%M%S",
         "IMG_1234.CR2",
         {"20190314-133005.CR2", "20190715-003000.CR2", "19650501-120000.CR2"}},
        {"%Y-%m-%d {name}",
         "IMG_1234.JPG",
         {"2019-03-14 IMG_1234.JPG", "2019-07-15 IMG_1234.JPG", "1965-05-01 IMG_1234.JPG"}},
        {"{name}_%a %-d %b",
         "holiday.tar.gz",
         {"holiday.tar_Thu 14 Mar.gz", "holiday.tar_Mon 15 Jul.gz", "holiday.tar_Sat 1 May.gz"}},
        {"%G-W%V {kind}",
         "clip.mp4",
         {"2019-W11 Videos.mp4", "2019-W29 Videos.mp4", "1965-W17 Videos.mp4"}},
        // No extension, or only a leading dot: nothing is added.
        {"%y%j", "README", {"19073", "19196", "65121"}},
        {"%Y%m%d-{n}", "a.jpg", {"20190314-1.jpg", "20190715-1.jpg", "19650501-1.jpg"}},
        {"%Y {name}", ".profile", {"2019 .profile", "2019 .profile", "1965 .profile"}},
    };
    return table;
}

TEST(FileNameTemplateTest, NamesEveryFileForEveryDateInItsOwnZone) {
    for (const RenameRow& row : RenameTable()) {
        const auto renameTemplate = FileNameTemplateOf(row.text);
        ASSERT_NE(renameTemplate, nullptr);
        ASSERT_EQ(row.names.size(), std::size(kMoments));
        for (std::size_t i = 0; i < row.names.size(); ++i) {
            ScopedTimeZone zone(kMoments[i].zone);
            const std::string renamed = RenamedAt(renameTemplate, kMoments[i].utcSeconds, row.name);
            EXPECT_EQ(renamed, row.names[i]) << row.text << " in " << kMoments[i].zone;
            // The name it made is kept as it is by a later run.
            EXPECT_EQ(RenamedAt(renameTemplate, kMoments[i].utcSeconds, renamed), renamed)
                << row.text << " renamed " << renamed << " again";
        }
    }
}

TEST(FileNameTemplateTest, OnlyANameOfTheTemplatesShapeForItsOwnDateIsKept) {
    ScopedTimeZone zone("Europe/Berlin");
    const std::int64_t march14 = 1552566605;  // 2019-03-14 13:30:05
    const auto byDate = FileNameTemplateOf("%Y%m%d-%H%M%S");
    const auto withName = FileNameTemplateOf("%Y-%m-%d {name}");
    ASSERT_NE(byDate, nullptr);
    ASSERT_NE(withName, nullptr);
    struct Case {
        const std::shared_ptr<const FolderTemplate>& renameTemplate;
        const char* name;
        const char* renamed;
    };
    const Case cases[] = {
        // Another date's name, a near miss and a Keep both copy are renamed.
        {byDate, "20190315-133005.jpg", "20190314-133005.jpg"},
        {byDate, "20190314-133005x.jpg", "20190314-133005.jpg"},
        {byDate, "20190314-133005 (2).jpg", "20190314-133005.jpg"},
        {withName, "2019-03-14 IMG_1.jpg", "2019-03-14 IMG_1.jpg"},
        {withName, "2019-03-14 2019-03-14 IMG_1.jpg", "2019-03-14 2019-03-14 IMG_1.jpg"},
        {withName, "2019-03-13 IMG_1.jpg", "2019-03-14 2019-03-13 IMG_1.jpg"},
        {withName, "2019-03-14IMG_1.jpg", "2019-03-14 2019-03-14IMG_1.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RenamedAt(c.renameTemplate, march14, c.name), c.renamed) << c.name;
    }
    // A kept name still gets its extension in lower case when asked.
    EXPECT_EQ(RenamedAt(byDate, march14, "20190314-133005.JPG", true), "20190314-133005.jpg");
    EXPECT_EQ(RenamedAt(byDate, march14, "IMG_1.Cr2", true), "20190314-133005.cr2");
    // Without a template a file keeps its name.
    EXPECT_EQ(RenamedAt(nullptr, march14, "IMG_1.JPG", true), "IMG_1.JPG");
}

TEST(FileNameTemplateTest, TheCounterCountsPastTheNamesTakenWhereTheFileGoes) {
    ScopedTimeZone zone("UTC");
    const auto counted = FileNameTemplateOf("%Y%m%d {n}");
    ASSERT_NE(counted, nullptr);
    FolderEntry entry;
    entry.name = "IMG_7.JPG";
    entry.lastWritten = TimeStamp{1552566605, 0};  // 2019-03-14
    SortSettings settings;
    settings.renameTemplate = counted;
    std::vector<std::string> asked;
    const auto takenUpTo3 = [&asked](const std::string& name) {
        asked.push_back(name);
        return name != "20190314 4.JPG";
    };
    EXPECT_EQ(RenamedFileName(entry, settings, takenUpTo3), "20190314 4.JPG");
    EXPECT_EQ(asked, (std::vector<std::string>{"20190314 1.JPG", "20190314 2.JPG", "20190314 3.JPG",
                                               "20190314 4.JPG"}));
    // Every count taken: the last one is asked about as any taken name.
    EXPECT_EQ(RenamedFileName(entry, settings, [](const std::string&) { return true; }),
              "20190314 " + std::to_string(kLastCounter) + ".JPG");
    // A name counted by an earlier run is kept; "0" or "01" is no count.
    for (const char* kept : {"20190314 1.JPG", "20190314 12.JPG"}) {
        entry.name = kept;
        EXPECT_EQ(RenamedFileName(entry, settings, takenUpTo3), kept);
    }
    for (const char* renamed : {"20190314 0.JPG", "20190314 01.JPG", "20190314 .JPG"}) {
        entry.name = renamed;
        EXPECT_EQ(RenamedFileName(entry, settings, takenUpTo3), "20190314 4.JPG") << renamed;
    }
}

TEST(FileNameTemplateTest, RefusesABadTemplateSayingWhereAndWhy) {
    struct Refusal {
        std::string text;
        std::size_t position;
        const char* reason;  // a part of it
    };
    const std::vector<Refusal> refusals = {
        {"", 1, "empty"},
        {"%Y/%m", 3, "'/' in a file name"},
        {"/%Y", 1, "'/' in a file name"},
        {"%Y-{nam}", 4, "unknown token {nam}"},
        {"%Y-{N}", 4, "unknown token {N} (the tokens in braces are {name}, {n}"},
        {"{n}", 1, "neither a time nor {name}"},
        {"%Q%Y", 1, "unknown token %Q"},
        {std::string("%Y\0x", 4), 3, "NUL"},
        {"IMG", 1, "neither a time nor {name}"},
        {"{kind} {ext}", 1, "neither a time nor {name}"},
        {"%Y" + std::string(256, 'x'), 1, "longer than a file name may be"},
        // Positions count characters, not bytes.
        {"\xC3\xA9t\xC3\xA9 %Q", 5, "unknown token %Q"},
    };
    for (const Refusal& refusal : refusals) {
        auto parsed = FolderTemplate::ParseFileName(refusal.text, EnglishNames());
        const auto* problem = std::get_if<TemplateProblem>(&parsed);
        ASSERT_NE(problem, nullptr) << "'" << refusal.text << "' was taken";
        EXPECT_EQ(problem->position, refusal.position) << refusal.text << ": " << problem->reason;
        EXPECT_NE(problem->reason.find(refusal.reason), std::string::npos)
            << refusal.text << ": " << problem->reason;
    }
    // {name} alone names no time but keeps every name apart; fixed text of
    // the full length still fits.
    EXPECT_NE(FileNameTemplateOf("Trip {name}"), nullptr);
    EXPECT_NE(FileNameTemplateOf(std::string(255, 'x') + "%d"), nullptr);
    // {name} is for file names only.
    auto folders = FolderTemplate::Parse("%Y/{name}", EnglishNames());
    EXPECT_NE(std::get_if<TemplateProblem>(&folders), nullptr);
}

}  // namespace
}  // namespace norvane
