/*
 * Moves files and folders onto names already taken and checks what the question says, what each
 * answer does to the tree, and what the move returns. A test queues answers in a ScriptedAsker,
 * hands it to a TransferSession and calls ShellMove; the move asks through the session, and the
 * asker keeps the questions for the test to inspect. Answers are used up in the order queued,
 * while an answer for all and a cancel stay with the session and affect its later moves. The last
 * tests cover the comparison that lets a question call two files identical.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/core/unique_fd.h"
#include "engine/transfer/identical_files.h"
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

// m_session is built from m_asker, so m_asker has to stay declared before it.
class TransferConflictTest : public ::testing::Test {
protected:
    TempDir m_dir;
    testing::ScriptedAsker m_asker;
    TransferSession m_session{m_asker, RunPhase::Sort};
};

// The number goes before the last dot, so archive.tar.gz becomes archive.tar (2).gz. A dot at the
// very start opens no extension: .bashrc gets its number at the end. A folder has no extension
// either, so Trip.2011 becomes Trip.2011 (10).
TEST(KeepBothNameTest, NumbersTheNameBeforeItsExtension) {
    struct Case {
        const char* name;
        bool isFolder;
        int attempt;
        const char* expected;
    };
    for (const Case& c : {
             Case{"a.jpg", false, 2, "a (2).jpg"},
             Case{"a.jpg", false, 3, "a (3).jpg"},
             Case{"archive.tar.gz", false, 2, "archive.tar (2).gz"},
             Case{"README", false, 2, "README (2)"},
             Case{".bashrc", false, 2, ".bashrc (2)"},
             Case{".config.old", false, 2, ".config (2).old"},
             Case{"Trip", true, 2, "Trip (2)"},
             Case{"Trip.2011", true, 10, "Trip.2011 (10)"},
         }) {
        EXPECT_EQ(KeepBothName(c.name, c.isFolder, c.attempt), c.expected) << c.name;
    }
}

TEST_F(TransferConflictTest, EachAnswerToATakenFileName) {
    struct Case {
        ConflictDecision decision;
        bool result;
        std::vector<std::string> tree;
        std::string atDestination;
    };
    // A source that stayed behind shows as the a.jpg at the end of the tree: Skip and Cancel leave
    // it, Replace and Keep both use it up. Cancel gives the same tree as Skip and is told apart by
    // session.stopped() below.
    const std::vector<Case> cases = {
        {ConflictDecision::Replace, true, {"2011/", "2011/a.jpg"}, "incoming"},
        {ConflictDecision::Skip, false, {"2011/", "2011/a.jpg", "a.jpg"}, "old"},
        {ConflictDecision::KeepBoth, true, {"2011/", "2011/a (2).jpg", "2011/a.jpg"}, "old"},
        {ConflictDecision::Cancel, false, {"2011/", "2011/a.jpg", "a.jpg"}, "old"},
    };
    for (const Case& c : cases) {
        // Folder, asker and session are new for each case, because files, answers or a stop left
        // by one case would change the next.
        TempDir dir;
        WriteFile(dir / "in/a.jpg", "incoming");
        WriteFile(dir / "in/2011/a.jpg", "old");
        testing::ScriptedAsker asker;
        asker.QueueConflict(c.decision);
        TransferSession session(asker, RunPhase::Sort);

        EXPECT_EQ(ShellMove(dir / "in/a.jpg", dir / "in/2011/a.jpg", session).ok(), c.result);

        EXPECT_EQ(ListTree(dir / "in"), c.tree);
        EXPECT_EQ(ReadFile(dir / "in/2011/a.jpg"), c.atDestination);
        ASSERT_EQ(asker.conflictCount(), 1u);
        const ConflictQuestion& question = asker.conflicts()[0];
        EXPECT_EQ(question.incoming.path, dir / "in/a.jpg");
        // The sizes tell the two sides apart: "incoming" has 8 bytes, "old" has 3.
        EXPECT_EQ(question.incoming.size, 8u);
        EXPECT_EQ(question.existing.path, dir / "in/2011/a.jpg");
        EXPECT_EQ(question.existing.size, 3u);
        EXPECT_TRUE(question.existing.modified.has_value());
        EXPECT_TRUE(question.canReplace);
        EXPECT_EQ(session.stopped(), c.decision == ConflictDecision::Cancel);
    }
    // Keep both takes the first free number.
    WriteFile(m_dir / "in/a.jpg", "third");
    // a.jpg and a (2).jpg are both taken, so the attempts go on to a (3).jpg.
    WriteFile(m_dir / "in/2011/a.jpg", "1");
    WriteFile(m_dir / "in/2011/a (2).jpg", "2");
    m_asker.QueueConflict(ConflictDecision::KeepBoth);
    const TransferResult kept = ShellMove(m_dir / "in/a.jpg", m_dir / "in/2011/a.jpg", m_session);
    EXPECT_TRUE(kept);
    EXPECT_EQ(ReadFile(m_dir / "in/2011/a (3).jpg"), "third");
    // The result names where the item went, not where it was sent.
    EXPECT_EQ(kept.finalName, "a (3).jpg");
    EXPECT_EQ(kept.arrivedAt, m_dir / "in/2011/a (3).jpg");
    EXPECT_FALSE(kept.error);
}

TEST_F(TransferConflictTest, ReplaceIsOneRenameOverTheOldFile) {
    WriteFile(m_dir / "in/a.jpg", "incoming");
    WriteFile(m_dir / "in/2011/a.jpg", "old");
    const auto incoming = testing::LStat(m_dir / "in/a.jpg");
    m_asker.QueueConflict(ConflictDecision::Replace);
    EXPECT_TRUE(ShellMove(m_dir / "in/a.jpg", m_dir / "in/2011/a.jpg", m_session));
    // A rename keeps the inode. Writing the bytes into the old file, or into a new one, would show
    // another number here.
    EXPECT_EQ(testing::LStat(m_dir / "in/2011/a.jpg").st_ino, incoming.st_ino);
}

TEST_F(TransferConflictTest, AFileAndAFolderCannotReplaceEachOther) {
    WriteFile(m_dir / "in/Trip", "a file named Trip");
    WriteFile(m_dir / "in/2011/Trip/x.jpg", "x");
    WriteFile(m_dir / "in/Album/y.jpg", "y");
    WriteFile(m_dir / "in/2011/Album", "a file named Album");
    m_asker.QueueConflict(ConflictDecision::Replace);  // not offered: treated as Skip
    m_asker.QueueConflict(ConflictDecision::KeepBoth);

    // Honouring the Replace would cost the x.jpg inside the folder Trip, so the move returns false
    // and the file stays where it was.
    EXPECT_FALSE(ShellMove(m_dir / "in/Trip", m_dir / "in/2011/Trip", m_session));
    // The other way round, a folder onto a file, Keep both still works, and the folder goes in
    // with its contents as Album (2).
    EXPECT_TRUE(ShellMove(m_dir / "in/Album", m_dir / "in/2011/Album", m_session));

    ASSERT_EQ(m_asker.conflictCount(), 2u);
    EXPECT_FALSE(m_asker.conflicts()[0].canReplace);
    EXPECT_TRUE(m_asker.conflicts()[1].incoming.isFolder);
    EXPECT_EQ(
        ListTree(m_dir / "in"),
        (std::vector<std::string>{"2011/", "2011/Album", "2011/Album (2)/", "2011/Album (2)/y.jpg",
                                  "2011/Trip/", "2011/Trip/x.jpg", "Trip"}));
}

TEST_F(TransferConflictTest, AnAnswerForAllHoldsForTheRestOfThePhaseOnly) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        WriteFile(m_dir / ("in/" + std::string(name)), "new");
        WriteFile(m_dir / ("in/2011/" + std::string(name)), "old");
    }
    m_asker.QueueConflict(ConflictDecision::Skip);
    // The true makes this answer hold for later conflicts: a.jpg uses the Skip, b.jpg this one,
    // and c.jpg is not asked about.
    m_asker.QueueConflict(ConflictDecision::KeepBoth, true);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        ShellMove(m_dir / ("in/" + std::string(name)), m_dir / ("in/2011/" + std::string(name)),
                  m_session);
    }
    EXPECT_EQ(m_asker.conflictCount(), 2u);  // c.jpg took the answer for all
    EXPECT_EQ(ListTree(m_dir / "in"),
              (std::vector<std::string>{"2011/", "2011/a.jpg", "2011/b (2).jpg", "2011/b.jpg",
                                        "2011/c (2).jpg", "2011/c.jpg", "a.jpg"}));

    // The next phase has its own session and asks again.
    TransferSession sortAfterBackup(m_asker, RunPhase::Sort);
    WriteFile(m_dir / "in/d.jpg", "new");
    WriteFile(m_dir / "in/2011/d.jpg", "old");
    m_asker.QueueConflict(ConflictDecision::Skip);
    // The answer for all belonged to m_session. Under the new session d.jpg is asked about and
    // uses the Skip; the old Keep both would have returned true.
    EXPECT_FALSE(ShellMove(m_dir / "in/d.jpg", m_dir / "in/2011/d.jpg", sortAfterBackup));
    EXPECT_EQ(m_asker.conflictCount(), 3u);
}

TEST_F(TransferConflictTest, ReplaceForAllStillAsksAboutAFileMeetingAFolder) {
    WriteFile(m_dir / "in/a.jpg", "new");
    WriteFile(m_dir / "in/2011/a.jpg", "old");
    WriteFile(m_dir / "in/Trip", "file");
    MakeFolders(m_dir / "in/2011/Trip");
    WriteFile(m_dir / "in/b.jpg", "new");
    WriteFile(m_dir / "in/2011/b.jpg", "old");
    m_asker.QueueConflict(ConflictDecision::Replace, true);
    // Meant for Trip: the standing Replace cannot apply to a file onto a folder, so the second
    // question comes there.
    m_asker.QueueConflict(ConflictDecision::Skip);

    EXPECT_TRUE(ShellMove(m_dir / "in/a.jpg", m_dir / "in/2011/a.jpg", m_session));
    EXPECT_FALSE(ShellMove(m_dir / "in/Trip", m_dir / "in/2011/Trip", m_session));
    // The Skip for Trip was for that item alone and did not displace the standing Replace, so
    // b.jpg goes in unasked.
    EXPECT_TRUE(ShellMove(m_dir / "in/b.jpg", m_dir / "in/2011/b.jpg", m_session));

    EXPECT_EQ(m_asker.conflictCount(), 2u);
    EXPECT_EQ(ReadFile(m_dir / "in/2011/b.jpg"), "new");
}

TEST_F(TransferConflictTest, CancelStopsTheSessionAndNothingMoreIsAsked) {
    WriteFile(m_dir / "in/a.jpg", "new");
    WriteFile(m_dir / "in/2011/a.jpg", "old");
    WriteFile(m_dir / "in/b.jpg", "b");
    m_asker.QueueConflict(ConflictDecision::Cancel);

    EXPECT_FALSE(ShellMove(m_dir / "in/a.jpg", m_dir / "in/2011/a.jpg", m_session));
    // b.jpg has a free destination and would go through in a running session; it stays only
    // because the Cancel stopped this one.
    const TransferResult carried =
        ShellMove(m_dir / "in/b.jpg", m_dir / "in/2011/b.jpg", m_session);
    EXPECT_FALSE(carried);

    EXPECT_EQ(m_session.stopCause(), TransferStop::Cancelled);
    EXPECT_EQ(carried.outcome, TransferOutcome::Cancelled);
    EXPECT_TRUE(Exists(m_dir / "in/b.jpg"));
    EXPECT_EQ(m_asker.conflictCount(), 1u);
}

TEST_F(TransferConflictTest, AFolderOntoAFolderMergesAskingPerTakenName) {
    WriteFile(m_dir / "in/Trip/a.jpg", "new a");
    WriteFile(m_dir / "in/Trip/b.jpg", "b");
    WriteFile(m_dir / "in/Trip/day2/c.jpg", "c");
    WriteFile(m_dir / "in/Trip/day2/d.jpg", "new d");
    WriteFile(m_dir / "in/2011/Trip/a.jpg", "old a");
    WriteFile(m_dir / "in/2011/Trip/day2/d.jpg", "old d");
    WriteFile(m_dir / "in/2011/Trip/z.jpg", "z");
    // The queue has to follow the order in which names are met: a.jpg in Trip first, then d.jpg in
    // day2. The other way round the two answers would swap and the tree below would differ.
    m_asker.QueueConflict(ConflictDecision::Replace);
    m_asker.QueueConflict(ConflictDecision::KeepBoth);

    const TransferResult merged = ShellMove(m_dir / "in/Trip", m_dir / "in/2011/Trip", m_session);
    EXPECT_TRUE(merged);
    // A Keep both inside the merge gives the merged folder no other name.
    EXPECT_EQ(merged.finalName, "Trip");
    EXPECT_EQ(merged.arrivedAt, m_dir / "in/2011/Trip");

    EXPECT_EQ(m_asker.conflictCount(), 2u);
    // in/Trip and its day2 are missing from the list: once emptied, they are removed by the merge.
    EXPECT_EQ(ListTree(m_dir / "in"),
              (std::vector<std::string>{"2011/", "2011/Trip/", "2011/Trip/a.jpg", "2011/Trip/b.jpg",
                                        "2011/Trip/day2/", "2011/Trip/day2/c.jpg",
                                        "2011/Trip/day2/d (2).jpg", "2011/Trip/day2/d.jpg",
                                        "2011/Trip/z.jpg"}));
    EXPECT_EQ(ReadFile(m_dir / "in/2011/Trip/a.jpg"), "new a");
    EXPECT_EQ(ReadFile(m_dir / "in/2011/Trip/day2/d (2).jpg"), "new d");
}

TEST_F(TransferConflictTest, AMergeWithASkippedItemKeepsItsSourceFolderAndIsFalse) {
    WriteFile(m_dir / "in/Trip/a.jpg", "new a");
    WriteFile(m_dir / "in/Trip/b.jpg", "b");
    WriteFile(m_dir / "in/2011/Trip/a.jpg", "old a");
    m_asker.QueueConflict(ConflictDecision::Skip);

    const TransferResult carried = ShellMove(m_dir / "in/Trip", m_dir / "in/2011/Trip", m_session);
    EXPECT_FALSE(carried);

    // One skipped item settles the result of the whole folder, although b.jpg was moved. Trip
    // stays because a.jpg is still inside it.
    EXPECT_EQ(carried.outcome, TransferOutcome::Skipped);
    EXPECT_EQ(ListTree(m_dir / "in"),
              (std::vector<std::string>{"2011/", "2011/Trip/", "2011/Trip/a.jpg", "2011/Trip/b.jpg",
                                        "Trip/", "Trip/a.jpg"}));
    EXPECT_EQ(ReadFile(m_dir / "in/Trip/a.jpg"), "new a");
}

// The question says two files are identical only when they hold the same
// bytes; a folder or a file with other bytes of the same size never is.
TEST(IdenticalConflictTest, SaysSoOnlyForTheSameBytes) {
    struct Case {
        const char* what;
        std::string incoming;
        std::string existing;  // empty with existingIsFolder: a folder
        bool existingIsFolder;
        bool identical;
    };
    // The variant with a changed last byte has the same size and differs at byte 200000 only, so a
    // comparison that looks at sizes or at the first part of the files would wrongly call the two
    // identical.
    const std::string photo(200000, 'p');
    std::string lastByteDiffers = photo;
    lastByteDiffers.back() = 'q';
    for (const Case& c : {
             Case{"the same bytes", photo, photo, false, true},
             Case{"two empty files", "", "", false, true},
             Case{"the last byte differs", lastByteDiffers, photo, false, false},
             Case{"another size", photo + "p", photo, false, false},
             Case{"a file onto a folder", photo, "", true, false},
         }) {
        TempDir dir;
        WriteFile(dir / "in/a.jpg", c.incoming);
        // The folder itself takes the name a.jpg, so the incoming file meets it as a conflict.
        if (c.existingIsFolder) {
            MakeFolders(dir / "in/2011/a.jpg");
        } else {
            WriteFile(dir / "in/2011/a.jpg", c.existing);
        }
        testing::ScriptedAsker asker;
        // Without this call nothing is compared and identical stays false, as a later test shows.
        asker.ShowIdenticalFiles();
        asker.QueueConflict(ConflictDecision::Skip);
        TransferSession session(asker, RunPhase::Sort);
        // Being identical settles nothing by itself: the question is still asked and the Skip
        // still holds.
        EXPECT_FALSE(ShellMove(dir / "in/a.jpg", dir / "in/2011/a.jpg", session).ok());
        ASSERT_EQ(asker.conflictCount(), 1u) << c.what;
        EXPECT_EQ(asker.conflicts()[0].identical, c.identical) << c.what;
    }
}

// Following the link would compare the photo with itself and report a match. A person who then
// chose Replace would lose the photo and keep a link that points at its own path.
TEST(IdenticalConflictTest, ALinkIsNeverIdenticalToWhatItPointsAt) {
    TempDir dir;
    WriteFile(dir / "in/2011/a.jpg", "photo");
    ASSERT_EQ(::symlink((dir / "in/2011/a.jpg").c_str(), (dir / "in/a.jpg").c_str()), 0);
    testing::ScriptedAsker asker;
    asker.ShowIdenticalFiles();
    asker.QueueConflict(ConflictDecision::Skip);
    TransferSession session(asker, RunPhase::Sort);
    EXPECT_FALSE(ShellMove(dir / "in/a.jpg", dir / "in/2011/a.jpg", session).ok());
    ASSERT_EQ(asker.conflictCount(), 1u);
    EXPECT_FALSE(asker.conflicts()[0].identical);
}

// With nobody to read it (norvane-sort unattended), nothing is compared.
TEST(IdenticalConflictTest, NotComparedForAnAskerThatDoesNotShowIt) {
    TempDir dir;
    WriteFile(dir / "in/a.jpg", "photo");
    WriteFile(dir / "in/2011/a.jpg", "photo");
    // ShowIdenticalFiles is not called. The bytes are equal, so a comparison would have answered
    // true.
    testing::ScriptedAsker asker;
    asker.QueueConflict(ConflictDecision::Skip);
    TransferSession session(asker, RunPhase::Sort);
    EXPECT_FALSE(ShellMove(dir / "in/a.jpg", dir / "in/2011/a.jpg", session).ok());
    ASSERT_EQ(asker.conflictCount(), 1u);
    EXPECT_FALSE(asker.conflicts()[0].identical);
}

// Beyond the bound nothing is read, and nothing is said.
TEST(IdenticalConflictTest, FilesOverTheBoundAreNotCompared) {
    TempDir dir;
    WriteFile(dir / "a", "12345678");
    WriteFile(dir / "b", "12345678");
    // An O_PATH descriptor cannot be read from; it serves as the base from which the names a and b
    // are resolved. It has to stay open as long as the items hold its number.
    const UniqueFd folder(::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.valid());
    const struct stat a = testing::LStat(dir / "a");
    const struct stat b = testing::LStat(dir / "b");
    const ItemAt itemA{folder.get(), "a", dir / "a"};
    const ItemAt itemB{folder.get(), "b", dir / "b"};
    // The bound is inclusive: two files of 8 bytes are compared at 8 and refused at 7, where false
    // means not compared rather than different.
    EXPECT_TRUE(transfer::IdenticalFiles(itemA, a, itemB, b, 8));
    EXPECT_FALSE(transfer::IdenticalFiles(itemA, a, itemB, b, 7));
}

}  // namespace
}  // namespace norvane
