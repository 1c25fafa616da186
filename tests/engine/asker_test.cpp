/*
 * Checks the text made for an error code and the answers an UnattendedAsker gives without a person
 * to ask. The first test puts the whole process under a German locale, collects its texts and goes
 * back to "C" before comparing; it is skipped where that locale or its translations cannot be had.
 * The other tests call the asker directly with hand-made reports and questions.
 */
#include "engine/asker/asker.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <string>

#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

TEST(CauseTextTest, SystemErrorsAreTheCLocalesTextsWhateverTheProcessLocale) {
    // A German locale made for the test, as a user's session would have one.
    testing::TempDir locales;
    const std::string make = "localedef -i de_DE -f UTF-8 " + locales.path() +
                             "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
        GTEST_SKIP() << "localedef cannot make de_DE.UTF-8 here";
    }
    ::setenv("LOCPATH", locales.path().c_str(), 1);
    const bool german = ::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // This is the control, read under the same locale as `text`. If it is English too, the system
    // has no translation and a pass would prove nothing, hence the skip below.
    const std::string localised = std::generic_category().message(EACCES);
    const std::string text = CauseText(std::make_error_code(std::errc::permission_denied));
    ::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    if (!german || localised == "Permission denied") {
        GTEST_SKIP() << "no translated system messages here";
    }

    EXPECT_EQ(text, "Permission denied");
    EXPECT_EQ(CauseText(std::error_code(ENOSPC, std::system_category())),
              "No space left on device");
}

TEST(UnattendedAskerTest, StopsOnDeviceErrorsAndSkipsTheRest) {
    UnattendedAsker asker;
    struct Case {
        int error;
        ErrorDecision expected;
    };
    // A full disk, a used-up quota, a read-only file system or an I/O error would probably hit the
    // next item as well, so these stop the run. The last three concern a single item and skip it.
    for (const Case& c :
         {Case{ENOSPC, ErrorDecision::Stop}, Case{EDQUOT, ErrorDecision::Stop},
          Case{EROFS, ErrorDecision::Stop}, Case{EIO, ErrorDecision::Stop},
          Case{EACCES, ErrorDecision::Skip}, Case{ENAMETOOLONG, ErrorDecision::Skip},
          Case{EPERM, ErrorDecision::Skip}}) {
        ErrorReport report;
        report.cause = std::error_code(c.error, std::generic_category());
        EXPECT_EQ(asker.AskError(report), c.expected) << "errno " << c.error;
    }
}

TEST(UnattendedAskerTest, NeverReplacesWhatCannotBeReplacedAndSaysNo) {
    UnattendedAsker replacing(ConflictDecision::Replace);
    ConflictQuestion question;
    question.canReplace = false;
    EXPECT_EQ(replacing.AskConflict(question).decision, ConflictDecision::Skip);
    question.canReplace = true;
    EXPECT_EQ(replacing.AskConflict(question).decision, ConflictDecision::Replace);
    EXPECT_EQ(UnattendedAsker().AskConflict(question).decision, ConflictDecision::Skip);
    // The default passed is yes, and the answer is still no.
    EXPECT_FALSE(replacing.AskYesNo("Continue Without Backup?", "caption", true));
}

}  // namespace
}  // namespace norvane
