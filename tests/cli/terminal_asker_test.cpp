/*
 * Drives TerminalAsker with typed answers from a string and compares what it writes and returns.
 * Terminal bundles the streams, progress line, stop flag and asker, and FileOntoFile supplies the
 * usual conflict question. The progress line and the asker write to the same stream, so the order
 * of their output can be checked too. When the input runs out, a conflict is cancelled, an error
 * stops the run and a yes/no question gets no, so asking again after a bad answer cannot go on
 * forever.
 */
#include "cli/terminal_asker.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>

#include "tests/support/temp_tree.h"

namespace norvane::cli {
namespace {

using norvane::testing::LocalSeconds;
using norvane::testing::ScopedTimeZone;

ConflictQuestion FileOntoFile(RunPhase phase = RunPhase::Sort) {
    ConflictQuestion question;
    question.phase = phase;
    question.incoming = {"Photos/a.jpg", false, 1234,
                         TimeStamp{LocalSeconds(2011, 3, 14, 15, 9, 26), 0}};
    question.existing = {"Photos/2011/a.jpg", false, 1,
                         TimeStamp{LocalSeconds(2012, 1, 2, 3, 4, 5), 0}};
    return question;
}

// A terminal asker reading `input`, with everything it writes kept.
struct Terminal {
    // The stop lambdas capture this, so a Terminal must stay where it was built; a copied or moved
    // one would still use the old object's flag.
    explicit Terminal(std::string input, std::optional<ConflictDecision> preset = std::nullopt,
                      bool quiet = false)
        : in(std::move(input)),
          progress(out, true, 80),
          asker(in, out, progress, StopSource{[this] { return stop; }, [this] { stop = false; }},
                quiet, preset) {}

    // Members are built in this order whatever the initializer list says. The asker takes both
    // streams and the progress line, and the progress line takes out, so each must come after what
    // it uses.
    std::istringstream in;
    std::ostringstream out;
    ProgressLine progress;
    bool stop = false;
    TerminalAsker asker;
};

// Upper case applies the answer to all further conflicts, except for cancel, which ends things
// anyway. Spaces around the letter are ignored. An empty line, an unknown letter and the whole
// word "replace" are each refused and the question is asked again, so "k" is the fourth answer
// read in that case.
TEST(TerminalAskerTest, ConflictAnswersAndTheirScope) {
    struct Case {
        std::string input;
        ConflictDecision decision;
        bool applyToAll;
    };
    for (const Case& c :
         {Case{"r\n", ConflictDecision::Replace, false},
          Case{"R\n", ConflictDecision::Replace, true}, Case{"s\n", ConflictDecision::Skip, false},
          Case{"S\n", ConflictDecision::Skip, true},
          Case{"  k \n", ConflictDecision::KeepBoth, false},
          Case{"K\n", ConflictDecision::KeepBoth, true},
          Case{"c\n", ConflictDecision::Cancel, false},
          Case{"C\n", ConflictDecision::Cancel, false},
          Case{"\nx\nreplace\nk\n", ConflictDecision::KeepBoth, false},
          Case{"", ConflictDecision::Cancel, false},
          Case{"what\n", ConflictDecision::Cancel, false}}) {
        Terminal terminal(c.input);
        const ConflictAnswer answer = terminal.asker.AskConflict(FileOntoFile());
        EXPECT_EQ(answer.decision, c.decision) << c.input;
        EXPECT_EQ(answer.applyToAll, c.applyToAll) << c.input;
    }
}

// The zone is set before FileOntoFile builds its times, so they are made and shown in the same
// zone and the expected text does not depend on the machine.
TEST(TerminalAskerTest, ConflictQuestionShowsBothItemsSizeAndTime) {
    ScopedTimeZone zone("UTC0");
    Terminal terminal("s\n");
    terminal.asker.AskConflict(FileOntoFile());
    EXPECT_EQ(terminal.out.str(),
              "'Photos/2011/a.jpg' already exists.\n"
              "  existing: 1 byte, modified 2012-01-02 03:04:05  'Photos/2011/a.jpg'\n"
              "  incoming: 1234 bytes, modified 2011-03-14 15:09:26  'Photos/a.jpg'\n"
              "Replace (r), skip (s), keep both (k) or cancel (c)? Upper case for every further "
              "conflict of the sort: ");
}

// Two files with the same bytes are said to be so, and only a person who
// reads the question has them compared.
TEST(TerminalAskerTest, ConflictQuestionSaysWhenBothFilesAreIdentical) {
    ScopedTimeZone zone("UTC0");
    Terminal terminal("s\n");
    EXPECT_TRUE(terminal.asker.ShowsIdenticalFiles());
    ConflictQuestion question = FileOntoFile();
    question.identical = true;
    terminal.asker.AskConflict(question);
    EXPECT_NE(terminal.out.str().find("  incoming: 1234 bytes, modified 2011-03-14 15:09:26  "
                                      "'Photos/a.jpg'\n"
                                      "  The two files are identical: the same size and the same "
                                      "bytes.\n"),
              std::string::npos)
        << terminal.out.str();
    // With a preset answer nobody reads the question, so the comparison is not asked for.
    EXPECT_FALSE(Terminal("", ConflictDecision::Skip).asker.ShowsIdenticalFiles());
}

// Here "r" and "R" count as unknown answers and only "s" is taken, which makes three prompts. A
// folder is shown without a size, a missing time as "unknown", and the prompt names the backup
// because the phase is Backup.
TEST(TerminalAskerTest, ReplaceIsNotOfferedWhereItCannotBeDone) {
    ConflictQuestion question = FileOntoFile(RunPhase::Backup);
    question.existing.isFolder = true;
    question.existing.size = 0;
    question.existing.modified.reset();
    question.canReplace = false;
    Terminal terminal("r\nR\ns\n");
    EXPECT_EQ(terminal.asker.AskConflict(question).decision, ConflictDecision::Skip);
    const std::string shown = terminal.out.str();
    EXPECT_NE(shown.find("  existing: folder, modified unknown  'Photos/2011/a.jpg'\n"),
              std::string::npos)
        << shown;
    const std::string prompt =
        "Skip (s), keep both (k) or cancel (c)? Upper case for every further conflict of the "
        "backup: ";
    // Asked three times: both replace answers are refused.
    std::size_t prompts = 0;
    // Moving on by one character from each match finds the next prompt.
    for (auto at = shown.find(prompt); at != std::string::npos; at = shown.find(prompt, at + 1)) {
        ++prompts;
    }
    EXPECT_EQ(prompts, 3U) << shown;
}

// The input is empty, so a question asked by mistake would come back as Cancel and fail the check.
// A preset Replace falls back to Skip when canReplace is false. Quiet drops the message about a
// skipped item but not the decision.
TEST(TerminalAskerTest, APresetAnswerAsksNothingAndReportsSkips) {
    Terminal skipping("", ConflictDecision::Skip);
    EXPECT_EQ(skipping.asker.AskConflict(FileOntoFile()).decision, ConflictDecision::Skip);
    EXPECT_EQ(skipping.out.str(),
              "norvane-sort: skipped 'Photos/a.jpg': 'Photos/2011/a.jpg' already exists\n");

    Terminal quiet("", ConflictDecision::Skip, true);
    EXPECT_EQ(quiet.asker.AskConflict(FileOntoFile()).decision, ConflictDecision::Skip);
    EXPECT_EQ(quiet.out.str(), "");

    Terminal replacing("", ConflictDecision::Replace);
    ConflictQuestion question = FileOntoFile();
    EXPECT_EQ(replacing.asker.AskConflict(question).decision, ConflictDecision::Replace);
    question.canReplace = false;
    EXPECT_EQ(replacing.asker.AskConflict(question).decision, ConflictDecision::Skip);

    Terminal keeping("", ConflictDecision::KeepBoth);
    EXPECT_EQ(keeping.asker.AskConflict(FileOntoFile()).decision, ConflictDecision::KeepBoth);
    EXPECT_EQ(keeping.out.str(), "");
}

// The newline in the names is escaped on screen, while lastError keeps the item as it was given.
// Whole words such as "stop" and "all" are accepted here, unlike in the conflict question.
TEST(TerminalAskerTest, ErrorsShowItemDestinationAndCauseAndTakeAnAnswer) {
    ErrorReport report;
    report.item = "Photos/new\nline.jpg";
    report.destination = "Photos/2011/new\nline.jpg";
    report.cause = std::error_code(EACCES, std::generic_category());
    struct Case {
        std::string input;
        ErrorDecision decision;
    };
    for (const Case& c :
         {Case{"s\n", ErrorDecision::Skip}, Case{"a\n", ErrorDecision::SkipAll},
          Case{"t\n", ErrorDecision::Stop}, Case{"stop\n", ErrorDecision::Stop},
          Case{"?\nall\n", ErrorDecision::SkipAll}, Case{"", ErrorDecision::Stop}}) {
        Terminal terminal(c.input);
        EXPECT_EQ(terminal.asker.AskError(report), c.decision) << c.input;
        // Only the beginning is compared, since the "?" case adds a second prompt after it.
        EXPECT_EQ(
            terminal.out.str().rfind("norvane-sort: could not place 'Photos/new\\nline.jpg' at "
                                     "'Photos/2011/new\\nline.jpg': Permission denied\n"
                                     "Skip (s), skip all further errors (a) or stop (t)? ",
                                     0),
            0U)
            << terminal.out.str();
        ASSERT_TRUE(terminal.asker.lastError().has_value());
        EXPECT_EQ(terminal.asker.lastError()->item, report.item);
    }
}

// Enter takes the default, but the end of input means no even when the default is yes: nobody has
// confirmed anything. "maybe" is refused and the next line is read. The capital letter in the
// brackets marks the default.
TEST(TerminalAskerTest, YesNoTakesTheDefaultOnEnterAndNoWhenInputEnds) {
    struct Case {
        std::string input;
        bool defaultYes;
        bool yes;
    };
    for (const Case& c :
         {Case{"\n", false, false}, Case{"\n", true, true}, Case{"y\n", false, true},
          Case{"yes\n", false, true}, Case{"n\n", true, false}, Case{"maybe\nY\n", false, true},
          Case{"", true, false}}) {
        Terminal terminal(c.input);
        EXPECT_EQ(terminal.asker.AskYesNo("Continue Without Backup?",
                                          "We strongly recommended you backup before start!",
                                          c.defaultYes),
                  c.yes)
            << c.input << " default " << c.defaultYes;
        EXPECT_EQ(terminal.out.str().rfind("We strongly recommended you backup before start!\n"
                                           "Continue Without Backup? " +
                                               std::string(c.defaultYes ? "[Y/n] " : "[y/N] "),
                                           0),
                  0U);
    }
}

// The flag is still raised when the question is asked. Answering yes must lower it, or the next
// CancelRequested would end the sort that was just agreed to.
TEST(TerminalAskerTest, AStopThatEndedTheBackupDoesNotAlsoEndTheSort) {
    Terminal terminal("y\n");
    terminal.stop = true;
    EXPECT_TRUE(terminal.asker.CancelRequested());
    EXPECT_TRUE(terminal.asker.AskYesNo("Continue Without Backup?", "caption", false));
    EXPECT_FALSE(terminal.asker.CancelRequested());
}

// The erase sequence has to come before the question; without it the question would start on the
// same line as the progress text.
TEST(TerminalAskerTest, AQuestionTakesTheProgressLineAwayFirst) {
    Terminal terminal("s\n");
    terminal.asker.ReportProgress({RunPhase::Sort, 7, 0, "Photos/a.jpg"});
    terminal.asker.AskConflict(FileOntoFile());
    EXPECT_EQ(
        terminal.out.str().rfind("\r\x1b[KSorting: 7 items  Photos/a.jpg\r\x1b[K'Photos/2011/a.jpg'"
                                 " already exists.\n",
                                 0),
        0U)
        << terminal.out.str();
}

}  // namespace
}  // namespace norvane::cli
