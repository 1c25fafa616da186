/*
 * Checks the exact text, exit codes and unattended answers of the command-line tool. Output is
 * caught in string streams or returned as strings, so the tests compare it byte for byte, escape
 * sequences included. The summary tests fill a RunReport by hand and pass it to ExitCode,
 * SummaryText or StopText. Several of them change one report step by step, so later checks depend
 * on fields set earlier in the same test.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>

#include "cli/display.h"
#include "cli/progress_line.h"
#include "cli/summary.h"
#include "cli/unattended_cli_asker.h"

namespace norvane::cli {
namespace {

// The line stays one column short of the width. With 24, "Sorting: 1 item  " takes 17 of the 23
// usable columns, so only the 6 letters of "Photos" still fit. "Backup: 12 items, 5 MiB" takes all
// 23 and leaves no room for a path.
TEST(ProgressLineTest, DrawsInPlaceWithinTheWidthOnlyWhenEnabled) {
    std::ostringstream out;
    ProgressLine line(out, true, 24);
    line.Show({RunPhase::Sort, 1, 0, "Photos/a\nb.jpg"});
    line.Show({RunPhase::Backup, 12, 5 * 1024 * 1024, "Photos/\xC3\xA9t\xC3\xA9.jpg"});
    line.Clear();
    // With the line already gone, a second Clear writes nothing: the expected text ends with one
    // erase sequence.
    line.Clear();
    EXPECT_EQ(out.str(),
              "\r\x1b[KSorting: 1 item  Photos"
              "\r\x1b[KBackup: 12 items, 5 MiB"
              "\r\x1b[K");

    std::ostringstream silent;
    ProgressLine disabled(silent, false, 80);
    disabled.Show({RunPhase::Sort, 1, 0, "a"});
    disabled.Clear();
    EXPECT_EQ(silent.str(), "");
}

// The width counts characters, not bytes. "Sorting: 3 items  " takes 18 of 19 usable columns,
// leaving room for one accented letter of two bytes; a cut by bytes would keep only its first
// byte, which is invalid UTF-8.
TEST(ProgressLineTest, NeverCutsACharacterInHalf) {
    std::ostringstream out;
    ProgressLine line(out, true, 20);
    line.Show({RunPhase::Sort, 3, 0, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"});
    EXPECT_EQ(out.str(), "\r\x1b[KSorting: 3 items  \xC3\xA9");
}

// A final total gives a percentage (12 of 100 is 12%). A total that is still growing gives "so
// far" without one, as the share would be misleading. With a total of 0 the line falls back to the
// plain count of 5 items.
TEST(ProgressLineTest, ASortWithAKnownTotalSaysHowFarItIs) {
    struct Case {
        std::uint64_t handled;
        std::uint64_t total;
        bool final;
        const char* expected;
    };
    for (const Case& c : {Case{12, 100, true, "Sorting: 12 of 100 (12%)  a.jpg"},
                          Case{100, 100, true, "Sorting: 100 of 100 (100%)  a.jpg"},
                          Case{12, 40, false, "Sorting: 12 of 40 so far  a.jpg"},
                          Case{0, 0, true, "Sorting: 5 items  a.jpg"}}) {
        std::ostringstream out;
        ProgressLine line(out, true, 80);
        ProgressReport progress{RunPhase::Sort, 5, 0, "a.jpg"};
        progress.entriesHandled = c.handled;
        progress.entriesTotal = c.total;
        progress.totalFinal = c.final;
        line.Show(progress);
        EXPECT_EQ(out.str(), std::string("\r\x1b[K") + c.expected);
    }
}

// Newline and tab get their short escapes, other control bytes a two-digit hex form, and UTF-8
// letters pass unchanged. In the input literal the hyphen also ends the hex escape before it.
TEST(DisplayTest, ControlCharactersCannotBreakALine) {
    EXPECT_EQ(DisplayPath("a b/\xC3\xA9\n\t\x01\x7F-x"), "a b/\xC3\xA9\\n\\t\\x01\\x7F-x");
    EXPECT_EQ(DisplaySize(0), "0 bytes");
    EXPECT_EQ(DisplaySize(1), "1 byte");
    EXPECT_EQ(DisplayTime(std::nullopt), "unknown");
}

// The ending outranks the counts: a stopped run gives 3 even with 4 skipped and 4 failed. In a
// completed run one skipped or failed item is enough for 1, but 5 items left as newer still give
// 0.
TEST(SummaryTest, ExitCodes) {
    struct Case {
        RunEnding ending;
        std::uint64_t skipped;
        std::uint64_t failed;
        std::uint64_t leftNewer;
        int code;
    };
    for (const Case& c :
         {Case{RunEnding::Completed, 0, 0, 0, 0}, Case{RunEnding::Completed, 0, 0, 5, 0},
          Case{RunEnding::Completed, 1, 0, 0, 1}, Case{RunEnding::Completed, 0, 2, 0, 1},
          Case{RunEnding::BackupDeclined, 0, 0, 0, 3}, Case{RunEnding::Stopped, 0, 0, 0, 3},
          Case{RunEnding::Stopped, 4, 4, 0, 3}}) {
        RunReport report;
        report.ending = c.ending;
        report.skipped = c.skipped;
        report.failed = c.failed;
        report.leftNewer = c.leftNewer;
        EXPECT_EQ(ExitCode(report), c.code);
    }
}

// The second argument decides whether a backup line is printed at all; with false the text starts
// at "Placed" although backupPath is set. The rfind calls with position 0 can match only at the
// start, so 0 means "begins with".
TEST(SummaryTest, CountsBackupAndLog) {
    RunReport report;
    report.backupPath = "Photosbackup";
    report.backupComplete = true;
    report.placed = 12;
    report.skipped = 1;
    report.failed = 2;
    report.leftNewer = 3;
    report.foldersRemoved = 4;
    report.logPath = "/state/norvane/log.txt";
    EXPECT_EQ(SummaryText(report, true),
              "Backup: Photosbackup\n"
              "Placed: 12\n"
              "Skipped: 1\n"
              "Failed: 2\n"
              "Left alone (newer than the run): 3\n"
              "Folders removed: 4\n"
              "Log: /state/norvane/log.txt\n");
    report.backupComplete = false;
    EXPECT_EQ(SummaryText(report, true).rfind("Backup: Photosbackup (not complete)\nPlaced", 0),
              0U);
    EXPECT_EQ(SummaryText(report, false).rfind("Placed: 12\n", 0), 0U);
    // A copy refused before it began left no folder to name.
    report.backupPath.clear();
    EXPECT_EQ(SummaryText(report, true).rfind("Backup: none, the copy could not begin\nPlaced", 0),
              0U);
}

// Unlike an item left as newer, one changed item alters the exit code, even with 3 items placed.
TEST(SummaryTest, AnItemChangedSinceTheListingIsNoSuccess) {
    RunReport report;
    report.placed = 3;
    report.leftChanged = 1;
    report.logPath = "/state/log.txt";
    EXPECT_EQ(ExitCode(report), kExitSomeNotPlaced);
    EXPECT_NE(SummaryText(report, false)
                  .find("Left alone (newer than the run): 0\n"
                        "Left alone (changed since it was listed): 1\n"),
              std::string::npos);
}

// The five group counts add up to the 21 placed items (8 + 4 + 5 + 3 + 1). The third argument
// switches the whole block on.
TEST(SummaryTest, ARunByDateTakenSaysWhichClockGroupedTheItems) {
    RunReport report;
    report.placed = 21;
    report.byDateTaken = 8;
    report.byExportSidecar = 4;
    report.byFileName = 5;
    report.byModifiedTime = 3;
    report.withMainFile = 1;
    report.logPath = "/state/log.txt";
    const std::string counts =
        "Grouped by date taken: 8\n"
        "Grouped by date from an export's JSON file: 4\n"
        "Grouped by date in the file name: 5\n"
        "Grouped by modification time (no date taken): 3\n"
        "Sidecars with their photo or video: 1\n";
    // Ending the search text with "Folders removed" proves that no line about split sidecars comes
    // between while that count is unset.
    EXPECT_NE(SummaryText(report, false, true).find(counts + "Folders removed"), std::string::npos);
    EXPECT_EQ(SummaryText(report, false, false).find("Grouped by"), std::string::npos);
    report.sidecarsWithSplitMainFiles = 1;
    EXPECT_NE(
        SummaryText(report, false, true)
            .find(counts + "Sidecars whose photo or video of the same name went elsewhere: 1"),
        std::string::npos);
}

// The braces hold, in order: whether nobody can be asked, whether the run was interrupted, and the
// last error, if any. Interruption wins for a declined backup: {true, true, {}} gives the
// interrupted text.
TEST(SummaryTest, EveryStopSaysWhy) {
    const std::string stopped =
        "norvane-sort: Stopped. Items already placed stay where they are.\n";
    RunReport report;
    report.logPath = "/state/log.txt";
    report.backupPath = "Photosbackup";
    EXPECT_EQ(StopText(report, {}), "");

    report.ending = RunEnding::BackupDeclined;
    EXPECT_EQ(StopText(report, {true, false, {}}),
              "norvane-sort: stopped: the backup 'Photosbackup' is not complete and nobody can be "
              "asked whether to continue without it; nothing was sorted (--no-backup sorts "
              "without a backup)\n");
    EXPECT_EQ(StopText(report, {false, false, {}}),
              "norvane-sort: stopped: continuing without a complete backup was declined; nothing "
              "was sorted\n");

    EXPECT_EQ(StopText(report, {true, true, {}}),
              "norvane-sort: stopped: interrupted during the backup; nothing was sorted\n");

    report.ending = RunEnding::Stopped;
    report.stopReason = StopReason::LogFailure;
    // ENOSPC and EDQUOT both read as a full disk, whether the code comes in the generic or the
    // system category. EACCES shows its own message.
    report.logError = std::error_code(ENOSPC, std::generic_category());
    EXPECT_EQ(StopText(report, {}),
              "norvane-sort: Disk full while accessing /state/log.txt.\n" + stopped);
    report.logError = std::error_code(EDQUOT, std::system_category());
    EXPECT_EQ(StopText(report, {}),
              "norvane-sort: Disk full while accessing /state/log.txt.\n" + stopped);
    report.logError = std::error_code(EACCES, std::generic_category());
    EXPECT_EQ(StopText(report, {}),
              "norvane-sort: Permission denied while accessing /state/log.txt.\n" + stopped);

    // logError still holds EACCES, so this also shows that stopReason picks the text; the cause
    // comes from the ErrorReport.
    report.stopReason = StopReason::DeviceError;
    ErrorReport error{RunPhase::Sort, "Photos/a.jpg", "Photos/2011/a.jpg",
                      std::error_code(EROFS, std::generic_category())};
    EXPECT_EQ(StopText(report, {true, false, error}),
              "norvane-sort: a device error stopped the run: Read-only file system\n" + stopped);

    report.stopReason = StopReason::StopAnswered;
    EXPECT_EQ(StopText(report, {}), "norvane-sort: Stop was answered\n" + stopped);
    report.stopReason = StopReason::Cancelled;
    EXPECT_EQ(StopText(report, {false, true, {}}), "norvane-sort: interrupted\n" + stopped);
    EXPECT_EQ(StopText(report, {false, false, {}}),
              "norvane-sort: Cancel was answered\n" + stopped);
}

// The same conflict asked twice is answered and reported twice; repeats are not suppressed.
TEST(UnattendedCliAskerTest, AnswersLikeTheEngineAndReportsOnTheWay) {
    std::ostringstream messages;
    ProgressLine progress(messages, false, 80);
    bool stop = false;
    UnattendedCliAsker asker(ConflictDecision::Skip, messages, progress,
                             {[&] { return stop; }, [&] { stop = false; }}, false);
    ConflictQuestion question;
    question.incoming.path = "Photos/a.jpg";
    question.existing.path = "Photos/2011/a.jpg";
    ConflictAnswer first = asker.AskConflict(question);
    ConflictAnswer second = asker.AskConflict(question);
    EXPECT_EQ(first.decision, ConflictDecision::Skip);
    EXPECT_EQ(second.decision, ConflictDecision::Skip);
    EXPECT_EQ(messages.str(),
              "norvane-sort: skipped 'Photos/a.jpg': 'Photos/2011/a.jpg' already exists\n"
              "norvane-sort: skipped 'Photos/a.jpg': 'Photos/2011/a.jpg' already exists\n");
    messages.str("");

    // A full disk during the backup stops the run, while a denied permission in the sort skips one
    // item. An empty destination is left out of the message.
    EXPECT_EQ(asker.AskError({RunPhase::Backup, "Photos/x", "Photosbackup/x",
                              std::error_code(ENOSPC, std::generic_category())}),
              ErrorDecision::Stop);
    EXPECT_EQ(asker.AskError({RunPhase::Sort, "Photos/y", "",
                              std::error_code(EACCES, std::generic_category())}),
              ErrorDecision::Skip);
    EXPECT_EQ(messages.str(),
              "norvane-sort: could not back up 'Photos/x' to 'Photosbackup/x': No space left on "
              "device\n"
              "norvane-sort: could not place 'Photos/y': Permission denied\n");
    // The answer is no although the default passed in is yes: with nobody to ask, silence is not
    // consent.
    EXPECT_FALSE(asker.AskYesNo("Continue Without Backup?", "caption", true));
    EXPECT_FALSE(asker.CancelRequested());
    stop = true;
    EXPECT_TRUE(asker.CancelRequested());
}

}  // namespace
}  // namespace norvane::cli
