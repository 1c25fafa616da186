/*
 * Moves files, folders and links with ShellMove inside one temporary tree, then checks both the
 * disk and what the user would have been asked. A scripted asker stands in for the user: answers
 * are queued before the move that needs them, and questions are recorded for the checks
 * afterwards. A result is false for skipped, failed and cancelled moves alike, so several tests
 * also read its outcome to tell them apart. The session remembers skip-all and stop from one call
 * to the next, so the order of calls on one session matters.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::Exists;
using testing::ListTree;
using testing::MakeFolders;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class TransferMoveTest : public ::testing::Test {
protected:
    // The fault plan outlives the fixture, so a test that sets one would otherwise pass it on to
    // the next.
    void TearDown() override { sys::SetFaultPlan(std::nullopt); }

    TempDir m_dir;
    testing::ScriptedAsker m_asker;
    // Must stay below m_asker: members are built in this order, and the session is given the asker
    // when it is built.
    TransferSession m_session{m_asker, RunPhase::Sort};
};

TEST_F(TransferMoveTest, MovesAFileIntoFoldersItCreatesLevelByLevel) {
    WriteFile(m_dir / "in/a.jpg", "photo");
    const auto before = testing::LStat(m_dir / "in/a.jpg");

    const TransferResult carried =
        ShellMove(m_dir / "in/a.jpg", m_dir / "in/2011/3/14/a.jpg", m_session);
    EXPECT_TRUE(carried);

    // The full listing shows three things at once: each level was made, a.jpg has left its old
    // place, and no temporary name stayed behind.
    EXPECT_EQ(ListTree(m_dir / "in"),
              (std::vector<std::string>{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg"}));
    const auto after = testing::LStat(m_dir / "in/2011/3/14/a.jpg");
    EXPECT_EQ(after.st_ino, before.st_ino);  // one rename, the same file
    EXPECT_EQ(carried.outcome, TransferOutcome::Done);
    EXPECT_EQ(m_asker.conflictCount() + m_asker.errorCount(), 0u);
}

TEST_F(TransferMoveTest, MovesAWholeFolderWithOneRename) {
    WriteFile(m_dir / "in/Trip/day1/a.jpg", "a");
    WriteFile(m_dir / "in/Trip/b.jpg", "b");
    const auto before = testing::LStat(m_dir / "in/Trip");

    EXPECT_TRUE(ShellMove(m_dir / "in/Trip", m_dir / "in/2011/3/14/Trip", m_session));

    EXPECT_FALSE(Exists(m_dir / "in/Trip"));
    // The same inode number means the folder itself was renamed. A copy followed by a delete would
    // have made a new folder with another number.
    EXPECT_EQ(testing::LStat(m_dir / "in/2011/3/14/Trip").st_ino, before.st_ino);
    EXPECT_EQ(ReadFile(m_dir / "in/2011/3/14/Trip/day1/a.jpg"), "a");
}

TEST_F(TransferMoveTest, TheSamePathMovesNothingAndIsFalse) {
    WriteFile(m_dir / "in/a.jpg", "photo");
    MakeFolders(m_dir / "in/Trip");
    // The same item written identically, with extra "//./", and with a trailing slash on either
    // side. Comparing the strings as given would catch only the first.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {m_dir / "in/a.jpg", m_dir / "in/a.jpg"},
        {m_dir / "in/a.jpg", m_dir / "in//./a.jpg"},
        {m_dir / "in/Trip", m_dir / "in/Trip/"},
        {m_dir / "in/Trip/", m_dir / "in/Trip"},
    };
    for (const auto& [source, destination] : cases) {
        const TransferResult carried = ShellMove(source, destination, m_session);
        EXPECT_FALSE(carried) << source << " -> " << destination;
        EXPECT_EQ(carried.outcome, TransferOutcome::Skipped);
    }
    EXPECT_EQ(ListTree(m_dir / "in"), (std::vector<std::string>{"Trip/", "a.jpg"}));
    // The destination does exist, so without an earlier check for the same item the user would be
    // asked whether to replace a file with itself.
    EXPECT_EQ(m_asker.conflictCount() + m_asker.errorCount(), 0u);
}

TEST_F(TransferMoveTest, AHardLinkOntoItselfStaysAndIsFalse) {
    WriteFile(m_dir / "in/a.jpg", "photo");
    MakeFolders(m_dir / "in/2011");
    // Both names now lead to one inode. A plain rename between two such names does nothing yet
    // reports success, so a move that trusted the return value would claim to be done with the
    // source still there.
    ASSERT_EQ(::link((m_dir / "in/a.jpg").c_str(), (m_dir / "in/2011/a.jpg").c_str()), 0);

    const TransferResult carried =
        ShellMove(m_dir / "in/a.jpg", m_dir / "in/2011/a.jpg", m_session);
    EXPECT_FALSE(carried);

    EXPECT_EQ(ReadFile(m_dir / "in/a.jpg"), "photo");
    EXPECT_EQ(ReadFile(m_dir / "in/2011/a.jpg"), "photo");
    EXPECT_EQ(carried.outcome, TransferOutcome::Skipped);
    EXPECT_EQ(m_asker.conflictCount(), 0u);
}

TEST_F(TransferMoveTest, AFolderIsNeverMovedIntoItself) {
    WriteFile(m_dir / "in/Trip/a.jpg", "a");
    // Directly inside, below folders that do not exist yet, and hidden behind "./". The last would
    // slip past a plain comparison of path beginnings.
    for (const std::string& destination :
         {m_dir / "in/Trip/Trip", m_dir / "in/Trip/x/y/Trip", m_dir / "in/./Trip/sub"}) {
        EXPECT_FALSE(ShellMove(m_dir / "in/Trip", destination, m_session)) << destination;
    }
    ASSERT_EQ(m_asker.errorCount(), 3u);
    EXPECT_EQ(m_asker.errors()[0].cause, TransferError::DestinationInsideSource);
    EXPECT_EQ(m_asker.errors()[0].cause.message(), kSubfolderOfSourceMessage);
    EXPECT_EQ(m_asker.errors()[0].item, m_dir / "in/Trip");
    // Neither x/ nor sub was created, so the refusal has to come before any destination folder is
    // made.
    EXPECT_EQ(ListTree(m_dir / "in"), (std::vector<std::string>{"Trip/", "Trip/a.jpg"}));
}

TEST_F(TransferMoveTest, ALinkMovesAsTheLinkItself) {
    WriteFile(m_dir / "elsewhere/target.txt", "target");
    MakeFolders(m_dir / "in");
    // One link to a real folder and one to nothing. Following the first would move the contents of
    // elsewhere; following the second would report a missing source.
    ASSERT_EQ(::symlink((m_dir / "elsewhere").c_str(), (m_dir / "in/folder-link").c_str()), 0);
    ASSERT_EQ(::symlink("missing", (m_dir / "in/dangling").c_str()), 0);

    EXPECT_TRUE(ShellMove(m_dir / "in/folder-link", m_dir / "in/2011/folder-link", m_session));
    EXPECT_TRUE(ShellMove(m_dir / "in/dangling", m_dir / "in/2011/dangling", m_session));

    // The link text is unchanged, even for the relative "missing", which now starts from another
    // folder.
    EXPECT_EQ(ListTree(m_dir / "in"),
              (std::vector<std::string>{"2011/", "2011/dangling -> missing",
                                        "2011/folder-link -> " + (m_dir / "elsewhere")}));
    EXPECT_EQ(ListTree(m_dir / "elsewhere"), (std::vector<std::string>{"target.txt"}));
}

TEST_F(TransferMoveTest, NeverCreatesOrEntersFoldersThroughALinkOrAFile) {
    WriteFile(m_dir / "in/a.jpg", "a");
    MakeFolders(m_dir / "elsewhere");
    // 2011 leads to a real folder, so simply creating 2011/3 would succeed and put the photo in
    // elsewhere. The empty listing at the end shows that not even the folder 3 was made there.
    ASSERT_EQ(::symlink((m_dir / "elsewhere").c_str(), (m_dir / "in/2011").c_str()), 0);
    WriteFile(m_dir / "in/2012", "a file where a folder would go");

    EXPECT_FALSE(ShellMove(m_dir / "in/a.jpg", m_dir / "in/2011/3/a.jpg", m_session));
    EXPECT_FALSE(ShellMove(m_dir / "in/a.jpg", m_dir / "in/2012/3/a.jpg", m_session));

    ASSERT_EQ(m_asker.errorCount(), 2u);
    for (const ErrorReport& report : m_asker.errors()) {
        EXPECT_EQ(report.cause, TransferError::NotAFolderOnPath);
        EXPECT_EQ(report.item, m_dir / "in/a.jpg");
    }
    EXPECT_EQ(ReadFile(m_dir / "in/a.jpg"), "a");
    EXPECT_TRUE(ListTree(m_dir / "elsewhere").empty());
}

TEST_F(TransferMoveTest, TheFoldersItSharesWithTheSourceAreUsedAsGiven) {
    WriteFile(m_dir / "real/a.jpg", "a");
    // Here the link lies on the part of the path that source and destination have in common,
    // given/, so it is accepted. Only folders beyond that part, such as 2011, must be real ones;
    // in the test above the link was itself such a folder.
    ASSERT_EQ(::symlink((m_dir / "real").c_str(), (m_dir / "given").c_str()), 0);

    EXPECT_TRUE(ShellMove(m_dir / "given/a.jpg", m_dir / "given/2011/a.jpg", m_session));

    EXPECT_EQ(ReadFile(m_dir / "real/2011/a.jpg"), "a");
}

TEST_F(TransferMoveTest, AMissingSourceIsReportedWithItsCause) {
    const TransferResult carried =
        ShellMove(m_dir / "in/gone.jpg", m_dir / "in/2011/gone.jpg", m_session);
    EXPECT_FALSE(carried);
    ASSERT_EQ(m_asker.errorCount(), 1u);
    EXPECT_EQ(m_asker.errors()[0].cause, std::errc::no_such_file_or_directory);
    EXPECT_EQ(m_asker.errors()[0].destination, m_dir / "in/2011/gone.jpg");
    // The phase is the one the session was built with, not an argument of the move.
    EXPECT_EQ(m_asker.errors()[0].phase, RunPhase::Sort);
    EXPECT_EQ(carried.outcome, TransferOutcome::Failed);
    EXPECT_EQ(carried.error, std::errc::no_such_file_or_directory);
    // A failed item does not end the session; later moves may still run.
    EXPECT_FALSE(m_session.stopped());
}

TEST_F(TransferMoveTest, PathsThatNameNoItemAreRefused) {
    WriteFile(m_dir / "in/a.jpg", "a");
    // An empty path, the root, and paths ending in ".." give no name that could be moved or
    // created. Each is tried as source or destination, and each must be reported on its own.
    for (const auto& [source, destination] : std::vector<std::pair<std::string, std::string>>{
             {"", m_dir / "x"},
             {m_dir / "in/a.jpg", ""},
             {"/", m_dir / "x"},
             {m_dir / "in/..", m_dir / "x"},
             {m_dir / "in/a.jpg", m_dir / "in/.."},
         }) {
        EXPECT_FALSE(ShellMove(source, destination, m_session)) << source << " -> " << destination;
    }
    ASSERT_EQ(m_asker.errorCount(), 5u);
    EXPECT_EQ(m_asker.errors()[3].cause, std::errc::invalid_argument);
    // No x appeared and a.jpg is still there, so the paths are refused before anything is touched.
    EXPECT_EQ(ListTree(m_dir.path()), (std::vector<std::string>{"in/", "in/a.jpg"}));
}

TEST_F(TransferMoveTest, ErrorAnswersSkipSkipAllAndStop) {
    m_asker.QueueError(ErrorDecision::Skip);
    m_asker.QueueError(ErrorDecision::SkipAll);
    m_asker.QueueError(ErrorDecision::Stop);  // never asked: errors are skipped from now on
    // The first failure is answered Skip and the second SkipAll, so the third and fourth are not
    // asked about and the count stays at 2. Had the third been asked, the queued Stop would have
    // stopped the session.
    for (int i = 0; i < 4; ++i) {
        const TransferResult carried = ShellMove(m_dir / "gone", m_dir / "x/gone", m_session);
        EXPECT_FALSE(carried);
        EXPECT_EQ(carried.outcome, TransferOutcome::Failed);
        // Each result has its own cause, skipped or asked about.
        EXPECT_EQ(carried.error, std::errc::no_such_file_or_directory);
    }
    EXPECT_EQ(m_asker.errorCount(), 2u);
    EXPECT_TRUE(m_session.skipAllErrors());
    EXPECT_FALSE(m_session.stopped());

    // A second asker and session are needed: m_session now skips every error without asking, and
    // m_asker still holds the unused Stop.
    testing::ScriptedAsker stopping;
    stopping.QueueError(ErrorDecision::Stop);
    TransferSession session(stopping, RunPhase::Backup);
    WriteFile(m_dir / "b.txt", "b");
    const TransferResult carried = ShellCopy(m_dir / "gone", m_dir / "x/gone", session);
    EXPECT_FALSE(carried);
    EXPECT_TRUE(session.stopped());
    EXPECT_EQ(session.stopCause(), TransferStop::StopAnswered);
    // Stop makes the outcome Cancelled instead of Failed, while the error still keeps the cause
    // that led to the question.
    EXPECT_EQ(carried.outcome, TransferOutcome::Cancelled);
    EXPECT_EQ(carried.error, std::errc::no_such_file_or_directory);
    // A stopped session starts nothing more.
    EXPECT_FALSE(ShellMove(m_dir / "b.txt", m_dir / "c.txt", session));
    EXPECT_EQ(ReadFile(m_dir / "b.txt"), "b");
    // Still 1: the move refused after the stop raises no question of its own.
    EXPECT_EQ(stopping.errorCount(), 1u);
}

TEST_F(TransferMoveTest, PublishesWithLinkAndUnlinkWhereNoReplaceIsRefused) {
    WriteFile(m_dir / "in/a.jpg", "a");
    WriteFile(m_dir / "in/b.jpg", "b");
    WriteFile(m_dir / "in/2011/b.jpg", "taken");
    m_asker.QueueConflict(ConflictDecision::Skip);

    // The file system answers RENAME_NOREPLACE with EINVAL, as NFS does.
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Rename, 1, EINVAL});
    EXPECT_TRUE(ShellMove(m_dir / "in/a.jpg", m_dir / "in/2011/a.jpg", m_session));
    // link() fails if the name is already taken, so it keeps the promise of never overwriting that
    // the refused rename flag would have given. The old name is removed afterwards.
    EXPECT_EQ(sys::CallCount(sys::Op::Link), 1u);
    EXPECT_EQ(ReadFile(m_dir / "in/2011/a.jpg"), "a");
    EXPECT_FALSE(Exists(m_dir / "in/a.jpg"));

    // Set again because the first plan's failing rename has already been used up.
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Rename, 1, EINVAL});
    // Looked at before the rename, so this is the question, not a link failure.
    EXPECT_FALSE(ShellMove(m_dir / "in/b.jpg", m_dir / "in/2011/b.jpg", m_session));
    EXPECT_EQ(ReadFile(m_dir / "in/2011/b.jpg"), "taken");
    EXPECT_EQ(ReadFile(m_dir / "in/b.jpg"), "b");
}

TEST_F(TransferMoveTest, AFolderPublishedWithACheckWhereNoReplaceIsRefused) {
    WriteFile(m_dir / "in/Trip/a.jpg", "a");
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Rename, 1, EINVAL});
    EXPECT_TRUE(ShellMove(m_dir / "in/Trip", m_dir / "in/2011/Trip", m_session));
    // Folders cannot be hard linked, so the fallback for files does not work here. The plan fails
    // only the first rename, which lets a second one without the flag move the folder.
    EXPECT_EQ(sys::CallCount(sys::Op::Link), 0u);
    EXPECT_EQ(ReadFile(m_dir / "in/2011/Trip/a.jpg"), "a");
}

}  // namespace
}  // namespace norvane
