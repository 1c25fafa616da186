// A copy into a folder that already exists (a backup made again into the
// earlier one): which items arrive under which names for each answer, that
// the copies are flushed together rather than one by one, and that a failed
// or cancelled merge leaves only whole files under real names.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/sys/sys_ops.h"
#include "engine/transfer/background_closer.h"
#include "engine/transfer/publish_batch.h"
#include "engine/transfer/transfer.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Relative path -> contents of each file; a folder maps to "/".
using Files = std::map<std::string, std::string>;

// Relies on ListTree ending folder entries with a slash. Folders and files land in one sorted map,
// so two whole trees, names and contents together, can be compared with ==.
Files FilesBelow(const std::string& root) {
    Files files;
    for (const std::string& entry : ListTree(root)) {
        files[entry] = entry.back() == '/' ? "/" : ReadFile(root + "/" + entry);
    }
    return files;
}

// The earlier backup, and the folder backed up again: two files and a file in
// an old subfolder changed, one file where the backup has a folder, a new
// subfolder, and a file already named as Keep both would name a.jpg's copy.
const Files kEarlierBackup = {
    {"a.jpg", "old a"}, {"b.jpg", "old b"},      {"clash/", "/"},           {"clash/x.jpg", "x"},
    {"day1/", "/"},     {"day1/c.jpg", "old c"}, {"day1/keep.jpg", "keep"}, {"only.jpg", "only"},
};
const Files kPhotos = {
    {"a (2).jpg", "a2"}, {"a.jpg", "new a"}, {"b.jpg", "new b"},
    {"clash", "file"},   {"day1/", "/"},     {"day1/c.jpg", "new c"},
    {"day1/d.jpg", "d"}, {"day2/", "/"},     {"day2/e.jpg", "e"},
};

// Contents of "/" mean a folder here, so no test file may hold exactly that text. Files already
// under root stay, which is why the tests that loop remove the backup first.
void Make(const std::string& root, const Files& files) {
    testing::MakeFolders(root);
    for (const auto& [path, contents] : files) {
        if (contents == "/") {
            testing::MakeFolders(root + "/" + path);
        } else {
            WriteFile(root + "/" + path, contents);
        }
    }
}

// "a (3).jpg" -> "a.jpg", "clash (2)" -> "clash".
std::string WithoutKeepBothNumber(const std::string& path) {
    // With "a (3).jpg", open is 1 and close is 4, so "a" and ".jpg" are joined. With "clash (2)",
    // close is the last character and the second part is empty. A path without a number leaves
    // open at npos, which carries over to close and returns the path unchanged.
    const auto open = path.rfind(" (");
    const auto close = open == std::string::npos ? open : path.find(')', open);
    if (close == std::string::npos) {
        return path;
    }
    return path.substr(0, open) + path.substr(close + 1);
}

// Takes files by value, so the shared constants stay as they are. A path in both maps gets the
// contents from changes. Nothing can be taken out, which suits a merge that has to keep every
// earlier path.
Files With(Files files, const Files& changes) {
    for (const auto& [path, contents] : changes) {
        files[path] = contents;
    }
    return files;
}

// Merges onto the same file system as the source ("Same") and onto another
// one ("Other", /dev/shm).
class TransferMergeTest : public ::testing::TestWithParam<bool> {
protected:
    // Skipping here keeps the test body from running, but TearDown still runs, so TearDown must
    // not use m_target, which is null in that case.
    void SetUp() override {
        m_target = testing::TargetFolder(GetParam(), m_source.path());
        if (!m_target) {
            GTEST_SKIP() << "no second file system (/dev/shm) here";
        }
        Make(m_source / "Photos", kPhotos);
        Make(Backup(), kEarlierBackup);
    }
    // These settings belong to the process and not to the fixture. A fault plan or batch limit
    // left behind would change the tests that run after this one.
    void TearDown() override {
        sys::SetFaultPlan(std::nullopt);
        sys::SetCopyPieceSize(0);
        transfer::SetPublishBatchLimits(0, 0);
    }

    std::string Backup() const { return *m_target / "Photosbackup"; }
    TransferResult Merge(TransferSession& session) {
        return ShellCopy(m_source / "Photos", Backup(), session);
    }
    // The merged tree may hold only what was there before or what came in.
    void ExpectOnlyWholeFiles() {
        // A half-written file matches neither its old nor its new contents, so comparing contents
        // finds it even under a real name. Any mix of old and new files passes, because how far
        // the merge got is left open.
        EXPECT_TRUE(testing::TemporaryEntries(m_target->path()).empty());
        for (const auto& [path, contents] : FilesBelow(Backup())) {
            // at() is reached only after count() has found the path; on a const map it would throw
            // for an unknown one.
            const bool before = kEarlierBackup.count(path) && kEarlierBackup.at(path) == contents;
            // An incoming item may have come in under its Keep both name.
            const std::string name = WithoutKeepBothNumber(path);
            // The plain path is tried first because kPhotos has a real "a (2).jpg" holding "a2".
            // Stripping its number would compare it with a.jpg. A copy such as "clash (2)" matches
            // only through the stripped name.
            const bool incoming = (kPhotos.count(path) && kPhotos.at(path) == contents) ||
                                  (kPhotos.count(name) && kPhotos.at(name) == contents);
            EXPECT_TRUE(before || incoming) << path;
        }
        // Only the path has to survive, since a replaced file rightly has new contents. This
        // catches an old file that was removed before its replacement was in place.
        for (const auto& [path, contents] : kEarlierBackup) {
            EXPECT_TRUE(FilesBelow(Backup()).count(path)) << "lost " << path;
        }
        EXPECT_EQ(FilesBelow(m_source / "Photos"), kPhotos);
    }

    TempDir m_source;
    std::unique_ptr<TempDir> m_target;
};

TEST_P(TransferMergeTest, EachAnswerGivesTheTreeAndTheQuestionsOfAFileByFileCopy) {
    struct Answer {
        ConflictDecision decision;
        bool forAll;
    };
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        // False as soon as one item was skipped. Keep both still counts as success, because the
        // item did arrive.
        bool result;
        std::vector<std::string> asked;  // the incoming items, in order
        Files changes;                   // to the earlier backup
    };
    // Nothing in the backup has these names, so they arrive without a question under every answer,
    // even Skip for all. day1/ exists on both sides and is entered without a question too, which
    // is how day1/d.jpg gets in.
    const Files kNewItems = {
        {"a (2).jpg", "a2"}, {"day1/d.jpg", "d"}, {"day2/", "/"}, {"day2/e.jpg", "e"}};
    // Replace for all does not cover clash, a file meeting a folder, so that is asked separately.
    // Keep both and Skip for all do cover it, and a.jpg is then the only question.
    const std::vector<Case> cases = {
        {"replace for all, keep both for the file meeting a folder",
         {{ConflictDecision::Replace, true}, {ConflictDecision::KeepBoth, false}},
         true,
         {"a.jpg", "clash"},
         With(kNewItems, {{"a.jpg", "new a"},
                          {"b.jpg", "new b"},
                          {"clash (2)", "file"},
                          {"day1/c.jpg", "new c"}})},
        {"keep both for all: a (2).jpg came in just before, so a.jpg's copy takes (3)",
         {{ConflictDecision::KeepBoth, true}},
         true,
         {"a.jpg"},
         With(kNewItems, {{"a (3).jpg", "new a"},
                          {"b (2).jpg", "new b"},
                          {"clash (2)", "file"},
                          {"day1/c (2).jpg", "new c"}})},
        {"skip for all", {{ConflictDecision::Skip, true}}, false, {"a.jpg"}, kNewItems},
        {"one answer each",
         {{ConflictDecision::Replace, false},
          {ConflictDecision::Skip, false},
          {ConflictDecision::KeepBoth, false},
          {ConflictDecision::Replace, false}},
         false,
         {"a.jpg", "b.jpg", "clash", "day1/c.jpg"},
         With(kNewItems, {{"a.jpg", "new a"}, {"clash (2)", "file"}, {"day1/c.jpg", "new c"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Backup());
        Make(Backup(), kEarlierBackup);
        // A new asker and session for each case, so that no answer given for all carries over into
        // the next.
        testing::ScriptedAsker asker;
        for (const Answer& answer : c.answers) {
            asker.QueueConflict(answer.decision, answer.forAll);
        }
        TransferSession session(asker, RunPhase::Backup);

        EXPECT_EQ(Merge(session).ok(), c.result);

        EXPECT_EQ(FilesBelow(Backup()), With(kEarlierBackup, c.changes));
        std::vector<std::string> asked;
        for (const ConflictQuestion& question : asker.conflicts()) {
            // The 8 is the length of "/Photos/", so what remains is the path inside the folder,
            // such as "day1/c.jpg".
            asked.push_back(question.incoming.path.substr(m_source.path().size() + 8));
            // asked.back() is the relative path just added: both sides of a question must be the
            // same item in the two trees.
            EXPECT_EQ(question.existing.path, Backup() + "/" + asked.back());
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(asker.errorCount(), 0u);
        EXPECT_TRUE(testing::TemporaryEntries(m_target->path()).empty());
        EXPECT_EQ(FilesBelow(m_source / "Photos"), kPhotos);
    }
}

TEST_P(TransferMergeTest, TheCopiesAreFlushedTogetherOncePerBatch) {
    // The backup has no day3, so these twelve files arrive as part of a new folder and raise no
    // questions.
    for (int i = 0; i < 12; ++i) {
        WriteFile(m_source / ("Photos/day3/" + std::to_string(i) + ".jpg"), "more");
    }
    struct Case {
        std::uint64_t batchFiles;
        std::uint64_t flushes;
    };
    // 7 files, then 2 new folders with 1 and 12 files: a new folder waits
    // whole, with its files, so batches of 4 items are published after
    // a.jpg ... clash, after day1/c.jpg ... day2 and after day3.
    for (const Case& c : {Case{0, 1}, Case{4, 3}}) {
        std::filesystem::remove_all(Backup());
        Make(Backup(), kEarlierBackup);
        transfer::SetPublishBatchLimits(c.batchFiles, 0);
        testing::ScriptedAsker asker;
        asker.SetDefaultConflict(ConflictDecision::Replace, true);
        asker.QueueConflict(ConflictDecision::Replace, true);
        asker.QueueConflict(ConflictDecision::KeepBoth, true);
        TransferSession session(asker, RunPhase::Backup);
        // No operation is named and the failing call is the largest 64-bit number, so nothing
        // fails. The plan is set for the sake of CallCount below. Each pass expects only its own
        // flushes, so counting has to start again here.
        sys::SetFaultPlan(sys::FaultPlan{std::nullopt, ~std::uint64_t{0}, EIO});

        EXPECT_TRUE(Merge(session));

        EXPECT_EQ(sys::CallCount(sys::Op::Fsync), c.flushes) << c.batchFiles;
        // The 5 are a (2).jpg, clash (2), day1/d.jpg, day2/ and day2/e.jpg; the 13 are day3/ and
        // its twelve files. Replaced files add no path, so the 8 earlier entries grow to 26.
        EXPECT_EQ(FilesBelow(Backup()).size(), kEarlierBackup.size() + 5 + 13);
    }
}

TEST_P(TransferMergeTest, ACancelledMergeIsFalseAndLeavesOnlyWholeFiles) {
    // Cancels at four different depths. Each must come before the merge ends, since every pass
    // expects Cancelled; a change that polls less often may need smaller numbers here.
    for (const std::uint64_t polls : {1u, 3u, 6u, 10u}) {
        SCOPED_TRACE(polls);
        std::filesystem::remove_all(Backup());
        Make(Backup(), kEarlierBackup);
        testing::ScriptedAsker asker;
        asker.SetDefaultConflict(ConflictDecision::Replace, true);
        asker.CancelAfterPolls(polls);
        TransferSession session(asker, RunPhase::Backup);

        const TransferResult carried = Merge(session);
        EXPECT_FALSE(carried);

        EXPECT_EQ(carried.outcome, TransferOutcome::Cancelled);
        // Cancelling is the user's own choice and must not come back as an error question.
        EXPECT_EQ(asker.errorCount(), 0u);
        ExpectOnlyWholeFiles();
    }
}

TEST_P(TransferMergeTest, AFailedFlushOrPublishIsReportedAndLeavesOnlyWholeFiles) {
    struct Case {
        sys::Op op;
        // Counted from 1, so Rename with 2 lets the first rename through and fails the next,
        // leaving a batch that is partly published.
        std::uint64_t call;
        ErrorDecision answer;
    };
    // The flush itself, and the renames after it (the first replaces a.jpg).
    for (const Case& c : {Case{sys::Op::Fsync, 1, ErrorDecision::Skip},
                          Case{sys::Op::Rename, 2, ErrorDecision::Skip},
                          Case{sys::Op::Rename, 2, ErrorDecision::Stop}}) {
        SCOPED_TRACE(std::string(sys::OpName(c.op)) + " " + std::to_string(c.call));
        std::filesystem::remove_all(Backup());
        Make(Backup(), kEarlierBackup);
        testing::ScriptedAsker asker;
        asker.SetDefaultConflict(ConflictDecision::Replace, true);
        asker.QueueConflict(ConflictDecision::Replace, true);
        asker.QueueConflict(ConflictDecision::KeepBoth, true);
        asker.QueueError(c.answer);
        TransferSession session(asker, RunPhase::Backup);
        // Set after the trees are made, so that the numbered call is one of the merge's own.
        sys::SetFaultPlan(sys::FaultPlan{c.op, c.call, EIO});

        EXPECT_FALSE(Merge(session));

        // Without this, a merge that never made the numbered call could fail for another reason
        // and still look right. It is read before the plan is cleared.
        EXPECT_TRUE(sys::FaultInjected());
        sys::SetFaultPlan(std::nullopt);
        // One failing call gives one question, even when a failed flush concerns a whole batch of
        // copies. ASSERT, because errors()[0] is read next.
        ASSERT_EQ(asker.errorCount(), 1u);
        EXPECT_EQ(asker.errors()[0].cause, std::errc::io_error);
        ExpectOnlyWholeFiles();
    }
}

TEST(BackgroundCloserTest, WaitReturnsOnceEveryQueuedDescriptorIsClosed) {
    // Nothing is ever written to these pipes, so a read returns 0, end of file, once the write end
    // has been closed. That shows the close from outside the closer.
    std::vector<int> readEnds;
    {
        transfer::BackgroundCloser closer;
        // The second round shows that the closer takes more work after a Wait. It also reads the
        // first round's pipes again, which still give end of file.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 100; ++i) {
                int ends[2];
                ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
                readEnds.push_back(ends[0]);
                // UniqueFd hands over ownership, so the test must not close ends[1] itself; the
                // number may already belong to another descriptor.
                closer.Close(UniqueFd(ends[1]));
            }
            closer.Wait();
            for (const int readEnd : readEnds) {
                char byte;
                EXPECT_EQ(::read(readEnd, &byte, 1), 0) << "the write end is still open";
            }
        }
    }
    for (const int readEnd : readEnds) {
        ::close(readEnd);
    }
}

// Must agree with the parameter's meaning in TargetFolder, where true asks for the second file
// system. The result becomes part of the test name, so it may hold only letters, digits and
// underscores.
std::string FileSystemName(const ::testing::TestParamInfo<bool>& param) {
    return param.param ? "Other" : "Same";
}

TEST_P(TransferMergeTest, WaitingCopiesOfAKilledMergeAreRemovedByTheNext) {
    // A temporary name carries the process it belongs to. A leftover of an ended process can go,
    // while one of a running process may still be in use.
    const std::string killed = testing::TemporaryNameOf(testing::EndedProcess());
    const std::string running = testing::TemporaryNameOf(::getpid());
    WriteFile(Backup() + "/" + killed, "half a.jpg");
    // Lies inside day1, so the cleanup has to reach the subfolders the merge enters, and has to
    // remove a folder along with its contents.
    WriteFile(Backup() + "/day1/" + killed + "/e.jpg", "a waiting new folder");
    WriteFile(Backup() + "/day1/" + running, "this process's own");
    testing::ScriptedAsker asker;
    asker.QueueConflict(ConflictDecision::Replace, true);
    asker.QueueConflict(ConflictDecision::KeepBoth, false);  // the file meeting a folder
    TransferSession session(asker, RunPhase::Backup);

    EXPECT_TRUE(Merge(session));

    // Only the entry of the running process is left, so age or name pattern alone is not enough to
    // remove one.
    EXPECT_EQ(testing::TemporaryEntries(Backup()), (std::vector<std::string>{"day1/" + running}));
    EXPECT_EQ(ReadFile(Backup() + "/day1/c.jpg"), "new c");
}

INSTANTIATE_TEST_SUITE_P(FileSystems, TransferMergeTest, ::testing::Values(false, true),
                         FileSystemName);

}  // namespace
}  // namespace norvane
