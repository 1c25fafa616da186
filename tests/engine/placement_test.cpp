/*
 * Places files and subfolders into folders named by date inside a temporary tree, then compares
 * the outcome, the tree and the log. A test stamps an item's times, reads its entry through the
 * fixture, and hands the entry, its identity and the listing's descriptor to a placement. Hooks
 * and fault plans in the sys layer are shared by the whole process and act at a counted call, so
 * they have to be cleared after use. The later tests drive GroupFolders directly, to see which
 * levels it makes, keeps open, reopens and refuses.
 */
#include "engine/sort/placement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/sort/run_context.h"
#include "engine/sort/walk.h"
#include "engine/sys/folder_listing.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"
#include "tests/support/open_file_limit.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::ListTree;
using testing::LocalSeconds;
using testing::MakeFolders;
using testing::ReadFile;
using testing::SetTimes;
using testing::TempDir;
using testing::WriteFile;

using Tree = std::vector<std::string>;

// One folder of the walk, with what a placement needs: the settings, a
// session, a run log, and the entry read from the folder's listing.
class PlacementTest : public ::testing::Test {
protected:
    // The root ends in a slash, so tests append names to it directly. Settings changed here or in
    // a test reach m_run although it is already built.
    PlacementTest() : m_root(m_dir.path() + "/root/") {
        MakeFolders(m_root);
        m_settings.inputPath = m_root;
        m_settings.depth = FolderDepth::Day;
    }

    // Reopens the listing on each call, which replaces the descriptor of the one before, and sets
    // m_identity as a side effect. Call it before taking m_listing.fd() or m_identity for a
    // placement.
    FolderEntry Entry(const std::string& name) {
        m_listing = FolderListing::Open(m_root);
        for (std::size_t i = 0; i < m_listing.size(); ++i) {
            if (m_listing.name(i) == name) {
                FolderEntry entry;
                // ReadEntry returns an error, so false means the entry was read.
                EXPECT_FALSE(m_listing.ReadEntry(i, entry, m_identity));
                return entry;
            }
        }
        // This marks the test as failed but doesn't end it; the caller goes on with an empty
        // entry.
        ADD_FAILURE() << name << " not found";
        return {};
    }

    PlacementOutcome PlaceFileNamed(const std::string& name) {
        // The entry is read in a statement of its own, because the next line uses the m_identity
        // and m_listing it sets, and C++ doesn't fix the order in which arguments are evaluated.
        const FolderEntry entry = Entry(name);
        return PlaceFile(entry, m_identity, m_listing.fd(), m_run);
    }

    PlacementOutcome PlaceSubfolderNamed(const std::string& name) {
        const FolderEntry entry = Entry(name);
        return PlaceSubfolder(entry, m_identity, m_listing.fd(), m_run);
    }

    // Closes the log first, so that lines still held back reach the file before it is read. A log
    // that was never created reads as empty text, the same as an empty one.
    std::string LogText() {
        m_run.CloseLog();
        return ::access(m_logPath.c_str(), F_OK) == 0 ? ReadFile(m_logPath) : std::string();
    }

    // The order of these members matters: the paths are built from m_dir, and m_run from the
    // settings, session and log path above it. Destruction runs the other way, so the run ends
    // before its folder is removed.
    TempDir m_dir;
    std::string m_root;
    std::string m_logPath = m_dir / "state/log.txt";
    SortSettings m_settings;
    UnattendedAsker m_asker;
    TransferSession m_session{m_asker, RunPhase::Sort};
    RunContext m_run{m_settings, m_session, m_logPath};
    // Holds the place until Entry() assigns a real listing.
    FolderListing m_listing = FolderListing::Open("");
    FileIdentity m_identity;  // of the entry Entry() read last
};

// The tree is looked at just before the log's line goes out (the run's first
// line is written at once), then the tree and the log just before the move.
TEST_F(PlacementTest, MakesEveryMissingLevelThenLogsThenMoves) {
    WriteFile(m_root + "a.jpg", "A");
    // The time of day must not show in the path: with Day depth this stamp gives 2011/3/14, with
    // no leading zeros.
    SetTimes(m_root + "a.jpg", LocalSeconds(2011, 3, 14, 9, 5, 7));
    // A log line is the source, " to" with two spaces after it, the destination, then a carriage
    // return and a line feed.
    const std::string line = m_root + "a.jpg to  " + m_root + "2011/3/14/a.jpg\r\n";
    Tree treeAtLogLine;
    Tree treeAtMove;
    std::string logAtMove;
    // The rename hook is set only from inside the write hook. A move made before the log line
    // would therefore not trigger it, and the order of the two steps is tested along with the
    // trees.
    sys::SetSwapHook(sys::Op::Write, 1, [&] {
        treeAtLogLine = ListTree(m_root);
        sys::SetSwapHook(sys::Op::Rename, 1, [&] {
            treeAtMove = ListTree(m_root);
            logAtMove = ReadFile(m_logPath);
        });
    });

    EXPECT_EQ(PlaceFileNamed("a.jpg"), PlacementOutcome::Placed);
    EXPECT_TRUE(sys::SwapRan()) << "no move after the log line";
    // Call number 0 with an empty function disarms the hook, whose lambda refers to this test's
    // locals.
    sys::SetSwapHook(sys::Op::Rename, 0, {});

    // At both moments the three levels exist and a.jpg is still in the root, so making folders
    // comes first and the move last.
    const Tree levelsMade{"2011/", "2011/3/", "2011/3/14/", "a.jpg"};
    EXPECT_EQ(treeAtLogLine, levelsMade);
    EXPECT_EQ(treeAtMove, levelsMade);
    EXPECT_EQ(logAtMove, line);
    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg"}));
    EXPECT_EQ(ReadFile(m_root + "2011/3/14/a.jpg"), "A");
    EXPECT_EQ(LogText(), line);
}

TEST_F(PlacementTest, ASecondFileOfTheGroupReusesItsFolderWithoutMakingIt) {
    for (const char* name : {"a.jpg", "b.jpg"}) {
        WriteFile(m_root + name);
        SetTimes(m_root + name, LocalSeconds(2011, 3, 14));
    }
    ASSERT_EQ(PlaceFileNamed("a.jpg"), PlacementOutcome::Placed);
    sys::SetFaultPlan(std::nullopt);  // resets the counts
    ASSERT_EQ(PlaceFileNamed("b.jpg"), PlacementOutcome::Placed);

    // Counting calls also catches a mkdir that fails because the folder exists, which the tree
    // alone wouldn't show.
    EXPECT_EQ(sys::CallCount(sys::Op::Mkdir), 0u);
    EXPECT_EQ(ListTree(m_root),
              (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg", "2011/3/14/b.jpg"}));
}

TEST_F(PlacementTest, AnExistingGroupFolderIsUsedAsItIs) {
    // Writing the file makes its parent folders too, so the whole group path exists before the
    // placement.
    WriteFile(m_root + "2011/3/14/old.jpg");
    WriteFile(m_root + "a.jpg");
    SetTimes(m_root + "a.jpg", LocalSeconds(2011, 3, 14));

    EXPECT_EQ(PlaceFileNamed("a.jpg"), PlacementOutcome::Placed);
    EXPECT_EQ(ListTree(m_root),
              (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/a.jpg", "2011/3/14/old.jpg"}));
}

TEST_F(PlacementTest, JoinedLayoutPutsFilesInOneFolderAndSubfoldersBesideIt) {
    // In this layout the date parts are run together: 2011, 3 and 14 become "2011314". A file goes
    // into a folder of that name, while a subfolder gets it as a prefix, so Trip becomes
    // 2011314Trip.
    m_settings.layout = FolderLayout::SingleLevel;
    WriteFile(m_root + "a.jpg");
    WriteFile(m_root + "Trip/c.jpg");
    SetTimes(m_root + "a.jpg", LocalSeconds(2011, 3, 14));
    // The folder is stamped after its file is written, since adding an entry changes a folder's
    // modification time.
    SetTimes(m_root + "Trip", LocalSeconds(2011, 3, 14));

    EXPECT_EQ(PlaceFileNamed("a.jpg"), PlacementOutcome::Placed);
    EXPECT_EQ(PlaceSubfolderNamed("Trip"), PlacementOutcome::Placed);

    EXPECT_EQ(ListTree(m_root),
              (Tree{"2011314/", "2011314/a.jpg", "2011314Trip/", "2011314Trip/c.jpg"}));
    EXPECT_EQ(LogText(), m_root + "a.jpg to  " + m_root + "2011314/a.jpg\r\n" + m_root +
                             "Trip to  " + m_root + "2011314Trip\r\n");
}

TEST_F(PlacementTest, ASubfolderMovesWholeIntoLevelsThePlacementMakesAndLogsItsLine) {
    WriteFile(m_root + "Trip/c.jpg");
    // An empty folder inside shows that the subfolder moves as a whole, not file by file.
    MakeFolders(m_root + "Trip/empty");
    SetTimes(m_root + "Trip", LocalSeconds(2011, 3, 14));

    EXPECT_EQ(PlaceSubfolderNamed("Trip"), PlacementOutcome::Placed);

    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/Trip/",
                                      "2011/3/14/Trip/c.jpg", "2011/3/14/Trip/empty/"}));
    EXPECT_EQ(LogText(), m_root + "Trip to  " + m_root + "2011/3/14/Trip\r\n");
    // The levels are the run's own, for the sweep; the user's Trip/empty is not.
    std::vector<std::string> made;
    // Made levels are listed from the top down, each with a full path and a closing slash.
    for (const MadeFolder& level : m_run.madeFolders()) {
        made.push_back(level.path);
    }
    EXPECT_EQ(made, (Tree{m_root + "2011/", m_root + "2011/3/", m_root + "2011/3/14/"}));
}

// The placement takes from one open folder and makes the group folders in
// another; a copy leaves the entries where they were.
TEST_F(PlacementTest, ACopyGoesIntoTheGroupFoldersOfAnotherRootAndKeepsItsSource) {
    WriteFile(m_root + "a.jpg", "A");
    WriteFile(m_root + "Trip/c.jpg", "C");
    SetTimes(m_root + "a.jpg", LocalSeconds(2011, 3, 14));
    SetTimes(m_root + "Trip", LocalSeconds(2011, 3, 14));
    const std::string archive = m_dir / "archive/";
    MakeFolders(archive);
    const int archiveFd = ::open(archive.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(archiveFd, 0);

    const FolderEntry file = Entry("a.jpg");
    // The group folders are made below archiveFd, while the entry is taken from the listing's
    // descriptor. The archive path beside it is the text the log shows.
    PlacementFolders folders{m_listing.fd(), archiveFd, archive, TransferMode::Copy};
    std::string placedName;
    EXPECT_EQ(PlaceFile(file, m_identity, folders, m_run, {}, &placedName),
              PlacementOutcome::Placed);
    // Entry() reopens the listing, so the source descriptor stored in folders is out of date and
    // has to be set again before the next placement.
    const FolderEntry folder = Entry("Trip");
    folders.sourceFd = m_listing.fd();
    EXPECT_EQ(PlaceSubfolder(folder, m_identity, folders, m_run), PlacementOutcome::Placed);
    ::close(archiveFd);

    // With no conflict, the name reported back is the file's own.
    EXPECT_EQ(placedName, "a.jpg");
    EXPECT_EQ(ListTree(m_root), (Tree{"Trip/", "Trip/c.jpg", "a.jpg"}));
    EXPECT_EQ(ListTree(archive), (Tree{"2011/", "2011/3/", "2011/3/14/", "2011/3/14/Trip/",
                                       "2011/3/14/Trip/c.jpg", "2011/3/14/a.jpg"}));
    EXPECT_EQ(ReadFile(archive + "2011/3/14/a.jpg"), "A");
    EXPECT_EQ(LogText(), m_root + "a.jpg to  " + archive + "2011/3/14/a.jpg\r\n" + m_root +
                             "Trip to  " + archive + "2011/3/14/Trip\r\n");
}

TEST_F(PlacementTest, NoCalendarPartsLeavesTheItemWhereItIs) {
    // Without a depth there is no group path to build, so the item is skipped: no folder is made,
    // nothing is logged and no error arises.
    m_settings.depth = FolderDepth::NoSelection;
    WriteFile(m_root + "a.jpg", "A");
    WriteFile(m_root + "Trip/c.jpg");

    EXPECT_EQ(PlaceFileNamed("a.jpg"), PlacementOutcome::Skipped);
    EXPECT_EQ(PlaceSubfolderNamed("Trip"), PlacementOutcome::Skipped);

    EXPECT_EQ(ListTree(m_root), (Tree{"Trip/", "Trip/c.jpg", "a.jpg"}));
    EXPECT_EQ(ReadFile(m_root + "a.jpg"), "A");
    EXPECT_EQ(LogText(), "");
}

TEST_F(PlacementTest, ALevelTakenByALinkOrAFileFailsAndTheFileStays) {
    TempDir elsewhere;
    struct Case {
        const char* what;
        std::function<void()> take;
    };
    // Each case blocks another level of 2011/3/14. The links point to an empty folder outside the
    // root, so a placement that followed one would leave levels there.
    const std::vector<Case> cases = {
        {"link at the first level",
         [&] { ASSERT_EQ(::symlink(elsewhere.path().c_str(), (m_root + "2011").c_str()), 0); }},
        {"link further down",
         [&] {
             MakeFolders(m_root + "2011");
             ASSERT_EQ(::symlink(elsewhere.path().c_str(), (m_root + "2011/3").c_str()), 0);
         }},
        {"file at the last level", [&] { WriteFile(m_root + "2011/3/14"); }},
    };
    for (const Case& taken : cases) {
        // Each case starts from a fresh root. remove_all deletes a link itself, not what it points
        // to, so the outside folder survives.
        std::filesystem::remove_all(m_root);
        MakeFolders(m_root);
        WriteFile(m_root + "a.jpg");
        SetTimes(m_root + "a.jpg", LocalSeconds(2011, 3, 14));
        taken.take();
        // Taken after the level is blocked, so equality later means that no level was added and
        // the file didn't move.
        const Tree before = ListTree(m_root);

        // A new session and run for each case keep an earlier error, or folders an earlier run
        // remembers, from affecting this one.
        TransferSession session(m_asker, RunPhase::Sort);
        RunContext run(m_settings, session, m_logPath);
        const FolderEntry entry = Entry("a.jpg");
        EXPECT_EQ(PlaceFile(entry, m_identity, m_listing.fd(), run), PlacementOutcome::Failed)
            << taken.what;

        EXPECT_EQ(session.lastError(), TransferError::NotAFolderOnPath) << taken.what;
        // A blocked level fails this one item only; the session isn't stopped and could go on to
        // others.
        EXPECT_FALSE(session.stopped()) << taken.what;
        EXPECT_EQ(ListTree(m_root), before) << taken.what;
        EXPECT_TRUE(ListTree(elsewhere.path()).empty()) << taken.what;
    }
    // The runs above share this log path, and none wrote a line, because the failure comes before
    // logging.
    EXPECT_EQ(LogText(), "");
}

TEST_F(PlacementTest, ALogThatCannotBeWrittenStopsBeforeTheMove) {
    WriteFile(m_root + "a.jpg");
    SetTimes(m_root + "a.jpg", LocalSeconds(2011, 3, 14));
    TransferSession session(m_asker, RunPhase::Sort);
    // On Linux /dev/full opens normally but refuses every write with "no space left on device".
    RunContext run(m_settings, session, "/dev/full");

    const FolderEntry entry = Entry("a.jpg");
    EXPECT_EQ(PlaceFile(entry, m_identity, m_listing.fd(), run), PlacementOutcome::Stopped);

    EXPECT_EQ(run.logError(), std::errc::no_space_on_device);
    EXPECT_TRUE(run.stopped());
    // The levels are already there, because they are made before the line is written, but the file
    // hasn't moved: a move that can't be logged isn't made.
    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/14/", "a.jpg"}));
}

TEST_F(PlacementTest, ATakenNameIsAskedAboutAndSkipLeavesBothFiles) {
    WriteFile(m_root + "2011/a.jpg", "old");
    WriteFile(m_root + "a.jpg", "new");
    SetTimes(m_root + "a.jpg", LocalSeconds(2011, 3, 14));
    m_settings.depth = FolderDepth::Year;

    // The fixture's asker, built without a decision, answers a conflict with Skip.
    EXPECT_EQ(PlaceFileNamed("a.jpg"), PlacementOutcome::Skipped);

    EXPECT_EQ(ReadFile(m_root + "a.jpg"), "new");
    EXPECT_EQ(ReadFile(m_root + "2011/a.jpg"), "old");
}

// Runs a swap by another process's hand at a chosen system call, and clears
// it at the end of the test.
class SwapAt {
public:
    // Clearing the fault plan resets the call counts, so the call number counts from here and not
    // from earlier work in the test. Build the object right before the step under test, after the
    // locals its lambda refers to, so that it is destroyed before them.
    SwapAt(sys::Op op, std::uint64_t call, std::function<void()> swap) {
        sys::SetFaultPlan(std::nullopt);
        sys::SetSwapHook(op, call, std::move(swap));
    }
    ~SwapAt() { sys::SetSwapHook(sys::Op::Rename, 0, {}); }
    // A copy would disarm the hook when it was destroyed, while the first object still relied on
    // it.
    SwapAt(const SwapAt&) = delete;
    SwapAt& operator=(const SwapAt&) = delete;
};

TEST_F(PlacementTest, AFolderSwappedForALinkDuringAPlacementLeadsNowhereElse) {
    // The direct rename meets a taken name, so the move goes on by the
    // conflict's way, with Replace; meanwhile the folder becomes a link to a
    // folder of the same shape outside.
    const std::string outside = m_dir / "outside/";
    WriteFile(m_root + "a.jpg", "incoming");
    SetTimes(m_root + "a.jpg", LocalSeconds(2011, 3, 14));
    WriteFile(m_root + "2011/a.jpg", "taken");
    // The outside folder has the same names and the same date as the real one, so a step that went
    // by path would find a likely target there and change these files.
    WriteFile(outside + "a.jpg", "outside source");
    WriteFile(outside + "2011/a.jpg", "outside destination");
    SetTimes(outside + "a.jpg", LocalSeconds(2011, 3, 14));
    m_settings.depth = FolderDepth::Year;
    // Read before the swap, so the listing's descriptor stays on the real folder when its path
    // comes to mean another.
    const FolderEntry entry = Entry("a.jpg");
    UnattendedAsker replaceAll(ConflictDecision::Replace);
    TransferSession session(replaceAll, RunPhase::Sort);
    RunContext run(m_settings, session, m_logPath);
    const std::string moved = m_dir / "moved";
    // At the first rename the real root moves to "moved", and its old path becomes a link to the
    // outside folder. The later steps of the replacement must go through open descriptors to end
    // up in the right place.
    SwapAt swap(sys::Op::Rename, 1, [&] {
        std::filesystem::rename(m_root, moved);
        std::filesystem::create_directory_symlink(outside, m_dir / "root");
    });

    EXPECT_EQ(PlaceFile(entry, m_identity, m_listing.fd(), run), PlacementOutcome::Placed);

    EXPECT_TRUE(sys::SwapRan());
    EXPECT_EQ(ReadFile(outside + "a.jpg"), "outside source");
    EXPECT_EQ(ReadFile(outside + "2011/a.jpg"), "outside destination");
    // The replacement was completed in the real folder, under its new path: one a.jpg is left,
    // holding the incoming text.
    EXPECT_EQ(ListTree(moved), (Tree{"2011/", "2011/a.jpg"}));
    EXPECT_EQ(ReadFile(moved + "/2011/a.jpg"), "incoming");
}

// Makes `levels` folders of 200-byte names, one inside the other, below
// `top`, and returns the open deepest one.
int MakeDeepFolder(const std::string& top, int levels) {
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string name(200, 'd');
    for (int level = 0; level < levels && fd >= 0; ++level) {
        // Steps are relative to the parent's descriptor, since the full path would grow past the
        // system's limit. EXPECT is used because ASSERT can't appear in a function that returns a
        // value.
        EXPECT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        // Only one descriptor is open between steps, however deep the chain. A failed open ends
        // the loop and gives the caller a negative result; otherwise the caller closes the
        // descriptor.
        fd = next;
    }
    return fd;
}

void WriteFileAt(int folderFd, const char* name, const std::string& contents,
                 std::int64_t seconds) {
    // O_EXCL makes the call fail if the name is taken, so a file is never overwritten by mistake.
    // A failed ASSERT here leaves this function only, not the calling test.
    const int fd = ::openat(folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(::write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    // Access and modification time are set after the write, which would otherwise change the stamp
    // that decides the group.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

TEST_F(PlacementTest, AConflictIsSettledInAFolderWhosePathIsLongerThanTheSystemTakes) {
    // 25 levels of 200 bytes: a path of about 5,000 bytes.
    const int deepFd = MakeDeepFolder(m_root, 25);
    ASSERT_GE(deepFd, 0);
    ASSERT_EQ(::mkdirat(deepFd, "2011", 0755), 0);
    const int groupFd = ::openat(deepFd, "2011", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    WriteFileAt(groupFd, "a.jpg", "taken", LocalSeconds(2011, 3, 14));
    WriteFileAt(deepFd, "a.jpg", "incoming", LocalSeconds(2011, 3, 14));
    // Built as text only: 25 times 201 bytes is 5,025 besides the root, over Linux's limit of
    // 4,096 for a path passed to a system call.
    std::string deepPath = m_root;
    for (int level = 0; level < 25; ++level) {
        deepPath += std::string(200, 'd') + "/";
    }
    // "." relative to deepFd opens the deep folder itself without using the long path.
    const FolderListing deep = FolderListing::OpenSubfolder(deepFd, ".", deepPath);
    FolderEntry entry;
    FileIdentity identity;
    for (std::size_t i = 0; i < deep.size(); ++i) {
        if (deep.name(i) == "a.jpg") {
            ASSERT_FALSE(deep.ReadEntry(i, entry, identity));
        }
    }
    m_settings.depth = FolderDepth::Year;
    // Keep both makes the placement look for a free name, so that search too has to work in this
    // deep folder without the full path.
    UnattendedAsker keepBoth(ConflictDecision::KeepBoth);
    TransferSession session(keepBoth, RunPhase::Sort);
    RunContext run(m_settings, session, m_logPath);

    EXPECT_EQ(PlaceFile(entry, identity, deep.fd(), run), PlacementOutcome::Placed)
        << session.lastError().message();

    struct stat status {};
    // The results are checked relative to the descriptors, because these files can't be reached by
    // full path either.
    EXPECT_EQ(::fstatat(groupFd, "a (2).jpg", &status, 0), 0);
    // Eight bytes is "incoming"; the file already there, "taken", has five.
    EXPECT_EQ(status.st_size, 8);
    EXPECT_NE(::fstatat(deepFd, "a.jpg", &status, 0), 0);
    ::close(groupFd);
    ::close(deepFd);
}

TEST_F(PlacementTest, AFileReplacedSinceTheListingIsLeftWhereItIs) {
    // An editor saves: a new file under a temporary name, renamed over the old
    // one. Before the check, or between the check and the rename.
    struct Case {
        const char* when;
        sys::Op op;
    };
    // The first mkdir comes while the group levels are made, ahead of the check on the file. The
    // first rename comes after that check has passed, so the change must still be noticed then.
    for (const Case& swapAt : {Case{"while its group folder is made", sys::Op::Mkdir},
                               Case{"just before the rename", sys::Op::Rename}}) {
        std::filesystem::remove_all(m_root);
        MakeFolders(m_root);
        WriteFile(m_root + "a.jpg", "old");
        SetTimes(m_root + "a.jpg", LocalSeconds(2011, 3, 14));
        const FolderEntry entry = Entry("a.jpg");
        TransferSession session(m_asker, RunPhase::Sort);
        RunContext run(m_settings, session, m_logPath);
        SwapAt swap(swapAt.op, 1, [&] {
            // The new file is written outside the root, so it doesn't show in the tree, then
            // renamed over a.jpg. The name stays, but it now belongs to another file with another
            // identity and a 2020 date, which the entry read earlier doesn't describe.
            WriteFile(m_dir / "saved.tmp", "new");
            SetTimes(m_dir / "saved.tmp", LocalSeconds(2020, 6, 1));
            std::filesystem::rename(m_dir / "saved.tmp", m_root + "a.jpg");
        });

        EXPECT_EQ(PlaceFile(entry, m_identity, m_listing.fd(), run), PlacementOutcome::LeftChanged)
            << swapAt.when;

        EXPECT_TRUE(sys::SwapRan()) << swapAt.when;
        EXPECT_EQ(ReadFile(m_root + "a.jpg"), "new") << swapAt.when;
        // Levels already made for the old file stay, although nothing was put in them.
        EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/3/", "2011/3/14/", "a.jpg"}))
            << swapAt.when;
        // A file that changed in the meantime is left alone with its own outcome and doesn't count
        // as an error.
        EXPECT_FALSE(session.lastError()) << swapAt.when;
    }
}

TEST_F(PlacementTest, ASubfolderIsPlacedOnceThoughItsGroupFolderComesLaterInTheListing) {
    // ".trip" sorts before the earlier run's "2011", which it goes into; the
    // walk then reaches "2011" (whose stamp the arrival moved) and must not
    // carry it, and ".trip" with it, into another group.
    m_settings.depth = FolderDepth::Year;
    m_settings.subfolderMode = SubfolderMode::Move;
    m_settings.runStartTime = LocalSeconds(2030, 1, 1);
    WriteFile(m_root + ".trip/a.jpg", "a");
    SetTimes(m_root + ".trip", LocalSeconds(2011, 3, 14));
    WriteFile(m_root + "2011/old.jpg", "old");
    // Stamped after old.jpg is written, since adding that file changes the folder's time.
    SetTimes(m_root + "2011", LocalSeconds(2011, 1, 1));

    std::string folder = m_root;
    WalkFolder(folder, m_run);

    EXPECT_EQ(ListTree(m_root), (Tree{"2011/", "2011/.trip/", "2011/.trip/a.jpg", "2011/old.jpg"}));
    // One placement, that of .trip; a count of 2 would mean the walk had carried 2011 as well.
    EXPECT_EQ(m_run.counts().placed, 1u);
}

TEST_F(PlacementTest, AfterKeepBothTheMovedSubfolderIsThisRunsOwn) {
    // A file already has the folder's name in its group: Keep both gives the
    // folder the next free name, and that folder (not the file) is the run's.
    m_settings.depth = FolderDepth::Year;
    WriteFile(m_root + "Trip/a.jpg", "a");
    SetTimes(m_root + "Trip", LocalSeconds(2011, 3, 14));
    WriteFile(m_root + "2011/Trip", "a file");
    UnattendedAsker keepBoth(ConflictDecision::KeepBoth);
    TransferSession session(keepBoth, RunPhase::Sort);
    RunContext run(m_settings, session, m_logPath);
    const FolderEntry entry = Entry("Trip");

    EXPECT_EQ(PlaceSubfolder(entry, m_identity, m_listing.fd(), run), PlacementOutcome::Placed);

    EXPECT_EQ(ListTree(m_root + "2011"), (Tree{"Trip", "Trip (2)/", "Trip (2)/a.jpg"}));
    // Read from the final name without following links, so the device and inode compared are those
    // of the folder that was moved.
    const struct stat moved = testing::LStat(m_root + "2011/Trip (2)");
    EXPECT_TRUE(run.IsOwnFolder({moved.st_dev, moved.st_ino}));
}

TEST_F(PlacementTest, ThePlacementLineStaysInTheLogWhenTheMoveThenFails) {
    WriteFile(m_root + "a.jpg", "A");
    SetTimes(m_root + "a.jpg", LocalSeconds(2011, 3, 14));
    // The group levels are made beforehand, because an immutable root would also refuse a new
    // 2011, and the placement would then fail before its log line.
    MakeFolders(m_root + "2011/3/14");
    // An immutable folder refuses every rename out of it, even to root.
    const int rootFd = ::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    // The current flags are read first and the one bit added, so the folder's other flags are
    // kept.
    const bool immutable =
        ::ioctl(rootFd, FS_IOC_GETFLAGS, &flags) == 0 &&
        (flags |= FS_IMMUTABLE_FL, ::ioctl(rootFd, FS_IOC_SETFLAGS, &flags) == 0);
    if (!immutable) {
        ::close(rootFd);
        GTEST_SKIP() << "cannot make the folder immutable here (needs root and ext4 or alike)";
    }

    // The outcome is kept and checked later, so that the flag is lifted first; an immutable root
    // couldn't be emptied when the temporary folder is removed.
    const PlacementOutcome outcome = PlaceFileNamed("a.jpg");

    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(rootFd, FS_IOC_SETFLAGS, &flags);
    ::close(rootFd);
    EXPECT_EQ(outcome, PlacementOutcome::Failed);
    EXPECT_EQ(ReadFile(m_root + "a.jpg"), "A");
    // The line is written before the rename is tried and isn't taken back when the rename fails.
    EXPECT_EQ(LogText(), m_root + "a.jpg to  " + m_root + "2011/3/14/a.jpg\r\n");
}

TEST_F(PlacementTest, HeldBackLinesThatCannotBeWrittenStopTheRunBeforeTheNextMove) {
    if (!sys::FaultSeamCompiledIn()) {
        GTEST_SKIP() << "needs the fault seam";
    }
    // Long names, so that the lines held back after the first fill the
    // 64 KiB that goes out at once well before the last file.
    const std::string stem(200, 'n');
    const int files = 400;
    for (int i = 0; i < files; ++i) {
        const std::string path = m_root + stem + std::to_string(1000 + i);
        WriteFile(path);
        SetTimes(path, LocalSeconds(2011, 3, 14));
    }
    // The first write is the run's first line, which goes out at once; the second is the batch of
    // held lines, and that one fails.
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Write, 2, ENOSPC});

    int placed = 0;
    PlacementOutcome outcome = PlacementOutcome::Placed;
    for (int i = 0; i < files && outcome == PlacementOutcome::Placed; ++i) {
        outcome = PlaceFileNamed(stem + std::to_string(1000 + i));
        placed += outcome == PlacementOutcome::Placed ? 1 : 0;
    }
    sys::SetFaultPlan(std::nullopt);

    EXPECT_EQ(outcome, PlacementOutcome::Stopped);
    // More than 100 placements show that lines are held back: if each were written at once, the
    // second file would already stop the run.
    EXPECT_GT(placed, 100);
    EXPECT_LT(placed, files);
    EXPECT_EQ(m_run.logError(), std::errc::no_space_on_device);
    // Indexes start at 0, so the count of placed files is also the index of the one that stopped:
    // after 150 placements it would be the file numbered 1150.
    EXPECT_TRUE(m_run.stopped());
    // The item whose line overflowed the held lines is where it was.
    EXPECT_EQ(::access((m_root + stem + std::to_string(1000 + placed)).c_str(), F_OK), 0);
    // Only the first line reached the file; the batch that failed left nothing behind.
    EXPECT_EQ(LogText(), m_root + stem + "1000 to  " + m_root + "2011/3/14/" + stem + "1000\r\n");
}

int OpenFolderFd(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FileIdentity IdentityOf(const std::string& path) {
    // Links aren't followed, so a link standing in for a level would give its own identity and not
    // match the folder's.
    const struct stat status = testing::LStat(path);
    return {status.st_dev, status.st_ino};
}

// Opens group folders of the folder `dir` as a run would.
class GroupFolderTest : public ::testing::Test {
protected:
    GroupFolderTest() : m_fd(OpenFolderFd(m_dir.path())) {}
    ~GroupFolderTest() override {
        // The fault plan outlives the test object, so it is cleared here to keep it from failing
        // calls in the next test.
        sys::SetFaultPlan(std::nullopt);
        ::close(m_fd);
    }

    // Opens a group path below m_dir and collects each level reported as made, in order. The
    // descriptor returned stays with m_folders, which may close it to make room, so tests don't
    // close it or count on it after later opens.
    std::error_code Open(const std::string& groupPath, int& groupFd) {
        return m_folders.Open(
            m_fd, m_dir.path() + "/", groupPath,
            [this](const MadeFolder& made) {
                m_madePaths.push_back(made.path);
                m_made.push_back(made.identity);
            },
            groupFd);
    }

    FileIdentity IdentityOfFd(int fd) {
        struct stat status {};
        EXPECT_EQ(::fstat(fd, &status), 0);
        return {status.st_dev, status.st_ino};
    }

    TempDir m_dir;
    int m_fd;
    // A low limit on folders kept open, so that opening eight or nine others is enough to push a
    // folder out.
    GroupFolders m_folders{8};
    std::vector<FileIdentity> m_made;
    std::vector<std::string> m_madePaths;
};

TEST_F(GroupFolderTest, MakesTheMissingLevelsAndReportsThem) {
    MakeFolders(m_dir / "2011/3");
    int groupFd = -1;

    EXPECT_FALSE(Open("2011/3/14/9/", groupFd));

    // 2011 and 2011/3 were there before, so only the two levels below them are reported.
    EXPECT_EQ(m_made, (std::vector<FileIdentity>{IdentityOf(m_dir / "2011/3/14"),
                                                 IdentityOf(m_dir / "2011/3/14/9")}));
    EXPECT_EQ(m_madePaths,
              (std::vector<std::string>{m_dir / "2011/3/14/", m_dir / "2011/3/14/9/"}));
    EXPECT_EQ(IdentityOfFd(groupFd), IdentityOf(m_dir / "2011/3/14/9"));
}

TEST_F(GroupFolderTest, LevelsMadeByRootInAUsersFolderAreTheUsers) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root makes folders for another owner";
    }
    // The owner and group numbers differ from each other and from root's, so mixing them up would
    // show.
    ASSERT_EQ(::fchown(m_fd, 4321, 4322), 0);
    ASSERT_EQ(::fchmod(m_fd, 02770), 0);
    int groupFd = -1;

    EXPECT_FALSE(Open("2011/3/", groupFd));

    for (const char* level : {"2011", "2011/3"}) {
        const struct stat made = testing::LStat(m_dir / level);
        EXPECT_EQ(made.st_uid, 4321u) << level;
        EXPECT_EQ(made.st_gid, 4322u) << level;
        // The new levels take the parent's full mode, including the set-group-ID bit (02000) and
        // the group's write permission, which a common umask of 022 would remove from a plain
        // mkdir.
        EXPECT_EQ(made.st_mode & 07777, 02770u) << level;
    }
}

TEST_F(GroupFolderTest, AJoinedGroupPathIsOneLevel) {
    int groupFd = -1;
    // The path has no closing slash here, unlike the layered ones, and is still opened as a
    // folder.
    EXPECT_FALSE(Open("2011314", groupFd));
    EXPECT_EQ(IdentityOfFd(groupFd), IdentityOf(m_dir / "2011314"));
    EXPECT_EQ(ListTree(m_dir.path()), Tree{"2011314/"});
}

TEST_F(GroupFolderTest, AFailureToMakeALevelIsReportedWithItsCause) {
    // The first mkdir makes 2011 and the second, for 2011/3, fails. The level already made is left
    // in place.
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Mkdir, 2, ENOSPC});
    int groupFd = -1;
    EXPECT_EQ(Open("2011/3/", groupFd), std::errc::no_space_on_device);
    EXPECT_EQ(ListTree(m_dir.path()), (Tree{"2011/"}));
}

TEST_F(GroupFolderTest, ALevelTakenByALinkOrAFileIsRefused) {
    TempDir elsewhere;
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), (m_dir / "2011").c_str()), 0);
    // Here 2012 is a real folder and "3" in it is a plain file, so the refusal comes at the second
    // level.
    WriteFile(m_dir / "2012/3");
    int groupFd = -1;
    EXPECT_EQ(Open("2011/3/", groupFd), TransferError::NotAFolderOnPath);
    EXPECT_EQ(Open("2012/3/14/", groupFd), TransferError::NotAFolderOnPath);
    EXPECT_TRUE(ListTree(elsewhere.path()).empty());
}

TEST_F(GroupFolderTest, KeepsFewerOpenWhenTheProcessRunsShortOfDescriptors) {
    // The limit is far above the 300 levels made, so only the process running short of descriptors
    // can force folders closed.
    GroupFolders keepingAll(100000);
    std::vector<std::string> made;
    const auto remember = [&made](const MadeFolder& folder) { made.push_back(folder.path); };
    {
        testing::ScopedOpenFileLimit limit(20);
        for (int year = 1900; year < 2000; ++year) {
            int groupFd = -1;
            ASSERT_FALSE(keepingAll.Open(m_fd, m_dir.path() + "/", std::to_string(year) + "/3/14/",
                                         remember, groupFd))
                << year;
            // Checked right after the open, since a later one may close this descriptor to make
            // room.
            EXPECT_EQ(IdentityOfFd(groupFd), IdentityOf(m_dir / (std::to_string(year) + "/3/14")));
        }
    }
    // Every level made was reported, the one whose open ran short included.
    EXPECT_EQ(made.size(), 300u);
}

TEST_F(GroupFolderTest, KeepsRecentFoldersOpenAndChecksAgainAfterClosingOne) {
    int first = -1;
    ASSERT_FALSE(Open("2011/3/14/", first));
    sys::SetFaultPlan(std::nullopt);  // resets the counts
    int again = -1;
    ASSERT_FALSE(Open("2011/3/14/", again));
    // The same descriptor comes back without a mkdir or an open, so the folder was still held.
    EXPECT_EQ(again, first);
    EXPECT_EQ(sys::CallCount(sys::Op::Mkdir) + sys::CallCount(sys::Op::OpenRead), 0u);

    // A sibling day is opened from its month, which is still open; the month
    // is this run's own, so the day is made without looking for it first.
    int sibling = -1;
    ASSERT_FALSE(Open("2011/3/15/", sibling));
    EXPECT_EQ(sys::CallCount(sys::Op::OpenRead), 1u) << "only the open after the make";
    EXPECT_EQ(sys::CallCount(sys::Op::Mkdir), 1u);

    // Others push 2011 and its levels out; a link put in its place is then refused.
    for (const char* year :
         {"2001/", "2002/", "2003/", "2004/", "2005/", "2006/", "2007/", "2008/"}) {
        int fd = -1;
        ASSERT_FALSE(Open(year, fd));
    }
    std::filesystem::rename(m_dir / "2011", m_dir / "2011-old");
    TempDir elsewhere;
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), (m_dir / "2011").c_str()), 0);
    int refused = -1;
    EXPECT_EQ(Open("2011/3/14/", refused), TransferError::NotAFolderOnPath);
}

// What the run learnt of a level outlives its descriptor: a folder closed to
// make room is opened again with one call, and a new level below one the
// run made is made without looking for it first. The sweep still knows which
// levels were filled.
TEST_F(GroupFolderTest, ALevelClosedToMakeRoomIsOpenedAgainWithoutLookingForItOrMakingIt) {
    int fd = -1;
    ASSERT_FALSE(Open("2011/3/14/", fd));
    // Marks the group folder opened last as filled, which also counts for the month above it, as
    // the checks below show.
    m_folders.NoteLastFilled();
    // Nine years are more than the eight places, so no level of 2011 is still open.
    for (const char* year :
         {"2001/", "2002/", "2003/", "2004/", "2005/", "2006/", "2007/", "2008/", "2009/"}) {
        ASSERT_FALSE(Open(year, fd));
    }
    sys::SetFaultPlan(std::nullopt);  // resets the counts

    ASSERT_FALSE(Open("2011/3/15/", fd));

    EXPECT_EQ(IdentityOfFd(fd), IdentityOf(m_dir / "2011/3/15"));
    // One open for each closed level, without a separate look first, and one for the day after its
    // mkdir.
    EXPECT_EQ(sys::CallCount(sys::Op::OpenRead), 3u) << "2011, 2011/3 and the new 15";
    EXPECT_EQ(sys::CallCount(sys::Op::Mkdir), 1u);
    EXPECT_TRUE(m_folders.Filled(m_dir.path() + "/2011/3/"));
    EXPECT_TRUE(m_folders.Filled(m_dir.path() + "/2011/3/14/"));
    // Opening or making a folder doesn't mark it: 15 and 2001 were opened, but nothing was noted
    // as put in them.
    EXPECT_FALSE(m_folders.Filled(m_dir.path() + "/2011/3/15/"));
    EXPECT_FALSE(m_folders.Filled(m_dir.path() + "/2001/"));
}

}  // namespace
}  // namespace norvane
