// Trees far deeper than a program's stack or its open-file limit allow a
// level each: the walk, the plan and the transfer layer go to the bottom
// and back with stacks of their own.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/preview/plan_sort.h"
#include "engine/sort/run_context.h"
#include "engine/sort/sort_run.h"
#include "engine/sort/walk.h"
#include "engine/sys/deep_levels.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"
#include "engine/undo/copy_remnant.h"
#include "engine/undo/undo.h"
#include "tests/engine/sort_test_support.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/engine/undo_test_support.h"
#include "tests/support/open_file_limit.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

using testing::LocalSeconds;
using testing::LogLines;
using testing::ScriptedAsker;
using testing::TempDir;

using Lines = std::vector<std::string>;

// Deeper than the stack of a walk that recursed once per level, in the
// sanitizer build too, and as deep as this machine lets a process open files.
constexpr int kDeep = 20000;

// `levels` folders "d" each inside the one before, below `root`; each
// level, the deepest and `root` included, holds the file `fileName` (when
// one is given) dated 2011-03-14.
void MakeChain(const std::string& root, int levels, const char* fileName = nullptr) {
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const struct timespec stamp { LocalSeconds(2011, 3, 14), 0 };
    const struct timespec times[2] = {stamp, stamp};
    for (int level = 0;; ++level) {
        if (fileName != nullptr) {
            const int file = ::openat(fd, fileName, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(file, 0);
            ASSERT_EQ(::futimens(file, times), 0);
            ::close(file);
        }
        if (level == levels) {
            break;
        }
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    ::close(fd);
}

// How many folders "d" follow one another below `root`, and whether the
// deepest holds `fileName`.
int ChainDepth(const std::string& root, const char* fileName, bool& deepestHasFile) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    int depth = 0;
    for (;;) {
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            break;
        }
        ::close(fd);
        fd = next;
        ++depth;
    }
    struct stat status {};
    deepestHasFile = ::fstatat(fd, fileName, &status, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(fd);
    return depth;
}

// Removes a tree of any depth from the bottom up, one descriptor at a time
// (the test folder's own removal goes by path, which a deep tree outgrows).
void RemoveDeepTree(const std::string& root) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<std::string> namesOnTheWay;
    while (fd >= 0) {
        std::string folderBelow;
        DIR* stream = ::fdopendir(::dup(fd));
        ::rewinddir(stream);
        while (const dirent* entry = ::readdir(stream)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
                ::unlinkat(fd, entry->d_name, 0) != 0 && errno == EISDIR) {
                folderBelow = entry->d_name;
            }
        }
        ::closedir(stream);
        if (!folderBelow.empty()) {
            const int below =
                ::openat(fd, folderBelow.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(fd);
            fd = below;
            namesOnTheWay.push_back(folderBelow);
            continue;
        }
        if (namesOnTheWay.empty()) {
            ::close(fd);
            ::rmdir(root.c_str());
            return;
        }
        const int above = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = above;
        ::unlinkat(fd, namesOnTheWay.back().c_str(), AT_REMOVEDIR);
        namesOnTheWay.pop_back();
    }
}

class DeepTreeTest : public ::testing::Test {
protected:
    ~DeepTreeTest() override {
        for (const std::string& tree : m_deepTrees) {
            RemoveDeepTree(tree);
        }
    }

    std::string DeepTree(const std::string& name) {
        m_deepTrees.push_back(m_dir / name);
        return m_deepTrees.back();
    }

    TempDir m_dir;
    std::vector<std::string> m_deepTrees;
};

TEST_F(DeepTreeTest, TheRecursiveWalkOutlastsTheOpenFileLimitInItsOrder) {
    constexpr int kLevels = 300;
    const std::string root = DeepTree("Photos");
    MakeChain(root, kLevels, "a");
    SortSettings settings;
    settings.inputPath = root;
    settings.depth = FolderDepth::Year;
    settings.subfolderMode = SubfolderMode::Recursive;
    settings.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    const std::string logPath = m_dir / "log.txt";
    ScriptedAsker asker;
    TransferSession session{asker, RunPhase::Sort};
    SortCounts counts;
    {
        // Far fewer descriptors than levels.
        const testing::ScopedOpenFileLimit limit(64);
        RunContext run(settings, session, logPath);
        WalkFolder(settings.inputPath + "/", run);
        run.CloseLog();
        counts = run.counts();
    }

    EXPECT_EQ(counts.placed, static_cast<std::uint64_t>(kLevels + 1));
    EXPECT_EQ(counts.failed, 0U);
    // Each level: its file, then everything below it; on the way back up,
    // the line of each folder that holds a subfolder walked.
    std::vector<std::string> folders{root + "/"};
    for (int level = 0; level < kLevels; ++level) {
        folders.push_back(folders.back() + "d/");
    }
    Lines expected;
    for (const std::string& folder : folders) {
        expected.push_back(folder + "a to  " + folder + "2011/a");
        expected.push_back("MoveFileToNorvane: " + folder);
    }
    for (int level = kLevels - 1; level >= 0; --level) {
        expected.push_back("NorvaneTree: " + folders[static_cast<std::size_t>(level)]);
    }
    EXPECT_EQ(LogLines(logPath), expected);
    bool deepestHasFile = false;
    EXPECT_EQ(ChainDepth(root, "2011", deepestHasFile), kLevels);
    EXPECT_TRUE(deepestHasFile);
}

TEST_F(DeepTreeTest, AWalkWhoseWayBackUpIsGoneStopsThereWithAnError) {
    if (!sys::FaultSeamCompiledIn()) {
        GTEST_SKIP() << "needs the fault seam";
    }
    constexpr int kLevels = 300;
    const std::string root = DeepTree("Photos");
    const std::string moved = DeepTree("moved");
    MakeChain(root, kLevels, "a");
    SortSettings settings;
    settings.inputPath = root;
    settings.depth = FolderDepth::Year;
    settings.subfolderMode = SubfolderMode::Recursive;
    settings.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    const std::string logPath = m_dir / "log.txt";
    ScriptedAsker asker;
    TransferSession session{asker, RunPhase::Sort};
    SortCounts counts;
    {
        const testing::ScopedOpenFileLimit limit(64);
        // Far below, the folder three levels down goes to another parent,
        // whose walk the folders above it were closed for.
        sys::SetFaultPlan(std::nullopt);
        sys::SetSwapHook(sys::Op::Rename, kLevels - 10,
                         [&] { ASSERT_EQ(::rename((root + "/d/d/d").c_str(), moved.c_str()), 0); });
        RunContext run(settings, session, logPath);
        WalkFolder(settings.inputPath + "/", run);
        run.CloseLog();
        counts = run.counts();
        EXPECT_TRUE(sys::SwapRan());
        sys::SetSwapHook(sys::Op::Rename, 0, {});
    }

    EXPECT_EQ(counts.failed, 1U);
    const Lines logged = LogLines(logPath);
    ASSERT_FALSE(logged.empty());
    // The last folder walked to its end is the one that moved; nothing of
    // the folders above it is done after that.
    EXPECT_EQ(logged.back(), "NorvaneTree: " + root + "/d/d/d/");
}

TEST_F(DeepTreeTest, ThePlanOfARecursiveSortReachesTheBottom) {
    const std::string root = DeepTree("Photos");
    MakeChain(root, kDeep);
    const struct timespec stamp { LocalSeconds(2011, 3, 14), 0 };
    std::string bottom = root;
    {
        int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < kDeep; ++level) {
            const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        const int file = ::openat(fd, "deepest.jpg", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        const struct timespec times[2] = {stamp, stamp};
        ::futimens(file, times);
        ::close(file);
        ::close(fd);
    }
    SortSettings settings;
    settings.inputPath = root;
    settings.depth = FolderDepth::Year;
    settings.subfolderMode = SubfolderMode::Recursive;
    PlanOptions options;
    options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;

    const SortPlan plan = PlanSort(settings, options);

    std::string folder;
    for (int level = 0; level < kDeep; ++level) {
        folder += "d/";
    }
    ASSERT_EQ(plan.moveCount(), 1U);
    EXPECT_EQ(plan.move(0).from, folder + "deepest.jpg");
    EXPECT_EQ(plan.move(0).to, folder + "2011/deepest.jpg");
    EXPECT_FALSE(plan.stopped());
}

TEST_F(DeepTreeTest, ThePlanOfADeepMergeOutlastsTheOpenFileLimit) {
    constexpr int kLevels = 300;
    const std::string root = DeepTree("Photos");
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/2011").c_str(), 0755), 0);
    MakeChain(root + "/2011/Trip", kLevels, "old.jpg");
    MakeChain(root + "/Trip", kLevels, "new.jpg");
    testing::SetTimes(root + "/Trip", LocalSeconds(2011, 3, 14));
    SortSettings settings;
    settings.inputPath = root;
    settings.depth = FolderDepth::Year;
    settings.subfolderMode = SubfolderMode::Move;
    PlanOptions options;
    options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;

    std::optional<SortPlan> plan;
    {
        // Far fewer descriptors than levels.
        const testing::ScopedOpenFileLimit limit(64);
        plan.emplace(PlanSort(settings, options));
    }

    // Trip merged, then at each level the folder below merged in its turn
    // before the file moved in: the deepest file first, Trip's own last.
    ASSERT_EQ(plan->moveCount(), static_cast<std::size_t>(2 * kLevels + 2));
    std::string folder = "Trip/";
    for (int level = 0; level < kLevels; ++level) {
        folder += "d/";
    }
    const std::size_t deepest = kLevels + 1;
    EXPECT_EQ(plan->move(deepest - 1).from, folder.substr(0, folder.size() - 1));
    EXPECT_EQ(plan->move(deepest).from, folder + "new.jpg");
    EXPECT_EQ(plan->move(deepest).to, "2011/" + folder + "new.jpg");
    EXPECT_EQ(plan->move(plan->moveCount() - 1).from, "Trip/new.jpg");
    for (std::size_t i = 0; i < plan->moveCount(); ++i) {
        EXPECT_FALSE(plan->move(i).failure) << plan->move(i).from;
    }
    EXPECT_EQ(plan->counts().failing, 0U);
    EXPECT_EQ(plan->counts().toPlace, 1U);
    EXPECT_FALSE(plan->stopped());
}

// Entries of `folder` itself (not below it) whose names start with `prefix`.
std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> found;
    DIR* stream = ::opendir(folder.c_str());
    while (const dirent* entry = stream != nullptr ? ::readdir(stream) : nullptr) {
        if (std::string_view(entry->d_name).substr(0, prefix.size()) == prefix) {
            found.emplace_back(entry->d_name);
        }
    }
    if (stream != nullptr) {
        ::closedir(stream);
    }
    return found;
}

TEST_F(DeepTreeTest, ABackupCopiesTheWholeDepthOrLeavesNothing) {
    const std::string photos = DeepTree("Photos");
    const std::string backup = DeepTree("Photosbackup");
    MakeChain(photos, kDeep, "f");
    ScriptedAsker asker;
    {
        TransferSession session{asker, RunPhase::Backup};
        EXPECT_TRUE(ShellCopy(photos, backup, session));
    }
    bool deepestHasFile = false;
    EXPECT_EQ(ChainDepth(backup, "f", deepestHasFile), kDeep);
    EXPECT_TRUE(deepestHasFile);
    RemoveDeepTree(backup);

    // The deepest file cannot be made: the backup is no backup, and no part
    // of it stays behind.
    sys::SetFaultPlan(sys::FaultPlan{sys::Op::Create, kDeep + 1, EIO});
    {
        TransferSession session{asker, RunPhase::Backup};
        EXPECT_FALSE(ShellCopy(photos, backup, session));
    }
    EXPECT_TRUE(sys::FaultInjected());
    sys::SetFaultPlan(std::nullopt);
    EXPECT_EQ(::access(backup.c_str(), F_OK), -1);
    EXPECT_EQ(NamesStartingWith(m_dir.path(), ".norvane-part-"), std::vector<std::string>{});
    EXPECT_EQ(ChainDepth(photos, "f", deepestHasFile), kDeep);
    EXPECT_TRUE(deepestHasFile);
}

TEST_F(DeepTreeTest, AMoveToAnotherFileSystemCarriesTheWholeDepth) {
    const auto there = testing::OtherFileSystem(m_dir.path());
    if (!there) {
        GTEST_SKIP() << "/dev/shm is no other file system here";
    }
    const TempDir other(*there);
    const std::string source = DeepTree("Trip");
    const std::string moved = other / "Trip";
    m_deepTrees.push_back(moved);
    MakeChain(source, kDeep, "f");
    ScriptedAsker asker;
    TransferSession session{asker, RunPhase::Sort};

    EXPECT_TRUE(ShellMove(source, moved, session));

    bool deepestHasFile = false;
    EXPECT_EQ(ChainDepth(moved, "f", deepestHasFile), kDeep);
    EXPECT_TRUE(deepestHasFile);
    EXPECT_EQ(::access(source.c_str(), F_OK), -1);
    RemoveDeepTree(moved);
}

TEST_F(DeepTreeTest, FinishingACutOffMoveTakesTheWholeDepthOfItsSource) {
    // What a move across file systems cut off after its publish leaves:
    // the source beside a copy that holds all of it.
    const std::string source = DeepTree("Trip");
    const std::string copy = DeepTree("Trip copy");
    MakeChain(source, kDeep, "f");
    MakeChain(copy, kDeep, "f");
    const int folder = ::open(m_dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);

    EXPECT_TRUE(undo::RemoveCopiedRemnant(folder, "Trip", folder, "Trip copy"));
    ::close(folder);

    EXPECT_EQ(::access(source.c_str(), F_OK), -1);
    bool deepestHasFile = false;
    EXPECT_EQ(ChainDepth(copy, "f", deepestHasFile), kDeep);
    EXPECT_TRUE(deepestHasFile);
}

// Watches a merge as a run's journal does, keeping no paths (a deep merge's
// paths add up to more than a test should hold): how many items began and
// ended, whether each ended after the items inside it, how many source
// folders were emptied and removed, and the most descriptors the process
// had open as an item began.
class MergeTally final : public MergeWatcher {
public:
    std::size_t merges = 0;
    std::size_t begun = 0;
    std::size_t done = 0;
    std::size_t removed = 0;
    bool endedOutOfTurn = false;
    rlim_t mostOpen = 0;

    void MergeBegins(const ItemAt&, const ItemAt&) override { ++merges; }
    bool ItemBegins(const ItemAt&, const struct stat&, const ItemAt& target) override {
        // Listing the open descriptors costs; a sample shows their number
        // as well at this depth.
        if (begun++ % 64 == 0) {
            mostOpen = std::max(mostOpen, testing::OpenDescriptorCount());
        }
        m_open.push_back(target.name);
        return true;
    }
    void ItemEnds(TransferOutcome outcome, const ItemAt& target, const std::string&) override {
        if (m_open.empty() || m_open.back() != target.name) {
            endedOutOfTurn = true;
        } else {
            m_open.pop_back();
        }
        done += outcome == TransferOutcome::Done ? 1 : 0;
    }
    void SourceRemoved(const ItemAt&) override { ++removed; }

    bool allEnded() const { return m_open.empty(); }

private:
    std::vector<std::string> m_open;
};

TEST_F(DeepTreeTest, AMergeOfTheWholeDepthCarriesEveryLevelInOneDescriptorBudget) {
    // Trip and the folder of the same names it meets, each level holding
    // a file the other lacks.
    const std::string trip = DeepTree("Trip");
    const std::string there = DeepTree("Sorted");
    ASSERT_EQ(::mkdir(there.c_str(), 0755), 0);
    MakeChain(trip, kDeep, "new.jpg");
    MakeChain(there + "/Trip", kDeep, "old.jpg");
    ScriptedAsker asker;
    TransferSession session{asker, RunPhase::Sort};
    MergeTally tally;
    session.setMergeWatcher(&tally);
    const rlim_t openBefore = testing::OpenDescriptorCount();

    EXPECT_TRUE(ShellMove(trip, there + "/Trip", session));

    // Each level: its file moved in and the folder below merged; every
    // folder of Trip emptied and removed, the deepest first.
    EXPECT_EQ(tally.merges, static_cast<std::size_t>(kDeep + 1));
    EXPECT_EQ(tally.begun, static_cast<std::size_t>(2 * kDeep + 1));
    EXPECT_EQ(tally.done, tally.begun);
    EXPECT_EQ(tally.removed, static_cast<std::size_t>(kDeep + 1));
    EXPECT_FALSE(tally.endedOutOfTurn);
    EXPECT_TRUE(tally.allEnded());
    EXPECT_LE(tally.mostOpen, openBefore + 2 * LevelsKeptOpen() + 16);
    EXPECT_EQ(asker.conflictCount(), 0U);
    EXPECT_EQ(::access(trip.c_str(), F_OK), -1);
    bool deepestHasFile = false;
    EXPECT_EQ(ChainDepth(there + "/Trip", "new.jpg", deepestHasFile), kDeep);
    EXPECT_TRUE(deepestHasFile);
    EXPECT_EQ(ChainDepth(there + "/Trip", "old.jpg", deepestHasFile), kDeep);
    EXPECT_TRUE(deepestHasFile);
}

// How many levels of the chain below `root` hold `fileName`.
int FilesInChain(const std::string& root, const char* fileName) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int count = 0;
    while (fd >= 0) {
        struct stat status {};
        count += ::fstatat(fd, fileName, &status, AT_SYMLINK_NOFOLLOW) == 0 ? 1 : 0;
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return count;
}

TEST_F(DeepTreeTest, AMergeWhoseWayBackUpIsGoneStopsThereWithAnErrorAndLosesNothing) {
    if (!sys::FaultSeamCompiledIn()) {
        GTEST_SKIP() << "needs the fault seam";
    }
    constexpr int kLevels = 300;
    const std::string trip = DeepTree("Trip");
    const std::string there = DeepTree("Sorted");
    const std::string moved = DeepTree("moved");
    ASSERT_EQ(::mkdir(there.c_str(), 0755), 0);
    MakeChain(trip, kLevels, "new.jpg");
    MakeChain(there + "/Trip", kLevels, "old.jpg");
    ScriptedAsker asker;
    TransferSession session{asker, RunPhase::Sort};
    MergeTally tally;
    session.setMergeWatcher(&tally);
    bool carried = true;
    {
        // The files go in on the way back up, the deepest first. Far
        // above, the folder three levels down goes to another parent, whose
        // folders above it the merge closed on the way down.
        const testing::ScopedOpenFileLimit limit(64);
        sys::SetFaultPlan(std::nullopt);
        sys::SetSwapHook(sys::Op::Rename, kLevels - 10,
                         [&] { ASSERT_EQ(::rename((trip + "/d/d/d").c_str(), moved.c_str()), 0); });
        carried = ShellMove(trip, there + "/Trip", session).ok();
        EXPECT_TRUE(sys::SwapRan());
        sys::SetSwapHook(sys::Op::Rename, 0, {});
    }

    EXPECT_FALSE(carried);
    ASSERT_EQ(asker.errorCount(), 1U);
    EXPECT_EQ(asker.errors()[0].item, trip + "/d/d/d");
    EXPECT_FALSE(tally.endedOutOfTurn);
    EXPECT_TRUE(tally.allEnded());
    // Every file is in one place or the other: the three levels above the
    // moved folder kept theirs; everything from the moved folder down went
    // in, and the folders it emptied are gone, but for the moved one.
    EXPECT_EQ(FilesInChain(trip, "new.jpg"), 3);
    EXPECT_EQ(FilesInChain(moved, "new.jpg"), 0);
    bool deepestHasFile = false;
    EXPECT_EQ(ChainDepth(moved, "new.jpg", deepestHasFile), 0);
    EXPECT_EQ(FilesInChain(there + "/Trip", "new.jpg"), kLevels + 1 - 3);
    EXPECT_EQ(FilesInChain(there + "/Trip", "old.jpg"), kLevels + 1);
}

TEST_F(DeepTreeTest, ABackupIntoAnEarlierBackupMergesTheWholeDepth) {
    const std::string photos = DeepTree("Photos");
    const std::string backup = DeepTree("Photosbackup");
    MakeChain(photos, kDeep, "new.jpg");
    MakeChain(backup, kDeep, "old.jpg");
    ScriptedAsker asker;
    TransferSession session{asker, RunPhase::Backup};

    EXPECT_TRUE(ShellCopy(photos, backup, session));

    EXPECT_EQ(asker.conflictCount(), 0U);
    EXPECT_EQ(asker.errorCount(), 0U);
    // Every level of the backup holds both files; the photos are as they were.
    EXPECT_EQ(FilesInChain(backup, "new.jpg"), kDeep + 1);
    EXPECT_EQ(FilesInChain(backup, "old.jpg"), kDeep + 1);
    EXPECT_EQ(FilesInChain(photos, "new.jpg"), kDeep + 1);
    EXPECT_EQ(FilesInChain(photos, "old.jpg"), 0);
}

// Runs `work` on a thread whose stack is `bytes`: a merge that took a
// frame of the stack per level outgrows it at a depth whose journal (every
// item's path, from the top) is small enough to write and undo here.
template <typename Work>
void RunOnStackOf(std::size_t bytes, Work& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(::pthread_attr_init(&attributes), 0);
    ASSERT_EQ(::pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    const int made = ::pthread_create(
        &thread, &attributes,
        [](void* given) -> void* {
            (*static_cast<Work*>(given))();
            return nullptr;
        },
        &work);
    ::pthread_attr_destroy(&attributes);
    ASSERT_EQ(made, 0);
    ASSERT_EQ(::pthread_join(thread, nullptr), 0);
}

TEST_F(DeepTreeTest, ADeepMergeOfASortIsJournaledItemByItemAndUndone) {
    constexpr int kLevels = 1500;
    constexpr std::size_t kStackBytes = 512 * 1024;
    const std::string root = DeepTree("Photos");
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/2011").c_str(), 0755), 0);
    MakeChain(root + "/2011/Trip", kLevels, "old.jpg");
    MakeChain(root + "/Trip", kLevels, "new.jpg");
    testing::SetTimes(root + "/Trip", LocalSeconds(2011, 3, 14));
    const auto before = testing::Snapshot(root);

    SortSettings settings;
    settings.inputPath = root;
    settings.depth = FolderDepth::Year;
    settings.subfolderMode = SubfolderMode::Move;
    RunOptions options;
    options.makeBackup = false;
    options.logPath = m_dir / "log.txt";
    options.journalFolder = m_dir / "runs";
    options.runStartTime = static_cast<std::int64_t>(std::time(nullptr)) + 1000;
    ScriptedAsker asker;
    RunReport sorted;
    auto sort = [&] { sorted = RunSort(settings, asker, options); };
    RunOnStackOf(kStackBytes, sort);

    ASSERT_EQ(sorted.ending, RunEnding::Completed);
    EXPECT_EQ(sorted.failed, 0U);
    EXPECT_EQ(::access((root + "/Trip").c_str(), F_OK), -1);
    bool deepestHasFile = false;
    EXPECT_EQ(ChainDepth(root + "/2011/Trip", "new.jpg", deepestHasFile), kLevels);
    EXPECT_TRUE(deepestHasFile);

    // Each file that went in goes back; the merged folders are made again
    // around them.
    const journal::RunSummary run = testing::JournaledRun::Find(m_dir / "runs", sorted.runId);
    const UndoPlan plan = PlanUndo(run);
    EXPECT_EQ(plan.goingBack, static_cast<std::uint64_t>(kLevels + 1));
    const UndoReport undone = UndoRun(run, asker, {options.logPath, options.journalFolder, {}});
    EXPECT_EQ(undone.ending, UndoEnding::Completed);
    EXPECT_EQ(undone.movedBack, static_cast<std::uint64_t>(kLevels + 1));
    EXPECT_EQ(testing::Snapshot(root), before);
}

}  // namespace
}  // namespace norvane
