#include "engine/asker/asker.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace norvane {
namespace {

TEST(UnattendedAskerTest, StopsOnDeviceErrorsAndSkipsTheRest) {
    UnattendedAsker asker;
    struct Case {
        int error;
        ErrorDecision expected;
    };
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
    EXPECT_FALSE(replacing.AskYesNo("Continue Without Backup?", "caption", true));
}

}  // namespace
}  // namespace norvane
