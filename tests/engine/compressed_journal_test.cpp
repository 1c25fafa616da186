// A finished journal kept compressed: its lines read as the plain journal's
// did, each in every way the readers read them; a damaged one is passed
// over or refused, never trusted; and a kill or a failure at any step of
// the compression leaves one whole journal, listed once.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/unique_fd.h"
#include "engine/journal/compress_journal.h"
#include "engine/journal/compressed_text.h"
#include "engine/journal/journal_lines.h"
#include "engine/journal/journal_reader.h"
#include "engine/journal/run_journal.h"
#include "engine/sys/sys_ops.h"
#include "engine/undo/undo.h"
#include "tests/support/journal_text.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using journal::JournalLines;
using testing::TempDir;

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

std::error_code Compress(const std::string& folder, const std::string& name) {
    const UniqueFd open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return journal::ReplaceWithCompressed(open.get(), name);
}

struct Read {
    std::vector<std::pair<std::uint64_t, std::string>> lines;
    std::string last;
    bool tornTail = false;
};

bool operator==(const Read& a, const Read& b) {
    return a.lines == b.lines && a.last == b.last && a.tornTail == b.tornTail;
}

Read ReadAll(const std::string& path) {
    JournalLines lines;
    EXPECT_FALSE(lines.Open(path)) << path;
    Read read;
    std::string line;
    std::uint64_t offset = 0;
    bool tooLong = false;
    while (lines.Next(line, offset, tooLong)) {
        read.lines.emplace_back(offset, line);
    }
    EXPECT_FALSE(lines.error()) << path;
    read.tornTail = lines.tornTail();
    EXPECT_FALSE(lines.LastLine(read.last)) << path;
    return read;
}

// Each line read again by its offset, the last first, as an undo does.
std::vector<std::string> LinesAgain(const std::string& path, const Read& read) {
    JournalLines lines;
    EXPECT_FALSE(lines.Open(path)) << path;
    std::vector<std::string> again(read.lines.size());
    for (std::size_t i = read.lines.size(); i-- > 0;) {
        EXPECT_FALSE(lines.LineAt(read.lines[i].first, again[i])) << path << " line " << i;
    }
    return again;
}

std::string NumberedLines(std::size_t count, std::size_t width) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += std::to_string(i) + ":" +
                std::string(width + i % 37, static_cast<char>('a' + i % 26)) + "\n";
    }
    return text;
}

TEST(CompressedJournalTest, ItsLinesReadAsThePlainJournalsDidFromTheStartByOffsetAndAtTheEnd) {
    TempDir dir;
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a start and an end", "first\nlast\n"},
        {"lines across many members", "first\n" + NumberedLines(4000, 60) + "last\n"},
        {"more members than are deflated at once",
         "first\n" + NumberedLines(90000, 60) + "last\n"},
        {"a line longer than a member", "first\nx\n" + std::string(200 * 1024, 'm') + "\nlast\n"},
        {"long first and last lines",
         std::string(100 * 1024, 'f') + "\nmiddle\n" + std::string(90 * 1024, 'l') + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::WriteFile(dir / "plain.sort.jsonl", c.text);
        testing::WriteFile(dir / "j.sort.jsonl", c.text);
        ::unlink((dir / "j.sort.jsonl.gz").c_str());  // the case before's
        const std::error_code compressing = Compress(dir.path(), "j.sort.jsonl");
        ASSERT_FALSE(compressing) << compressing.message();
        const std::string compressed = dir / "j.sort.jsonl.gz";
        EXPECT_FALSE(Exists(dir / "j.sort.jsonl"));
        EXPECT_FALSE(Exists(dir / ".j.sort.jsonl.gz.part"));
        // Any gzip reader shows the journal's text.
        EXPECT_EQ(testing::ReadJournalText(compressed), c.text);

        const Read plain = ReadAll(dir / "plain.sort.jsonl");
        const Read read = ReadAll(compressed);
        EXPECT_TRUE(read == plain);
        EXPECT_TRUE(JournalLines().Open(compressed) == std::error_code());
        std::vector<std::string> expected;
        for (const auto& line : plain.lines) {
            expected.push_back(line.second);
        }
        EXPECT_EQ(LinesAgain(compressed, read), expected);
        // A plain name whose journal has been compressed since is read too.
        EXPECT_TRUE(ReadAll(dir / "j.sort.jsonl") == plain);
    }
}

TEST(CompressedJournalTest, AJournalWithoutAWholeStartAndEndStaysPlain) {
    TempDir dir;
    const std::string cases[] = {"", "only a start\n", "start\ncut off", "no line end"};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        testing::WriteFile(dir / "j.sort.jsonl", text);
        EXPECT_TRUE(Compress(dir.path(), "j.sort.jsonl"));
        EXPECT_EQ(testing::ReadFile(dir / "j.sort.jsonl"), text);
        EXPECT_EQ(testing::ListTree(dir.path()), std::vector<std::string>{"j.sort.jsonl"});
    }
}

// A finished run's journal with enough records to need members between its
// first and its last.
std::string FinishedRun(const std::string& journalFolder, const std::string& photos,
                        int items = 3000) {
    journal::RunJournal run;
    EXPECT_FALSE(run.Begin(journalFolder, SortSettings{}, photos + "/", "", false));
    const struct stat item = testing::LStat(photos);
    for (int i = 0; i < items; ++i) {
        const std::string name = "trip-" + std::to_string(i) + std::string(40, 'x') + ".jpg";
        std::uint64_t seq = 0;
        EXPECT_FALSE(run.Intend(journal::Action::PlaceFile, photos + "/" + name,
                                photos + "/2011/" + name, item, seq));
        EXPECT_FALSE(run.Finish(seq, journal::Result::Placed, photos + "/2011/" + name, &item));
    }
    EXPECT_FALSE(run.End("completed", {{"placed", static_cast<std::uint64_t>(items)}}));
    return run.path();
}

std::uint64_t LastMemberAt(const std::string& bytes) {
    std::uint64_t at = 0;
    for (std::size_t i = 8; i-- > 0;) {
        at = at << 8 | static_cast<unsigned char>(bytes[17 + i]);
    }
    return at;
}

TEST(CompressedJournalTest, ADamagedOneIsPassedOverByTheListOrRefusedByTheUndoNeverTrusted) {
    TempDir dir;
    const std::string photos = dir / "Photos";
    testing::MakeFolders(photos + "/2011");
    const std::string runs = dir / "runs";
    const std::string sound = FinishedRun(runs, photos);
    const std::string damagedPath = FinishedRun(runs, photos);
    ASSERT_EQ(damagedPath.substr(damagedPath.size() - 3), ".gz");
    const std::string whole = testing::ReadFile(damagedPath);
    ASSERT_GT(LastMemberAt(whole), 64u * 1024 / 10);

    const struct {
        const char* what;
        std::function<void(std::string&)> damage;
        bool listed;  // its two ends still read: the undo reads the rest
    } cases[] = {
        {"cut short", [](std::string& bytes) { bytes.resize(bytes.size() - 10); }, false},
        {"its end changed", [](std::string& bytes) { bytes[bytes.size() - 20] ^= 0x5a; }, false},
        {"bytes after its end", [](std::string& bytes) { bytes += "more"; }, false},
        {"where its end is changed", [](std::string& bytes) { bytes[17] ^= 0x01; }, false},
        {"not gzip", [](std::string& bytes) { bytes = "{\"type\":\"run-start\"}\n"; }, false},
        {"empty", [](std::string& bytes) { bytes.clear(); }, false},
        {"its middle changed",
         [](std::string& bytes) {
             for (std::size_t i = 0; i < 16; ++i) {
                 bytes[LastMemberAt(bytes) / 2 + i] ^= 0x5a;
             }
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = whole;
        c.damage(bytes);
        testing::WriteFile(damagedPath, bytes);
        const std::vector<journal::RunSummary> listed = journal::ListRuns(runs);
        ASSERT_EQ(listed.size(), c.listed ? 2u : 1u);
        EXPECT_EQ(listed.front().path, sound);
        journal::JournalContents contents;
        static_cast<void>(journal::ReadJournal(damagedPath, contents));
        if (c.listed) {
            const UndoPlan plan = PlanUndo(listed.back(), photos);
            EXPECT_EQ(plan.refusal, UndoRefusal::JournalUnreadable);
            EXPECT_EQ(plan.error, journal::CompressedProblem::Damaged) << plan.error.message();
            EXPECT_NE(plan.error.message().find("damaged"), std::string::npos);
        }
    }
}

// Damage at random: a byte changed, or the file cut short, anywhere. The
// journal then reads whole as it was, or not at all, and its undo is
// refused; nothing crashes (the sanitizer build runs this too).
TEST(CompressedJournalTest, DamageAnywhereReadsAsTheWholeJournalOrNotAtAll) {
    TempDir dir;
    const std::string photos = dir / "Photos";
    testing::MakeFolders(photos + "/2011");
    const std::string runs = dir / "runs";
    // A few members of text between its first and its last.
    const std::string path = FinishedRun(runs, photos, 600);
    const std::string whole = testing::ReadFile(path);
    journal::JournalContents sound;
    ASSERT_FALSE(journal::ReadJournal(path, sound));
    std::uint64_t state = 20261215;
    const auto random = [&state](std::size_t below) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::size_t>((state >> 33) % below);
    };
    for (int round = 0; round < 200; ++round) {
        std::string bytes = whole;
        if (round % 3 == 0) {
            bytes.resize(random(bytes.size()));
        } else {
            bytes[random(bytes.size())] ^= static_cast<char>(1 + random(255));
        }
        testing::WriteFile(path, bytes);
        const std::string context = "round " + std::to_string(round);
        journal::JournalContents contents;
        const bool read = !journal::ReadJournal(path, contents);
        if (read) {
            EXPECT_EQ(contents.records.size(), sound.records.size()) << context;
            EXPECT_FALSE(contents.tornTail) << context;
        }
        const std::vector<journal::RunSummary> listed = journal::ListRuns(runs);
        EXPECT_LE(listed.size(), 1u) << context;
        if (!read && !listed.empty()) {
            EXPECT_EQ(PlanUndo(listed[0], photos).refusal, UndoRefusal::JournalUnreadable)
                << context;
        }
    }
}

// The run's end written, then its journal compressed: killed before each of
// these changes in turn, or with each failing, one whole journal is left,
// listed once with its end and all its records.
TEST(CompressedJournalTest, AKillOrAFailureAtAnyStepOfCompressingLeavesOneWholeJournal) {
    if (!sys::FaultSeamCompiledIn()) {
        GTEST_SKIP() << "needs the fault seam";
    }
    TempDir dir;
    const std::string photos = dir / "Photos";
    testing::MakeFolders(photos + "/2011");
    const struct stat item = testing::LStat(photos);
    constexpr int kItems = 2000;
    // Begins a run in a folder of its own and journals its items.
    const auto begun = [&](const std::string& runs, journal::RunJournal& run) {
        ASSERT_FALSE(run.Begin(runs, SortSettings{}, photos + "/", "", false));
        for (int i = 0; i < kItems; ++i) {
            const std::string name = std::to_string(i) + std::string(50, 'p') + ".jpg";
            std::uint64_t seq = 0;
            ASSERT_FALSE(run.Intend(journal::Action::PlaceFile, photos + "/" + name,
                                    photos + "/2011/" + name, item, seq));
            ASSERT_FALSE(run.Finish(seq, journal::Result::Placed, photos + "/2011/" + name, &item));
        }
    };
    std::uint64_t changes = 0;
    std::string finished;
    {
        journal::RunJournal run;
        begun(dir / "clean", run);
        sys::SetFaultPlan(std::nullopt);
        ASSERT_FALSE(run.End("completed", {}));
        changes = sys::ChangeCount();
        finished = testing::ReadJournalText(run.path());
    }
    // Of these, the compression's: making, writing and flushing the
    // compressed journal, its rename, the folder's flush and the plain
    // journal's removal. The run's own come first: its end record.
    testing::WriteFile(dir / "copy/j.sort.jsonl", finished);
    sys::SetFaultPlan(std::nullopt);
    ASSERT_FALSE(Compress(dir / "copy", "j.sort.jsonl"));
    const std::uint64_t compressing = sys::ChangeCount();
    sys::SetFaultPlan(std::nullopt);
    ASSERT_GE(compressing, 6u);
    ASSERT_GT(changes, compressing);
    const std::uint64_t runsOwn = changes - compressing;
    // What a killed or failed run's journal holds: its end and every
    // outcome, or, cut off before its end, all but the last outcome, which
    // goes out with the record after it.
    const auto check = [&](const std::string& runs, const std::string& context, bool ended) {
        const std::vector<journal::RunSummary> listed = journal::ListRuns(runs);
        ASSERT_EQ(listed.size(), 1u) << context;
        EXPECT_EQ(listed[0].end.has_value(), ended) << context;
        journal::JournalContents contents;
        ASSERT_FALSE(journal::ReadJournal(listed[0].path, contents)) << context;
        EXPECT_EQ(contents.records.size(), ended ? 2u + 2 * kItems : 2u * kItems) << context;
        EXPECT_EQ(contents.damagedLines, 0u) << context;
    };
    for (std::uint64_t k = 1; k <= changes; ++k) {
        const std::string context = "change " + std::to_string(k);
        const std::string killedRuns = dir / ("killed-" + std::to_string(k));
        journal::RunJournal killed;
        begun(killedRuns, killed);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            sys::SetFaultPlan(sys::FaultPlan{std::nullopt, k, 0});
            static_cast<void>(killed.End("completed", {}));
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << context;
        check(killedRuns, "killed before " + context, k > runsOwn);

        const std::string failedRuns = dir / ("failed-" + std::to_string(k));
        journal::RunJournal failed;
        begun(failedRuns, failed);
        sys::SetFaultPlan(sys::FaultPlan{std::nullopt, k, EIO});
        const std::error_code ended = failed.End("completed", {});
        sys::SetFaultPlan(std::nullopt);
        // A failing compression is no failure of the run's.
        EXPECT_EQ(static_cast<bool>(ended), k <= runsOwn) << context;
        check(failedRuns, "failing " + context, k > runsOwn);
        EXPECT_TRUE(Exists(failed.path())) << context;
        for (const std::string& name : testing::ListTree(failedRuns)) {
            EXPECT_NE(name.front(), '.') << context << ": " << name << " left behind";
        }
    }
}

}  // namespace
}  // namespace norvane
