// Listing runs reads a journal's two ends, not all of it: the first line
// (the run's start) and the last whole line, found backwards from the end of
// the file, which is the run's end when it has one. What the list shows
// stays as it was: a killed run is cut off with its outcomes counted, a
// journal of an earlier version without the end's count has them counted.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/journal/journal_files.h"
#include "engine/journal/journal_reader.h"
#include "engine/journal/journal_stream.h"
#include "engine/journal/journal_writer.h"
#include "engine/journal/run_journal.h"
#include "tests/support/temp_tree.h"

namespace norvane::journal {
namespace {

using testing::TempDir;
using testing::WriteFile;

RunStart StartOf(const std::string& input) {
    RunStart start;
    start.version = "1.0.0.1";
    start.started = "2026-12-15T11:57:31.123456789Z";
    start.input = input;
    return start;
}

Outcome Placed(std::uint64_t seq) {
    return Outcome{seq, Result::Placed, "2011/" + std::to_string(seq), ItemIdentity{}, {}};
}

std::string Lines(const std::vector<Record>& records) {
    std::string text;
    for (const Record& record : records) {
        text += ToLine(record);
    }
    return text;
}

// A record's kind and, for a left-newer one, its path's length: enough to
// tell the lines of a case apart.
std::string Describe(const std::optional<Record>& record) {
    if (!record) {
        return "none";
    }
    if (const auto* left = std::get_if<LeftNewer>(&*record)) {
        return "left-newer " + std::to_string(left->path.size());
    }
    if (std::holds_alternative<RunStart>(*record)) {
        return "start";
    }
    if (std::holds_alternative<RunEnd>(*record)) {
        return "end";
    }
    return "other";
}

TEST(JournalEndsTest, TheFirstLineAndTheLastWholeLineAreReadFromTheEndsOfTheFile) {
    TempDir dir;
    const RunStart start = StartOf(dir.path());
    const RunEnd end{"completed", {{"placed", 1}}};
    // Longer than one chunk read from either end.
    const std::string longName(200 * 1024, 'n');
    const std::string zeros(300 * 1024, '\0');
    struct Case {
        const char* what;
        std::string text;
        std::string first;
        std::string last;
        std::size_t records;  // all of them, read from the start
    };
    const std::vector<Case> cases = {
        {"a whole journal", Lines({start, LeftNewer{"a"}, end}), "start", "end", 3},
        {"only its start", Lines({start}), "start", "start", 1},
        {"a killed writer's zeros after the last line", Lines({start, LeftNewer{"a"}}) + zeros,
         "start", "left-newer 1", 2},
        {"a cut-off last line", Lines({start, LeftNewer{"a"}}) + "{\"path\":\"b", "start",
         "left-newer 1", 2},
        {"long lines at both ends",
         Lines({LeftNewer{longName}, LeftNewer{"a"}, LeftNewer{longName}}), "left-newer 204800",
         "left-newer 204800", 3},
        {"a damaged line in the middle", Lines({start}) + "not a record\n" + Lines({end}), "start",
         "end", 2},
        {"an empty file", "", "none", "none", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / "case.sort.jsonl";
        WriteFile(path, c.text);
        JournalEnds ends;
        ASSERT_FALSE(ReadJournalEnds(path, ends));
        EXPECT_EQ(Describe(ends.first), c.first);
        EXPECT_EQ(Describe(ends.last), c.last);
        std::size_t records = 0;
        ASSERT_FALSE(ForEachRecord(path, [&records](const Record&) {
            ++records;
            return true;
        }));
        EXPECT_EQ(records, c.records);
    }
    JournalEnds ends;
    EXPECT_EQ(ReadJournalEnds(dir / "missing.sort.jsonl", ends),
              std::errc::no_such_file_or_directory);
}

// A run's end says how many items it placed (placed or replaced, as the
// list counts them), so that the list needs no more than that line.
TEST(JournalEndsTest, ARunsEndRecordCountsTheItemsItPlaced) {
    TempDir dir;
    const std::string photos = dir / "Photos";
    testing::MakeFolders(photos + "/2011");
    SortSettings settings;
    settings.inputPath = photos;
    RunJournal run;
    ASSERT_FALSE(run.Begin(dir / "runs", settings, photos + "/", "", false));
    const struct stat item = testing::LStat(photos + "/2011");
    const Result results[] = {Result::Placed, Result::Replaced, Result::Skipped, Result::Failed,
                              Result::Merged, Result::Placed,   Result::Stopped};
    for (const Result result : results) {
        std::uint64_t seq = 0;
        ASSERT_FALSE(run.Intend(Action::PlaceFile, photos + "/a", photos + "/2011/a", item, seq));
        ASSERT_FALSE(run.Finish(seq, result, photos + "/2011/a", &item));
    }
    ASSERT_FALSE(run.End("completed", {{"placed", 4}}));

    JournalEnds ends;
    ASSERT_FALSE(ReadJournalEnds(run.path(), ends));
    ASSERT_TRUE(ends.last && std::holds_alternative<RunEnd>(*ends.last));
    const RunEnd& end = std::get<RunEnd>(*ends.last);
    EXPECT_EQ(end.counts.at("placed"), 4u);
    EXPECT_EQ(end.counts.at(std::string(kItemsPlacedCount)), 3u);
    const std::vector<RunSummary> runs = ListRuns(dir / "runs");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].itemsPlaced, 3u);
}

TEST(JournalEndsTest, RunsWithoutAnEndAndOfEarlierVersionsAreListedAsBefore) {
    TempDir dir;
    const std::string runs = dir / "runs";
    const std::string photos = dir / "Photos";
    testing::MakeFolders(photos);
    auto name = [](int day, JournalKind kind) {
        return JournalFileName("2026010" + std::to_string(day) + "T000000.000000001Z-1", kind);
    };
    auto write = [](const std::string& path, const std::vector<Record>& records) {
        JournalWriter writer;
        ASSERT_FALSE(writer.Open(path));
        for (const Record& record : records) {
            ASSERT_FALSE(writer.Append(record));
        }
        ASSERT_FALSE(writer.Close());
    };
    // An earlier version's end has no count of the items placed.
    write(runs + "/" + name(1, JournalKind::Sort),
          {StartOf(photos), Placed(1), Placed(2), Placed(3), RunEnd{"completed", {{"placed", 3}}}});
    // A killed run: its writer's reserved zeros follow the last line.
    const pid_t child = ::fork();
    if (child == 0) {
        JournalWriter writer;
        if (writer.Open(runs + "/" + name(2, JournalKind::Sort)) ||
            writer.Append(StartOf(photos)) || writer.Append(Placed(1)) ||
            writer.Append(Placed(2))) {
            ::_exit(1);
        }
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before the kill";
    // An undo of the killed run that was stopped: it may be run again, and
    // must know where it had begun.
    RunStart undo = StartOf(photos);
    undo.kind = JournalKind::Undo;
    undo.undoes = "20260102T000000.000000001Z-1";
    write(
        runs + "/" + name(3, JournalKind::Undo),
        {undo, Intent{1, Action::MoveBack, "2011/1", "1", ItemIdentity{}}, RunEnd{"stopped", {}}});

    const std::vector<RunSummary> listed = ListRuns(runs);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].itemsPlaced, 3u);
    EXPECT_TRUE(listed[0].end);
    EXPECT_FALSE(listed[0].undoInterrupted);
    EXPECT_EQ(listed[1].itemsPlaced, 2u);
    EXPECT_FALSE(listed[1].end);
    EXPECT_TRUE(listed[1].undoInterrupted);
    EXPECT_FALSE(listed[1].undone);
    EXPECT_EQ(listed[1].movesBackBegun, std::vector<std::string>{"2011/1"});
}

}  // namespace
}  // namespace norvane::journal
