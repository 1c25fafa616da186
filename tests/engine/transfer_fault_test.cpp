// Every call that changes the file system fails in turn (K = 1 ... N) during
// a move across file systems of a file and of a folder, during a folder copy
// and during a copy into an existing folder; after each, no file may be lost,
// partial or overwritten (except by the whole new copy the person chose to
// replace it with).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"
#include "tests/engine/transfer_test_support.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Small pieces, so that each file takes several copy calls.
constexpr std::size_t kPiece = 64;

// Relative path -> bytes (a link: "-> target") of every non-folder below
// `root`; temporary names are left out.
using Contents = std::map<std::string, std::string>;

Contents ContentsBelow(const std::string& root) {
    Contents contents;
    if (!fs::exists(fs::symlink_status(root))) {
        return contents;
    }
    if (!fs::is_directory(fs::symlink_status(root))) {
        contents[""] = ReadFile(root);
        return contents;
    }
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string relative = it->path().lexically_relative(root).string();
        if (relative.find(".norvane-part-") != std::string::npos) {
            if (it->is_directory() && !it->is_symlink()) {
                it.disable_recursion_pending();
            }
            continue;
        }
        if (it->is_symlink()) {
            contents[relative] = "-> " + fs::read_symlink(it->path()).string();
        } else if (!it->is_directory()) {
            contents[relative] = ReadFile(it->path().string());
        }
    }
    return contents;
}

enum class Kind { FileMoveAcross, FolderMoveAcross, FolderCopy, FolderMerge };

struct Trees {
    std::unique_ptr<TempDir> sourceSide;
    std::unique_ptr<TempDir> targetSide;
    std::string source;
    std::string destination;
    Contents sourceContents;  // what must not be lost
    Contents targetBefore;    // what must not be overwritten
};

class TransferFaultTest : public ::testing::Test {
protected:
    void TearDown() override {
        sys::SetFaultPlan(std::nullopt);
        sys::SetCopyPieceSize(0);
    }

    // Fresh trees for one attempt: the source, and beside the destination
    // items that existed before and must survive untouched.
    std::optional<Trees> Prepare(Kind kind) {
        Trees trees;
        trees.sourceSide = std::make_unique<TempDir>();
        const bool across = kind == Kind::FileMoveAcross || kind == Kind::FolderMoveAcross;
        if (across) {
            const auto other = testing::OtherFileSystem(trees.sourceSide->path());
            if (!other) {
                return std::nullopt;
            }
            trees.targetSide = std::make_unique<TempDir>(*other);
        } else {
            trees.targetSide = std::make_unique<TempDir>();
        }
        const TempDir& in = *trees.sourceSide;
        const TempDir& out = *trees.targetSide;
        WriteFile(out / "keep.txt", "existed before");
        WriteFile(out / "2011/other.bin", std::string(150, 'o'));
        if (kind == Kind::FolderMerge) {
            // An earlier copy: a.bin and day1/b.bin are answered Replace.
            WriteFile(out / "2011/Trip/a.bin", Pattern(280, 6));
            WriteFile(out / "2011/Trip/day1/b.bin", Pattern(90, 7));
            WriteFile(out / "2011/Trip/day1/old.txt", "old");
        }
        trees.targetBefore = ContentsBelow(out.path());
        if (kind == Kind::FileMoveAcross) {
            WriteFile(in / "a.bin", Pattern(300, 1));
            trees.source = in / "a.bin";
            trees.destination = out / "2011/a.bin";
            trees.sourceContents = ContentsBelow(trees.source);
            return trees;
        }
        WriteFile(in / "Trip/a.bin", Pattern(300, 2));
        WriteFile(in / "Trip/day1/b.bin", Pattern(200, 3));
        WriteFile(in / "Trip/day1/c.txt", Pattern(50, 4));
        WriteFile(in / "Trip/day2/d.bin", Pattern(130, 5));
        fs::create_directories(in / "Trip/empty");
        fs::create_symlink("day1/b.bin", in / "Trip/link");
        trees.source = in / "Trip";
        trees.destination = out / "2011/Trip";
        trees.sourceContents = ContentsBelow(trees.source);
        // An access time older than the change time, set after the listing:
        // the copy's reading of the link always moves it, so putting it back
        // is always one of the calls.
        testing::SetTimes(in / "Trip/link", 1300000000, 1200000000);
        return trees;
    }

    static std::string Pattern(std::size_t size, int seed) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed) * 7) % 251);
        }
        return bytes;
    }

    static bool Run(Kind kind, const Trees& trees, TransferSession& session) {
        const bool copy = kind == Kind::FolderCopy || kind == Kind::FolderMerge;
        return copy ? ShellCopy(trees.source, trees.destination, session).ok()
                    : ShellMove(trees.source, trees.destination, session).ok();
    }

    // Counts the changing calls of an undisturbed run.
    std::uint64_t CountFaultPoints(Kind kind) {
        auto trees = Prepare(kind);
        testing::ScriptedAsker asker;
        asker.SetDefaultConflict(ConflictDecision::Replace, true);
        TransferSession session(asker, RunPhase::Sort);
        sys::SetCopyPieceSize(kPiece);
        sys::SetFaultPlan(sys::FaultPlan{std::nullopt, ~std::uint64_t{0}, EIO});
        EXPECT_TRUE(Run(kind, *trees, session));
        const auto points = sys::ChangeCount();
        sys::SetFaultPlan(std::nullopt);
        return points;
    }

    // Whatever happened: every source item is whole at the source or at the
    // destination, nothing outside temporary names is partial or foreign, and
    // what existed before is as it was, or replaced by the whole incoming item
    // of its name.
    static void ExpectNothingLost(const Trees& trees, const std::string& context) {
        const Contents& source = trees.sourceContents;
        const Contents& before = trees.targetBefore;
        const Contents atSource = ContentsBelow(trees.source);
        const Contents atDestination = ContentsBelow(trees.destination);
        for (const auto& [path, bytes] : source) {
            const auto here = atSource.find(path);
            const auto there = atDestination.find(path);
            const bool whole = (here != atSource.end() && here->second == bytes) ||
                               (there != atDestination.end() && there->second == bytes);
            EXPECT_TRUE(whole) << context << ": lost " << path;
        }
        for (const auto& [path, bytes] : atSource) {
            EXPECT_EQ(source.count(path), 1u) << context << ": stray " << path;
            EXPECT_TRUE(source.count(path) == 0 || source.at(path) == bytes) << context << path;
        }
        const std::string destination = RelativeTo(trees.destination, trees.targetSide->path());
        for (const auto& [path, bytes] : atDestination) {
            const auto old = before.find(destination + "/" + path);
            const bool incoming = source.count(path) == 1 && source.at(path) == bytes;
            EXPECT_TRUE(incoming || (old != before.end() && old->second == bytes))
                << context << ": partial or foreign " << path;
        }
        const Contents after = ContentsBelow(trees.targetSide->path());
        for (const auto& [path, bytes] : before) {
            const auto now = after.find(path);
            const std::string incoming = IncomingFor(path, destination, source);
            EXPECT_TRUE(now != after.end() && (now->second == bytes || now->second == incoming))
                << context << ": overwritten " << path;
        }
    }

    static std::string RelativeTo(const std::string& path, const std::string& root) {
        return fs::path(path).lexically_relative(root).string();
    }

    // The bytes of the source item that would take the name `path` (relative
    // to the target side), or a text no file holds.
    static std::string IncomingFor(const std::string& path, const std::string& destination,
                                   const Contents& source) {
        const std::string prefix = destination + "/";
        if (path.rfind(prefix, 0) != 0) {
            return "(nothing comes in)";
        }
        const auto found = source.find(path.substr(prefix.size()));
        return found == source.end() ? "(nothing comes in)" : found->second;
    }

    // Fails call K with each errno in turn, K = 1 ... N; returns the number of
    // fault points tried.
    std::uint64_t FailEachCall(Kind kind, const char* name) {
        const std::uint64_t points = CountFaultPoints(kind);
        EXPECT_GT(points, 10u);
        std::uint64_t tried = 0;
        for (std::uint64_t call = 1; call <= points; ++call) {
            for (const int error : {ENOSPC, EIO, EACCES}) {
                auto trees = Prepare(kind);
                testing::ScriptedAsker asker;
                asker.SetDefaultConflict(ConflictDecision::Replace, true);
                TransferSession session(asker, RunPhase::Sort);
                sys::SetCopyPieceSize(kPiece);
                sys::SetFaultPlan(sys::FaultPlan{std::nullopt, call, error});

                const bool result = Run(kind, *trees, session);

                const bool injected = sys::FaultInjected();
                sys::SetFaultPlan(std::nullopt);
                const std::string context = std::string(name) + " call " + std::to_string(call) +
                                            " " + std::strerror(error);
                ExpectNothingLost(*trees, context);
                EXPECT_TRUE(injected) << context;
                EXPECT_FALSE(result) << context;
                EXPECT_EQ(asker.errorCount(), 1u) << context;
                if (asker.errorCount() == 1) {
                    // A source whose removal is refused is named as such.
                    const std::error_code cause = asker.errors()[0].cause;
                    EXPECT_TRUE(cause == std::error_code(error, std::generic_category()) ||
                                cause == SourceNotRemovable(error))
                        << context << ": " << cause.message();
                }
                ++tried;
            }
        }
        std::printf(
            "[ fault points ] %s: %llu changing calls, %llu faults injected "
            "(ENOSPC, EIO and EACCES at each)\n",
            name, static_cast<unsigned long long>(points), static_cast<unsigned long long>(tried));
        RecordProperty(std::string(name) + "_fault_points", static_cast<int>(points));
        return tried;
    }

    // Ends the process at call K (SIGKILL), K = 1 ... N, in a child process.
    std::uint64_t KillAtEachCall(Kind kind, const char* name) {
        const std::uint64_t points = CountFaultPoints(kind);
        std::uint64_t killedRuns = 0;
        for (std::uint64_t call = 1; call <= points; ++call) {
            auto trees = Prepare(kind);
            std::fflush(nullptr);
            const pid_t child = ::fork();
            if (child == 0) {
                testing::ScriptedAsker asker;
                asker.SetDefaultConflict(ConflictDecision::Replace, true);
                TransferSession session(asker, RunPhase::Sort);
                sys::SetCopyPieceSize(kPiece);
                sys::SetFaultPlan(sys::FaultPlan{std::nullopt, call, 0});
                Run(kind, *trees, session);
                ::_exit(3);  // not killed: the count was wrong
            }
            int status = 0;
            EXPECT_EQ(::waitpid(child, &status, 0), child);
            const std::string context =
                std::string(name) + " killed at call " + std::to_string(call);
            const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            EXPECT_TRUE(killed) << context;
            ExpectNothingLost(*trees, context);
            killedRuns += killed ? 1 : 0;
        }
        std::printf("[ kill points  ] %s: %llu changing calls, killed at %llu of them\n", name,
                    static_cast<unsigned long long>(points),
                    static_cast<unsigned long long>(killedRuns));
        return killedRuns;
    }

    bool HaveOtherFileSystem() {
        TempDir probe;
        return testing::OtherFileSystem(probe.path()).has_value();
    }
};

TEST_F(TransferFaultTest, WithNobodyToAskDeviceErrorsStopAndOthersSkipTheItem) {
    struct Case {
        int error;
        bool stops;
    };
    for (const Case& c : {Case{ENOSPC, true}, Case{EIO, true}, Case{EROFS, true},
                          Case{EDQUOT, true}, Case{EACCES, false}, Case{ENAMETOOLONG, false}}) {
        TempDir dir;
        WriteFile(dir / "in/a.jpg", "a");
        WriteFile(dir / "in/b.jpg", "b");
        UnattendedAsker asker;
        TransferSession session(asker, RunPhase::Sort);
        sys::SetFaultPlan(sys::FaultPlan{sys::Op::Rename, 1, c.error});
        EXPECT_FALSE(ShellMove(dir / "in/a.jpg", dir / "in/2011/a.jpg", session));
        sys::SetFaultPlan(std::nullopt);
        EXPECT_EQ(session.stopped(), c.stops) << std::strerror(c.error);
        EXPECT_EQ(session.lastError().value(), c.error);
        // The next item goes ahead only when the run was not stopped.
        EXPECT_EQ(ShellMove(dir / "in/b.jpg", dir / "in/2011/b.jpg", session).ok(), !c.stops);
        EXPECT_EQ(ReadFile(dir / "in/a.jpg"), "a");
    }
}

TEST_F(TransferFaultTest, InterruptedCallsAreRetriedNeverReported) {
    for (const sys::Op op : {sys::Op::Write, sys::Op::CopyRange, sys::Op::Create, sys::Op::Rename,
                             sys::Op::Fsync, sys::Op::Mkdir}) {
        auto trees = Prepare(Kind::FolderMoveAcross);
        if (!trees) {
            trees = Prepare(Kind::FolderCopy);
        }
        testing::ScriptedAsker asker;
        TransferSession session(asker, RunPhase::Sort);
        sys::SetCopyPieceSize(kPiece);
        sys::SetFaultPlan(sys::FaultPlan{op, 2, EINTR});
        EXPECT_TRUE(ShellMove(trees->source, trees->destination, session)) << sys::OpName(op);
        EXPECT_EQ(asker.errorCount(), 0u);
        EXPECT_EQ(ContentsBelow(trees->destination), trees->sourceContents) << sys::OpName(op);
        sys::SetFaultPlan(std::nullopt);
    }
}

TEST_F(TransferFaultTest, AFileMovedAcrossFileSystemsSurvivesEveryFailedCall) {
    if (!HaveOtherFileSystem()) {
        GTEST_SKIP() << "no second file system (/dev/shm) here";
    }
    EXPECT_GT(FailEachCall(Kind::FileMoveAcross, "file move across file systems"), 0u);
}

TEST_F(TransferFaultTest, AFolderMovedAcrossFileSystemsSurvivesEveryFailedCall) {
    if (!HaveOtherFileSystem()) {
        GTEST_SKIP() << "no second file system (/dev/shm) here";
    }
    EXPECT_GT(FailEachCall(Kind::FolderMoveAcross, "folder move across file systems"), 0u);
}

TEST_F(TransferFaultTest, AFolderCopySurvivesEveryFailedCall) {
    EXPECT_GT(FailEachCall(Kind::FolderCopy, "folder copy"), 0u);
}

TEST_F(TransferFaultTest, ACopyIntoAnEarlierCopySurvivesEveryFailedCallAndTheProcessEnding) {
    EXPECT_GT(FailEachCall(Kind::FolderMerge, "copy into an earlier copy"), 0u);
    EXPECT_GT(KillAtEachCall(Kind::FolderMerge, "copy into an earlier copy"), 0u);
}

TEST_F(TransferFaultTest, MovesAcrossFileSystemsSurviveTheProcessEndingAtEveryCall) {
    if (!HaveOtherFileSystem()) {
        GTEST_SKIP() << "no second file system (/dev/shm) here";
    }
    EXPECT_GT(KillAtEachCall(Kind::FileMoveAcross, "file move across file systems"), 0u);
    EXPECT_GT(KillAtEachCall(Kind::FolderMoveAcross, "folder move across file systems"), 0u);
}

}  // namespace
}  // namespace norvane
