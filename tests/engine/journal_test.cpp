// The run journal: records come back as written, names byte for byte; a
// record is in the file when Append returns, also across chunks and after a
// kill; a cut-off last line is passed over; a failed reservation or write is
// reported and sticks; runs are found by their folder with their state.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/journal/journal_files.h"
#include "engine/journal/journal_reader.h"
#include "engine/journal/journal_writer.h"
#include "engine/journal/name_field.h"
#include "engine/journal/run_journal.h"
#include "engine/sys/sys_ops.h"
#include "tests/support/temp_tree.h"

namespace norvane::journal {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The fault plan is not part of any writer, so it would outlive a test that a failed ASSERT ends
// early. Clearing it in TearDown keeps it from failing the writes of the next test. Each test gets
// a fixture of its own and with it a fresh directory.
class JournalTest : public ::testing::Test {
protected:
    void TearDown() override { sys::SetFaultPlan(std::nullopt); }
    TempDir m_dir;
};

// Builds a start record with fixed values that the tests compare with literals, so a change here
// must be made there too. The fixed text of the nanoseconds, 123456789, is also searched for in
// the file by the test of earlier versions.
RunStart StartOf(const std::string& input, JournalKind kind = JournalKind::Sort) {
    RunStart start;
    start.kind = kind;
    start.version = "1.0.0.1";
    start.started = "2026-12-15T11:57:31.123456789Z";
    start.pid = 4242;
    start.input = input;
    struct stat folder {};
    // Device and inode are filled in only when the folder exists. A test that looks runs up by
    // their folder must therefore make the folder before it calls this; for a missing one the two
    // keep their defaults.
    if (::stat(input.c_str(), &folder) == 0) {
        start.inputDevice = folder.st_dev;
        start.inputInode = folder.st_ino;
    }
    start.backup = input + "backup";
    start.settings.depth = FolderDepth::Day;
    start.settings.layout = FolderLayout::SingleLevel;
    start.settings.subfolderMode = SubfolderMode::Recursive;
    start.settings.timeStampKind = TimeStampKind::Created;
    start.settings.runStartTime = 1'800'000'000;
    start.settings.runStartNanoseconds = 123'456'789;
    return start;
}

// Writes a complete, closed journal to a path that must not exist yet, as Open refuses a file that
// is there. The ASSERTs need a function that returns void, and they end only this helper: the
// calling test goes on and fails at its own checks.
void WriteJournal(const std::string& path, const std::vector<Record>& records) {
    JournalWriter writer;
    ASSERT_FALSE(writer.Open(path));
    for (const Record& record : records) {
        ASSERT_FALSE(writer.Append(record));
    }
    ASSERT_FALSE(writer.Close());
}

TEST_F(JournalTest, EveryRecordComesBackAsWrittenWithNamesByteForByte) {
    // The name mixes valid UTF-8, the bytes FF and FE that occur nowhere in UTF-8, a line break
    // and a control character. Written as it is, it would make the JSON invalid and split the
    // record over two lines. The last byte is added as a character of its own.
    const std::string odd = std::string("Caf\xC3\xA9 \xFF\xFE name\nwith line") + '\x01';
    // The second and fourth values do not fit in 32 bits, so a narrower number anywhere on the way
    // to the file and back would change them.
    ItemIdentity item{2049, 123456789012ull, 4096, 1'300'000'000'123'456'789, false};
    // The checks below pick records by their place in this list, such as 4 for the failed outcome
    // and 8 for the end. A record added in the middle moves those that follow it.
    const std::vector<Record> records = {
        StartOf(m_dir.path()),
        Intent{1, Action::PlaceFile, odd, "2011314/" + odd, item},
        Outcome{1, Result::Placed, "2011314/" + odd + " (2)", item, {}},
        Intent{2, Action::PlaceFolder, "Trip", "2011314Trip", {1, 2, 3, 4, true}},
        Outcome{2, Result::Failed, {}, std::nullopt, "Permission denied"},
        LeftNewer{"new \xC0.jpg"},
        FolderMade{"2011314", 7, 8},
        FolderRemoved{"2012"},
        RunEnd{"stopped", {{"placed", 1}, {"failed", 1}}},
    };
    const std::string path = m_dir / "runs/a.sort.jsonl";
    WriteJournal(path, records);

    JournalContents contents;
    ASSERT_FALSE(ReadJournal(path, contents));
    EXPECT_FALSE(contents.tornTail);
    EXPECT_EQ(contents.damagedLines, 0u);
    // This must stop the test when it fails, since the lines below index into the records. A
    // record of the wrong kind makes std::get throw, which also fails the test.
    ASSERT_EQ(contents.records.size(), records.size());
    const auto& start = std::get<RunStart>(contents.records[0]);
    EXPECT_EQ(start.input, m_dir.path());
    EXPECT_EQ(start.settings.depth, FolderDepth::Day);
    EXPECT_EQ(start.settings.layout, FolderLayout::SingleLevel);
    EXPECT_EQ(start.settings.subfolderMode, SubfolderMode::Recursive);
    EXPECT_EQ(start.settings.timeStampKind, TimeStampKind::Created);
    EXPECT_EQ(start.settings.runStartTime, 1'800'000'000);
    EXPECT_EQ(start.settings.runStartNanoseconds, 123'456'789);
    const auto& intent = std::get<Intent>(contents.records[1]);
    EXPECT_EQ(intent.from, odd);
    EXPECT_EQ(intent.to, "2011314/" + odd);
    EXPECT_EQ(intent.item, item);
    const auto& outcome = std::get<Outcome>(contents.records[2]);
    EXPECT_EQ(outcome.at, "2011314/" + odd + " (2)");
    EXPECT_EQ(outcome.item, item);
    EXPECT_EQ(std::get<Outcome>(contents.records[4]).cause, "Permission denied");
    EXPECT_EQ(std::get<LeftNewer>(contents.records[5]).path, "new \xC0.jpg");
    EXPECT_EQ(std::get<FolderMade>(contents.records[6]).inode, 8u);
    EXPECT_EQ(std::get<RunEnd>(contents.records[8]).counts.at("failed"), 1u);

    // Valid UTF-8, one record a line, nothing that breaks a line.
    const std::string text = ReadFile(path);
    EXPECT_TRUE(IsValidUtf8(text));
    // Nine records must give nine line breaks although the odd name has one of its own, which
    // shows that it is not written raw.
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), records.size());
    // The form is chosen for each name: the odd one goes under a key ending in B64, while "Trip",
    // which is plain text, stays readable under "from".
    EXPECT_NE(text.find("\"fromB64\""), std::string::npos);
    EXPECT_NE(text.find("\"from\":\"Trip\""), std::string::npos);
}

TEST_F(JournalTest, ARunStartOfAnEarlierVersionHasNoNanosecondsAndStillReads) {
    const std::string path = m_dir / "runs/a.sort.jsonl";
    WriteJournal(path, {StartOf(m_dir.path())});
    std::string text = ReadFile(path);
    // The comma in front belongs to the text that is cut out, so that the rest is still valid
    // JSON. This relies on another field standing before this one in the object.
    const std::string field = ",\"runStartNanoseconds\":123456789";
    const std::size_t at = text.find(field);
    // If the writer spells the field differently, the test stops here with the line shown; erasing
    // at npos would throw instead.
    ASSERT_NE(at, std::string::npos) << text;
    text.erase(at, field.size());
    ::unlink(path.c_str());
    WriteFile(path, text);

    JournalContents contents;
    ASSERT_FALSE(ReadJournal(path, contents));
    ASSERT_EQ(contents.records.size(), 1u);
    const auto& start = std::get<RunStart>(contents.records[0]);
    EXPECT_EQ(start.settings.runStartTime, 1'800'000'000);
    // The missing field reads as zero, and the line still counts as a whole record with its
    // seconds intact.
    EXPECT_EQ(start.settings.runStartNanoseconds, 0);
}

TEST_F(JournalTest, AFolderTemplateComesBackByteForByteAndRunsWithoutOneHaveNone) {
    const std::string path = m_dir / "runs/a.sort.jsonl";
    RunStart templated = StartOf(m_dir.path());
    templated.folderTemplate = "%Y/%m %B \xFF";
    WriteJournal(path, {templated, StartOf(m_dir.path())});
    // Equal first and last positions mean that the key occurs at most once in both lines; that it
    // is there at all follows from reading the template back below. The closing quote is left off
    // so that a key with a suffix, as for a name that is not UTF-8, matches too.
    EXPECT_EQ(ReadFile(path).find("\"folders"), ReadFile(path).rfind("\"folders"))
        << "only the templated run says it";

    JournalContents contents;
    ASSERT_FALSE(ReadJournal(path, contents));
    ASSERT_EQ(contents.records.size(), 2u);
    EXPECT_EQ(std::get<RunStart>(contents.records[0]).folderTemplate, "%Y/%m %B \xFF");
    EXPECT_EQ(std::get<RunStart>(contents.records[1]).folderTemplate, "");
}

TEST_F(JournalTest, AFileNameTemplateAndItsExtensionChoiceComeBackAndOlderRunsHaveNone) {
    const std::string path = m_dir / "runs/a.sort.jsonl";
    RunStart renamed = StartOf(m_dir.path());
    renamed.renameTemplate = "%Y%m%d-{name} \xFF";
    renamed.settings.lowerExtension = true;
    // This copy differs in having the extension choice off, so that a run that renames without
    // lowering the extension is also read back correctly.
    RunStart kept = renamed;
    kept.renameTemplate = "%Y {n}";
    kept.settings.lowerExtension = false;
    // A run that kept the names writes neither, as the versions before
    // renaming did.
    WriteJournal(path, {renamed, kept, StartOf(m_dir.path())});
    const std::string text = ReadFile(path);
    // The file ends with a line break, so the search starts one character before it and finds the
    // break that ends the line before. For "a\nb\n", of size 4, it starts at 2, finds 1, and the
    // last line begins at 2.
    const std::string lastLine = text.substr(text.rfind('\n', text.size() - 2) + 1);
    EXPECT_EQ(lastLine.find("\"rename"), std::string::npos) << lastLine;
    EXPECT_EQ(lastLine.find("\"ext\""), std::string::npos) << lastLine;

    JournalContents contents;
    ASSERT_FALSE(ReadJournal(path, contents));
    ASSERT_EQ(contents.records.size(), 3u);
    const auto& first = std::get<RunStart>(contents.records[0]);
    EXPECT_EQ(first.renameTemplate, "%Y%m%d-{name} \xFF");
    EXPECT_TRUE(first.settings.lowerExtension);
    const auto& second = std::get<RunStart>(contents.records[1]);
    EXPECT_EQ(second.renameTemplate, "%Y {n}");
    EXPECT_FALSE(second.settings.lowerExtension);
    const auto& older = std::get<RunStart>(contents.records[2]);
    EXPECT_EQ(older.renameTemplate, "");
    EXPECT_FALSE(older.settings.lowerExtension);
}

// Parses each line with the JSON library, writes it out again and expects the same bytes. The
// writer's text must therefore match the library in its escapes, its numbers, its lack of spaces
// and its key order, which is sorted for this JSON type. A new field put in the wrong place fails
// here although it would still parse.
TEST_F(JournalTest, ItemRecordsAreTheLibrarysOwnTextForEveryCharacter) {
    // Every ASCII character, a name with all of them, and some UTF-8.
    std::vector<std::string> names{"a.jpg", "Caf\xC3\xA9/\xE2\x82\xAC \xF0\x9F\x93\xB7.jpg"};
    std::string all;
    // Starts at 1 because a file name cannot hold a zero byte. Each character stands between two
    // letters, so an escape has to join correctly with plain text on both sides; the name made of
    // them all has escapes directly next to each other.
    for (int c = 1; c < 0x80; ++c) {
        names.push_back(std::string("x") + static_cast<char>(c) + "y");
        all += static_cast<char>(c);
    }
    names.push_back(all);
    // The largest unsigned 64-bit value and a negative one: going through a signed or
    // floating-point number would change the first, and an unsigned one the second.
    const ItemIdentity item{~0ull, 1, 0, -1'300'000'000'123'456'789, true};
    for (const std::string& name : names) {
        const std::vector<Record> records{
            Intent{18446744073709551615ull, Action::MoveBack, name, "2011/" + name, item},
            Outcome{0, Result::AlreadyBack, name, ItemIdentity{1, 2, 3, 4, false}, {}},
            Outcome{7, Result::Placed, name, std::nullopt, {}},
            FolderMade{name, 0, 42},
        };
        for (const Record& record : records) {
            const std::string line = ToLine(record);
            ASSERT_FALSE(line.empty());
            ASSERT_EQ(line.back(), '\n');
            const std::string text = line.substr(0, line.size() - 1);
            // With exceptions switched off, a line that does not parse gives a discarded value, so
            // that the check below can show the text.
            const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
            ASSERT_FALSE(parsed.is_discarded()) << text;
            // Compact output that leaves UTF-8 unescaped; the strict handler throws on bytes that
            // are not UTF-8 rather than replacing them.
            EXPECT_EQ(parsed.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict), text);
            // The reader takes the line without its line break. Writing the result again must give
            // the first line, so no field may be lost or changed on the way.
            const std::optional<Record> back = FromLine(text);
            ASSERT_TRUE(back.has_value()) << text;
            EXPECT_EQ(ToLine(*back), line);
        }
    }
}

TEST_F(JournalTest, Base64RoundTripsEveryLengthAndRefusesDamage) {
    std::string bytes;
    // Tries the lengths 0 to 259, and so each of the three remainders that decide the padding. As
    // 37 is odd, its multiples pass through all 256 byte values before they repeat.
    for (int i = 0; i < 260; ++i) {
        EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes) << i;
        bytes += static_cast<char>(i * 37);
    }
    // FF is eight one-bits: the first six give 63, "/", and the other two, filled up with zeros,
    // give 48, "w". Two padding signs complete the group of four.
    EXPECT_EQ(EncodeBase64("\xFF"), "/w==");
    // The refused texts are one with a length that is no multiple of four, one with a letter after
    // the padding, and one with characters outside the alphabet.
    EXPECT_FALSE(DecodeBase64("/w="));
    EXPECT_FALSE(DecodeBase64("/w=a"));
    EXPECT_FALSE(DecodeBase64("!!!!"));
}

TEST_F(JournalTest, Utf8CheckRefusesWhatJsonCannotCarry) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // The refused ones are a lead byte alone, a slash in two bytes where one is enough, the
    // surrogate U+D800, U+110000 just past the last code point, a continuation byte alone, and a
    // three-byte character without its last byte.
    const std::vector<Case> cases = {
        {"plain", true},     {"\xC3\xA9", true},      {"\xF0\x9F\x98\x80", true},  {"\xC3", false},
        {"\xC0\xAF", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\x80", false},
        {"\xE2\x82", false},
    };
    for (const Case& c : cases) {
        // A failing case is named in base64, as its raw bytes might not be printable.
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << EncodeBase64(c.bytes);
    }
}

TEST_F(JournalTest, RecordsOfOneShapeInARowComeBackEachWithItsOwnValues) {
    // The usual intents, outcomes and folders made are written by changing
    // one object's values; a name that is not UTF-8 in between takes the
    // general way.
    std::vector<Record> records;
    // Each round adds a folder, an intent and an outcome, so the records of round i begin at index
    // 3 * (i - 1). The values, actions and results change between rounds, and the second has the
    // odd name, so that anything left over from the record before would show.
    for (std::uint64_t i = 1; i <= 3; ++i) {
        const std::string name = i == 2 ? "odd \xFF" : "IMG_" + std::to_string(i) + ".jpg";
        const ItemIdentity item{i, i * 10, i * 100, static_cast<std::int64_t>(i) * -7, i == 3};
        records.push_back(FolderMade{std::to_string(2010 + i), i, i + 1});
        records.push_back(Intent{i, i == 3 ? Action::PlaceFolder : Action::PlaceFile, name,
                                 "2011/" + name, item});
        records.push_back(
            Outcome{i, i == 1 ? Result::Placed : Result::Replaced, "2011/" + name, item, {}});
    }
    const std::string path = m_dir / "row.sort.jsonl";
    WriteJournal(path, records);

    JournalContents contents;
    ASSERT_FALSE(ReadJournal(path, contents));
    ASSERT_EQ(contents.records.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(ToLine(contents.records[i]), ToLine(records[i])) << i;
    }
    // These compare with literals, not with a second ToLine, so an error that the writer and the
    // comparison above have in common is still found. Index 7 is the intent of round 3: 3, 30, 300
    // and -21.
    const auto& last = std::get<Intent>(contents.records[7]);
    EXPECT_EQ(last.action, Action::PlaceFolder);
    EXPECT_EQ(last.item, (ItemIdentity{3, 30, 300, -21, true}));
    EXPECT_EQ(std::get<Outcome>(contents.records[5]).at, "2011/odd \xFF");
    EXPECT_EQ(std::get<FolderMade>(contents.records[6]).inode, 4u);
}

// Records that a reader, another process, finds in the file right now.
std::size_t RecordsInFile(const std::string& path) {
    JournalContents contents;
    EXPECT_FALSE(ReadJournal(path, contents));
    // A torn tail is not checked here, because the reserved zeros of a writer that is still open
    // read as a cut-off line.
    EXPECT_EQ(contents.damagedLines, 0u);
    return contents.records.size();
}

TEST_F(JournalTest, ARecordIsInTheFileWhenAppendReturnsAcrossChunksAndTheCloseTrimsTheRest) {
    const std::string path = m_dir / "chunks.sort.jsonl";
    // One page a chunk, so that records straddle chunk ends.
    JournalWriter writer(1);
    ASSERT_FALSE(writer.Open(path));
    ASSERT_TRUE(writer.isMapped()) << "this file system reserves no space; the test needs it";
    ASSERT_FALSE(writer.Append(StartOf(m_dir.path())));
    std::string expected = ToLine(StartOf(m_dir.path()));
    // The names alone take at least 49 bytes each, over 14,700 in all, so with pages of 4096 bytes
    // the records cross at least three chunk ends.
    for (int i = 0; i < 300; ++i) {
        const Record record = LeftNewer{"folder " + std::to_string(i) + "/" + std::string(40, 'x')};
        // Every third record is handed over with AppendLater, which does not promise that it is in
        // the file yet. The file is therefore counted only after an Append, which must bring the
        // held record with it.
        ASSERT_FALSE(i % 3 == 0 ? writer.AppendLater(record) : writer.Append(record));
        expected += ToLine(record);
        if (i % 3 != 0) {
            // At round i the file holds the start and the records 0 to i, which makes i + 2: three
            // after the first Append, at i = 1.
            ASSERT_EQ(RecordsInFile(path), static_cast<std::size_t>(i + 2)) << i;
        }
    }
    // Space is reserved in whole pages ahead of the records.
    struct stat open {};
    ASSERT_EQ(::stat(path.c_str(), &open), 0);
    EXPECT_GE(open.st_size, static_cast<off_t>(expected.size()));
    EXPECT_EQ(open.st_size % ::sysconf(_SC_PAGESIZE), 0);

    ASSERT_FALSE(writer.Close());
    // Comparing the whole content shows both that Close cut off the reserved space and that no
    // record was lost, doubled or moved at a chunk end.
    EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(JournalTest, AKilledWritersRecordsAreAllThereBeforeTheReservedZeros) {
    const std::string path = m_dir / "killed.sort.jsonl";
    const pid_t child = ::fork();
    // The child kills itself with a signal that cannot be caught, so neither Close nor a
    // destructor gets to trim the file. On an error it leaves by _exit, which keeps it from
    // carrying on as a second copy of the test program.
    if (child == 0) {
        JournalWriter writer(1);
        if (writer.Open(path) || writer.Append(StartOf(m_dir.path()))) {
            ::_exit(1);
        }
        for (int i = 0; i < 100; ++i) {
            if (writer.Append(LeftNewer{std::to_string(i)})) {
                ::_exit(1);
            }
        }
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that met an error has exited normally with 1, so this tells a failed writer from a
    // killed one before the file is judged.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before the kill";

    JournalContents contents;
    ASSERT_FALSE(ReadJournal(path, contents));
    // The start and the hundred records after it.
    ASSERT_EQ(contents.records.size(), 101u);
    EXPECT_EQ(std::get<LeftNewer>(contents.records.back()).path, "99");
    EXPECT_EQ(contents.damagedLines, 0u);
    EXPECT_TRUE(contents.tornTail) << "the rest of the last chunk reads as a cut-off line";
}

TEST_F(JournalTest, AFailedReservationIsReportedAndSticks) {
    if (!sys::FaultSeamCompiledIn()) {
        GTEST_SKIP() << "needs the fault seam";
    }
    // A chunk is reserved, then written as zeros: two writes each.
    const struct {
        const char* what;
        unsigned failingWrite;
    } cases[] = {
        {"the second chunk cannot be reserved", 3},
        {"the second chunk cannot be written", 4},
    };
    // Opening reserves and fills the first chunk with writes 1 and 2, so writes 3 and 4 belong to
    // the second. The number is also part of the file name, as Open would refuse the file of the
    // round before.
    for (const auto& failing : cases) {
        SCOPED_TRACE(failing.what);
        const std::string path = m_dir / (std::to_string(failing.failingWrite) + ".sort.jsonl");
        JournalWriter writer(1);
        sys::SetFaultPlan(sys::FaultPlan{sys::Op::Write, failing.failingWrite, ENOSPC});
        ASSERT_FALSE(writer.Open(path));
        ASSERT_FALSE(writer.Append(StartOf(m_dir.path())));
        std::error_code error;
        int appended = 0;
        // The bound ends the loop if no error comes. A thousand records of over 100 bytes are far
        // more than one page, so the second chunk is needed long before that.
        while (!error && appended < 1000) {
            error = writer.Append(LeftNewer{std::string(100, 'a')});
            appended += error ? 0 : 1;
        }
        EXPECT_EQ(error, std::errc::no_space_on_device);
        // A short record gets the same error as the one that failed, although it is smaller: the
        // writer keeps its first error and takes nothing more.
        EXPECT_EQ(writer.Append(LeftNewer{"b"}), std::errc::no_space_on_device);
        EXPECT_EQ(sys::CallCount(sys::Op::Write), failing.failingWrite)
            << "nothing more is tried after the failure";
        writer.Close();
        sys::SetFaultPlan(std::nullopt);

        JournalContents contents;
        ASSERT_FALSE(ReadJournal(path, contents));
        // Only records whose Append succeeded count, plus the start. The one that failed may have
        // left its beginning in the first chunk, which has to read as a torn tail and not as a
        // record or a damaged line.
        EXPECT_EQ(contents.records.size(), static_cast<std::size_t>(1 + appended));
        EXPECT_TRUE(contents.tornTail) << "the record cut at the chunk's end";
    }
}

TEST_F(JournalTest, WithoutReservationsEachRecordIsOneWriteAndAFailedWriteSticks) {
    if (!sys::FaultSeamCompiledIn()) {
        GTEST_SKIP() << "needs the fault seam";
    }
    const std::string path = m_dir / "one.sort.jsonl";
    JournalWriter writer;
    // A file system that cannot reserve space.
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Write, 1, EOPNOTSUPP});
    // Open must succeed although its first write fails: the error only says that space cannot be
    // reserved, and the writer goes on without it.
    ASSERT_FALSE(writer.Open(path));
    EXPECT_FALSE(writer.isMapped());
    // Setting a plan starts the count again, so the writes of Open do not matter. Write 1 is the
    // start, 2 is "a" together with "b", 3 is "c", and 4 is "d", which fails; "e" makes no call.
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Write, 4, ENOSPC});
    EXPECT_FALSE(writer.Append(StartOf(m_dir.path())));
    EXPECT_FALSE(writer.AppendLater(LeftNewer{"a"}));
    EXPECT_FALSE(writer.Append(LeftNewer{"b"}));
    EXPECT_EQ(sys::CallCount(sys::Op::Write), 2u) << "a held record goes with the next";
    EXPECT_EQ(RecordsInFile(path), 3u);
    EXPECT_FALSE(writer.Append(LeftNewer{"c"}));
    EXPECT_EQ(writer.Append(LeftNewer{"d"}), std::errc::no_space_on_device);
    EXPECT_EQ(writer.Append(LeftNewer{"e"}), std::errc::no_space_on_device);
    EXPECT_EQ(sys::CallCount(sys::Op::Write), 4u);  // no write after the failure
    writer.Close();

    JournalContents contents;
    ASSERT_FALSE(ReadJournal(path, contents));
    EXPECT_EQ(contents.records.size(), 4u);
    // The failed write left nothing behind and no space was reserved, so the file ends with the
    // whole line of "c".
    EXPECT_FALSE(contents.tornTail);
}

TEST_F(JournalTest, AnExistingFileIsNeverWrittenInto) {
    const std::string path = m_dir / "taken.sort.jsonl";
    WriteFile(path, "someone's\n");
    JournalWriter writer;
    EXPECT_EQ(writer.Open(path), std::errc::file_exists);
    // A failed Open sticks as a failed write does: Append returns the same error and leaves the
    // other file's content alone.
    EXPECT_EQ(writer.Append(LeftNewer{"a"}), std::errc::file_exists);
    EXPECT_EQ(ReadFile(path), "someone's\n");
}

TEST_F(JournalTest, ACutOffLastLineIsPassedOverAndTheRestRead) {
    const std::string path = m_dir / "cut.sort.jsonl";
    WriteJournal(path, {StartOf(m_dir.path()), LeftNewer{"a"}});
    const std::string whole = ReadFile(path);
    const std::string next = ToLine(LeftNewer{"b"});
    // Starts at 1, since with nothing added the file would end in a whole line. The last cut
    // leaves out only the line break: the record is then complete JSON and still counts as cut
    // off, because the line break is what ends a record.
    for (std::size_t cut = 1; cut < next.size(); ++cut) {
        WriteFile(path, whole + next.substr(0, cut));
        JournalContents contents;
        ASSERT_FALSE(ReadJournal(path, contents));
        EXPECT_TRUE(contents.tornTail) << cut;
        EXPECT_EQ(contents.records.size(), 2u) << cut;
        EXPECT_EQ(contents.damagedLines, 0u) << cut;
    }
}

TEST_F(JournalTest, RunIdsSortByTimeAndNameTheirKind) {
    const RunId first = NewRunId();
    const RunId second = NewRunId();
    // The ids are compared as text, so two made directly after each other must already differ and
    // sort in the order they were made.
    EXPECT_LT(first.id, second.id);
    // The start time has a fixed width, with all nine digits of the nanoseconds.
    EXPECT_EQ(first.started.size(), std::string("2026-12-15T11:57:31.123456789Z").size());
    const auto parts = ParseJournalFileName(JournalFileName(first.id, JournalKind::Undo));
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->id, first.id);
    EXPECT_EQ(parts->kind, JournalKind::Undo);
    EXPECT_FALSE(ParseJournalFileName("log.txt"));
    // The ending alone is not enough: a journal's name needs an id in front of it.
    EXPECT_FALSE(ParseJournalFileName(".sort.jsonl"));
}

TEST_F(JournalTest, RunsAreFoundByTheirFolderWithWhatBecameOfThem) {
    const std::string runs = m_dir / "runs";
    // Both folders are made before any start record is built, because StartOf takes the device and
    // inode from the folder on disk.
    testing::MakeFolders(m_dir / "Photos");
    testing::MakeFolders(m_dir / "Other");
    const std::string photos = m_dir / "Photos";
    auto placed = [](std::uint64_t seq) {
        return Outcome{seq, Result::Placed, "2011/a", ItemIdentity{}, {}};
    };
    // This end has no counts, so the two items placed by the first run have to be counted from its
    // outcomes.
    const RunEnd end{"completed", {}};
    WriteJournal(runs + "/" + JournalFileName("20260101T000000.000000001Z-1", JournalKind::Sort),
                 {StartOf(photos), placed(1), placed(2), end});
    WriteJournal(runs + "/" + JournalFileName("20260102T000000.000000001Z-1", JournalKind::Sort),
                 {StartOf(m_dir / "Other"), end});
    WriteJournal(runs + "/" + JournalFileName("20260103T000000.000000001Z-1", JournalKind::Sort),
                 {StartOf(photos), placed(1)});  // killed
    RunStart undo = StartOf(photos, JournalKind::Undo);
    undo.undoes = "20260101T000000.000000001Z-1";
    WriteJournal(runs + "/" + JournalFileName("20260104T000000.000000001Z-1", JournalKind::Undo),
                 {undo, end});
    // The first undo has an end and makes its run undone. This second one has none, so the run it
    // names is listed as having an interrupted undo and not as undone.
    undo.undoes = "20260103T000000.000000001Z-1";
    WriteJournal(runs + "/" + JournalFileName("20260105T000000.000000001Z-1", JournalKind::Undo),
                 {undo});
    WriteFile(runs + "/notes.txt", "not a journal\n");

    const std::vector<RunSummary> all = ListRuns(runs);
    // Only the three sorts are listed: the two undo journals show up as the state of the runs they
    // undo, and the text file is passed over.
    ASSERT_EQ(all.size(), 3u);
    // Found by the folder itself, whatever the path's spelling.
    const std::vector<RunSummary> mine = RunsOfFolder(all, photos + "/./");
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].id, "20260101T000000.000000001Z-1");
    EXPECT_EQ(mine[0].itemsPlaced, 2u);
    EXPECT_TRUE(mine[0].end);
    EXPECT_TRUE(mine[0].undone);
    EXPECT_FALSE(mine[1].end);
    EXPECT_FALSE(mine[1].undone);
    EXPECT_TRUE(mine[1].undoInterrupted);
}

TEST_F(JournalTest, ARunsJournalNamesItsItemsRelativeToTheSortedFolder) {
    const std::string photos = m_dir / "Photos";
    // A UTF-8 name is written as text, any other as base64: both come back.
    // An outcome leaves out the item when it arrived as the intent has it;
    // one that changed on the way ("b.jpg") is written with what arrived.
    const std::vector<std::string> names{"a.jpg", "b.jpg", "caf\xE9 \xFF.jpg"};
    const std::string changed = "b.jpg";
    for (const std::string& name : names) {
        WriteFile(photos + "/" + name, "a");
    }
    testing::MakeFolders(photos + "/2011");
    SortSettings settings;
    settings.inputPath = photos + "/";

    RunJournal run;
    // Without a folder for the journals a run cannot begin. The same object can begin afterwards,
    // as the next call shows.
    EXPECT_EQ(run.Begin("", settings, settings.inputPath, photos + "backup", true),
              std::errc::no_such_file_or_directory);
    ASSERT_FALSE(run.Begin(m_dir / "runs", settings, settings.inputPath, photos + "backup", true));
    std::vector<ItemIdentity> arrived;
    for (const std::string& name : names) {
        std::uint64_t seq = 0;
        const struct stat before = testing::LStat(photos + "/" + name);
        // The intent is recorded before the move and the outcome after it, joined by the number
        // that Intend gives out.
        ASSERT_FALSE(run.Intend(Action::PlaceFile, photos + "/" + name, photos + "/2011/" + name,
                                before, seq));
        ASSERT_EQ(::rename((photos + "/" + name).c_str(), (photos + "/2011/" + name).c_str()), 0);
        if (name == changed) {
            // The file grows from one byte to six, so what arrived no longer matches the intent.
            // For the other names the rename alone leaves the identity as it was.
            WriteFile(photos + "/2011/" + name, "longer");
        }
        const struct stat after = testing::LStat(photos + "/2011/" + name);
        arrived.push_back(ItemIdentityOf(after));
        ASSERT_FALSE(run.Finish(seq, Result::Placed, photos + "/2011/" + name, &after));
    }
    const struct stat made = testing::LStat(photos + "/2011");
    ASSERT_FALSE(run.FolderMade(photos + "/2011/", made.st_dev, made.st_ino));
    ASSERT_FALSE(run.End("completed", {{"placed", 3}}));

    const std::vector<RunSummary> runs = ListRuns(m_dir / "runs");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].id, run.id());
    EXPECT_EQ(runs[0].start.input, photos + "/");
    EXPECT_EQ(runs[0].start.backup, photos + "backup");
    EXPECT_EQ(runs[0].itemsPlaced, 3u);
    // The run was given its folder with a slash at the end and is found without it.
    EXPECT_EQ(RunsOfFolder(runs, photos).size(), 1u);
    JournalContents contents;
    ASSERT_FALSE(ReadJournal(run.path(), contents));
    // The start, an intent and an outcome for each of three names, the folder made and the end.
    // Name i therefore has its intent at 1 + 2 * i and its outcome right after, and the folder
    // stands at 7.
    ASSERT_EQ(contents.records.size(), 9u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const auto& intent = std::get<Intent>(contents.records[1 + 2 * i]);
        EXPECT_EQ(intent.from, names[i]);
        EXPECT_EQ(intent.to, "2011/" + names[i]);
        const auto& outcome = std::get<Outcome>(contents.records[2 + 2 * i]);
        EXPECT_EQ(outcome.at, "2011/" + names[i]);
        if (names[i] == changed) {
            EXPECT_NE(intent.item, arrived[i]);
            EXPECT_EQ(outcome.item, arrived[i]);
        } else {
            EXPECT_EQ(intent.item, arrived[i]);
            // No item here means that it arrived as intended, so a reader has to take the identity
            // from the intent of the same number.
            EXPECT_EQ(outcome.item, std::nullopt);
        }
    }
    EXPECT_EQ(std::get<FolderMade>(contents.records[7]).path, "2011");
}

}  // namespace
}  // namespace norvane::journal
