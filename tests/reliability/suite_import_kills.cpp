// Imports killed at every step: norvane-sort --into, copying and moving, into
// an archive on the same file system and on another (a tmpfs of its own),
// ends itself with SIGKILL just before its K-th change, for every K a clean
// import makes. After each kill nothing of the card or the archive is lost,
// no file under a real name in the archive holds bytes other than a card
// file's, and a copy leaves the card as it was; the import run again to the
// end then has every file of the card in the archive exactly once, a move
// leaves none of them on the card, and no unfinished copy is left. The
// faults suite fails the K-th change with an error instead (EIO, ENOSPC in
// turn): the same must hold, and the failed import leaves no unfinished copy
// of its own behind. The random kills end the normal norvane-sort (no seam)
// with SIGKILL at a random moment of an import of a larger card, which the
// kill steps cannot reach at every byte, and check the same.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "tests/reliability/driver.h"
#include "tests/reliability/fixtures.h"
#include "tests/support/temp_tree.h"

namespace norvane::reliability {
namespace {

struct ImportConfig {
    std::string name;
    bool crossDevice = false;  // the archive is a file system of its own
    bool move = false;
};

std::vector<ImportConfig> ImportConfigs() {
    return {
        {"copy-same", false, false},
        {"move-same", false, true},
        {"copy-cross", true, false},
        {"move-cross", true, true},
    };
}

struct ImportPaths {
    RunPaths run;  // its dir holds the state and the log
    std::string card;
    std::string archive;
};

void SetWritten(const std::string& path, int year) {
    const std::int64_t seconds = testing::LocalSeconds(year, 6, 1);
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A card of four photos of four years (two larger than a copy piece, so a
// kill can fall inside one copy), a document below another folder, and
// junk; an archive that holds one photo of the card already and one of its own.
std::optional<ImportPaths> MakeImport(Workspace& workspace, const ImportConfig& config,
                                      std::string* error, int moreFiles = 0) {
    ImportPaths paths;
    paths.run = PathsIn(workspace.NewFolder("import-" + config.name), "");
    paths.card = paths.run.dir + "/card";
    paths.archive = paths.run.dir + "/Archive";
    testing::MakeFolders(paths.archive);
    if (config.crossDevice && !workspace.MountTmpfs(paths.archive, "16m", error)) {
        return std::nullopt;
    }
    const std::vector<std::pair<std::string, std::string>> files{
        {"DCIM/100CANON/IMG_0001.JPG", std::string(200000, 'a')},
        {"DCIM/100CANON/IMG_0002.JPG", std::string(70000, 'b')},
        {"DCIM/100CANON/IMG_0003.JPG", "three"},
        {"DCIM/101CANON/IMG_0004.JPG", "four"},
        {"Documents/notes.txt", "notes"},
    };
    int year = 2018;
    for (const auto& [name, bytes] : files) {
        testing::WriteFile(paths.card + "/" + name, bytes);
        SetWritten(paths.card + "/" + name, year++);
    }
    // Photos of bytes of their own, of ten years, some larger than a copy
    // piece, so that a random kill finds copies at every stage.
    SeededRandom random(static_cast<std::uint64_t>(moreFiles));
    for (int i = 0; i < moreFiles; ++i) {
        const std::string path =
            paths.card + "/DCIM/102CANON/IMG_" + std::to_string(1000 + i) + ".JPG";
        testing::WriteFile(path, std::to_string(i) + ":" +
                                     random.Bytes(static_cast<std::size_t>(random.Below(90000))));
        SetWritten(path, 2010 + i % 10);
    }
    testing::WriteFile(paths.card + "/Thumbs.db", "junk");
    testing::WriteFile(paths.card + "/DCIM/.thumbnails/t.jpg", "junk");
    testing::WriteFile(paths.archive + "/2020/Beach.jpg", "three");
    SetWritten(paths.archive + "/2020/Beach.jpg", 2020);
    testing::WriteFile(paths.archive + "/2017/own.jpg", "own");
    return paths;
}

void Release(Workspace& workspace, const ImportConfig& config, const ImportPaths& paths) {
    if (config.crossDevice) {
        workspace.Unmount(paths.archive);
    }
}

std::vector<std::string> ImportCommand(const std::string& program, const ImportConfig& config,
                                       const ImportPaths& paths) {
    return {program,        "--into=" + paths.archive, config.move ? "--move" : "--copy",
            "--depth=year", "--on-conflict=skip",      "--log=" + paths.run.dir + "/log.txt",
            paths.card};
}

bool IsJunk(const std::string& path) {
    return path == "Thumbs.db" || path.rfind("DCIM/.thumbnails", 0) == 0;
}

// The content keys of the real (not temporary) files below a folder.
std::multiset<std::string> FileContents(const Manifest& manifest) {
    std::multiset<std::string> contents;
    for (const auto& [path, entry] : manifest) {
        if (entry.type == EntryType::File && !IsTemporaryPath(path)) {
            contents.insert(ContentKey(entry));
        }
    }
    return contents;
}

struct Snapshot {
    Manifest card;
    Manifest archive;
};

Snapshot Take(const ImportPaths& paths) {
    return {TakeManifest(paths.card), TakeManifest(paths.archive)};
}

// What must hold after any kill.
std::vector<Violation> CheckKilled(const ImportConfig& config, const Snapshot& before,
                                   const Snapshot& after) {
    std::vector<Violation> violations;
    const std::multiset<std::string> archived = FileContents(after.archive);
    std::set<std::string> cardContents;
    for (const auto& [path, entry] : before.card) {
        if (entry.type != EntryType::File) {
            continue;
        }
        cardContents.insert(ContentKey(entry));
        const auto now = after.card.find(path);
        const bool stayed = now != after.card.end() && ContentKey(now->second) == ContentKey(entry);
        if (!stayed && (config.move ? archived.count(ContentKey(entry)) == 0 : true)) {
            violations.push_back({"loss", "card/" + Printable(path) +
                                              " is neither on the card"
                                              " nor in the archive"});
        }
    }
    for (const auto& [path, entry] : before.archive) {
        const auto now = after.archive.find(path);
        if (entry.type == EntryType::File &&
            (now == after.archive.end() || ContentKey(now->second) != ContentKey(entry))) {
            violations.push_back({"overwrite", "Archive/" + Printable(path) + " changed or went"});
        }
    }
    for (const auto& [path, entry] : after.archive) {
        if (entry.type == EntryType::File && !IsTemporaryPath(path) &&
            before.archive.count(path) == 0 && cardContents.count(ContentKey(entry)) == 0) {
            violations.push_back({"torn", "Archive/" + Printable(path) +
                                              " holds bytes of no card file: " + Describe(entry)});
        }
    }
    return violations;
}

// What must hold once an import ran to its end.
std::vector<Violation> CheckComplete(const ImportConfig& config, const Snapshot& before,
                                     const Snapshot& after) {
    std::vector<Violation> violations = CheckKilled(config, before, after);
    const std::multiset<std::string> archived = FileContents(after.archive);
    for (const auto& [path, entry] : before.card) {
        if (entry.type != EntryType::File || IsJunk(path)) {
            continue;
        }
        if (archived.count(ContentKey(entry)) != 1) {
            violations.push_back({"error", "card/" + Printable(path) + " is " +
                                               std::to_string(archived.count(ContentKey(entry))) +
                                               " times in the archive, not once"});
        }
        const bool onCard = after.card.count(path) != 0;
        if (onCard == config.move) {
            violations.push_back({"error", "card/" + Printable(path) +
                                               (onCard ? " is still on the card after the move"
                                                       : " left the card in a copy")});
        }
    }
    for (const Manifest* manifest : {&after.card, &after.archive}) {
        for (const auto& [path, entry] : *manifest) {
            if (IsTemporaryPath(path)) {
                violations.push_back({"leftover", Printable(path) + " is an unfinished copy"});
            }
        }
    }
    return violations;
}

std::string ContextOf(const ImportConfig& config, const DriverOptions& options, std::uint64_t k) {
    return "config " + config.name + ", seed " + std::to_string(options.seed) +
           ", K=" + std::to_string(k);
}

// The changes a clean import makes, checked like a resumed one.
std::uint64_t CleanChanges(const DriverOptions& options, Workspace& workspace,
                           const ImportConfig& config, Reporter& reporter) {
    std::string error;
    const std::optional<ImportPaths> paths = MakeImport(workspace, config, &error);
    if (!paths) {
        std::printf("  %s: %s\n", config.name.c_str(), error.c_str());
        return 0;
    }
    WaitPastThisSecond();
    const Snapshot before = Take(*paths);
    const std::string counts = paths->run.dir + "/counts";
    const ProcessResult result =
        RunProcess(Request(ImportCommand(options.sortWithFaultsProgram, config, *paths),
                           SortEnvironment(paths->run, "", counts)));
    std::uint64_t changes = 0;
    for (const auto& [name, count] : ReadCounts(counts)) {
        changes = name == "any" ? count : changes;
    }
    std::vector<Violation> violations = CheckComplete(config, before, Take(*paths));
    if (result.exitCode != 0) {
        violations.push_back({"error", "a clean import exits " + std::to_string(result.exitCode)});
    }
    Release(workspace, config, *paths);
    reporter.Report(std::move(violations), result, "clean import, config " + config.name,
                    ReproduceCommand("import-kill-steps", options, config.name, 0), paths->run);
    return changes;
}

// A kill at the K-th change, or with `fault` set, that errno there.
void KillAndResume(const DriverOptions& options, Workspace& workspace, const ImportConfig& config,
                   std::uint64_t k, Reporter& reporter, const std::string& fault = {}) {
    const std::string context =
        ContextOf(config, options, k) + (fault.empty() ? std::string() : ", " + fault);
    std::string error;
    const std::optional<ImportPaths> paths = MakeImport(workspace, config, &error);
    if (!paths) {
        std::printf("  %s: %s\n", context.c_str(), error.c_str());
        return;
    }
    const Snapshot before = Take(*paths);
    const ProcessResult killed =
        RunProcess(Request(ImportCommand(options.sortWithFaultsProgram, config, *paths),
                           SortEnvironment(paths->run, "any:" + std::to_string(k) + ":" +
                                                           (fault.empty() ? "kill" : fault))));
    const Snapshot after = Take(*paths);
    std::vector<Violation> violations = CheckKilled(config, before, after);
    if (!fault.empty()) {
        if (killed.killed || killed.signal != 0) {
            violations.push_back({"error", "the import ended by a signal after a failed call"});
        }
        for (const Manifest* manifest : {&after.card, &after.archive}) {
            for (const auto& [path, entry] : *manifest) {
                if (IsTemporaryPath(path)) {
                    violations.push_back({"leftover", Printable(path) +
                                                          " is an unfinished copy the failed"
                                                          " import left"});
                }
            }
        }
    } else if (!killed.killed) {
        violations.push_back({"error", "the import was not killed at its change " +
                                           std::to_string(k) + " (exit " +
                                           std::to_string(killed.exitCode) + ")"});
    }
    if (violations.empty()) {
        // Run again to the end, as a person would after a crash.
        const ProcessResult resumed = RunProcess(Request(
            ImportCommand(options.sortProgram, config, *paths), SortEnvironment(paths->run, "")));
        violations = CheckComplete(config, before, Take(*paths));
        Release(workspace, config, *paths);
        reporter.Report(std::move(violations), resumed, context + ", run again to the end",
                        ReproduceCommand(fault.empty() ? "import-kill-steps" : "import-faults",
                                         options, config.name, k),
                        paths->run, fault.empty() ? PointKind::Kill : PointKind::Fault);
        return;
    }
    Release(workspace, config, *paths);
    reporter.Report(std::move(violations), killed, context,
                    ReproduceCommand(fault.empty() ? "import-kill-steps" : "import-faults", options,
                                     config.name, k),
                    paths->run, fault.empty() ? PointKind::Kill : PointKind::Fault);
}

// ---- The undo of an import, killed at every step ----
//
// The import runs to its end; its undo (norvane-sort --undo ARCHIVE) is
// killed just before its K-th change. After the kill nothing of the card or
// the archive is lost and no file under a real name holds bytes of no card
// file; the undo run again to the end puts the card back as it was (each
// file with its bytes, modification time and permissions) and leaves the
// archive as it was before the import. An import killed at a change and
// then taken back, instead of run again, leaves them as they were too.

std::vector<std::string> UndoCommand(const std::string& program, const ImportPaths& paths) {
    return {program, "--undo", "--log=" + paths.run.dir + "/log.txt", paths.archive};
}

// The files below a folder by path, temporary ones left out.
std::map<std::string, ManifestEntry> RealFiles(const Manifest& manifest) {
    std::map<std::string, ManifestEntry> files;
    for (const auto& [path, entry] : manifest) {
        if (entry.type == EntryType::File && !IsTemporaryPath(path)) {
            files.emplace(path, entry);
        }
    }
    return files;
}

// What must hold after a kill of the undo: every file of the card, and of
// the archive before the import, is still somewhere, whole.
std::vector<Violation> CheckUndoKilled(const ImportConfig& config, const Snapshot& before,
                                       const Snapshot& after) {
    ImportConfig asMove = config;
    asMove.move = true;  // a file may be on its way back: on the card or in the archive
    std::vector<Violation> violations = CheckKilled(asMove, before, after);
    std::multiset<std::string> cardContents = FileContents(before.card);
    for (const auto& [path, entry] : RealFiles(after.card)) {
        if (cardContents.count(ContentKey(entry)) == 0) {
            violations.push_back({"torn", "card/" + Printable(path) +
                                              " holds bytes of no card file: " + Describe(entry)});
        }
    }
    return violations;
}

// What must hold once the undo ran to its end: the card and the archive as
// they were before the import.
std::vector<Violation> CheckUndone(const Snapshot& before, const Snapshot& after) {
    std::vector<Violation> violations;
    const auto compare = [&](const char* where, const Manifest& was, const Manifest& is) {
        const auto wasFiles = RealFiles(was);
        const auto isFiles = RealFiles(is);
        for (const auto& [path, entry] : wasFiles) {
            const auto now = isFiles.find(path);
            if (now == isFiles.end()) {
                violations.push_back(
                    {"error", std::string(where) + Printable(path) + " is not back"});
            } else if (ContentKey(now->second) != ContentKey(entry) ||
                       now->second.modifiedNs != entry.modifiedNs ||
                       now->second.mode != entry.mode) {
                violations.push_back(
                    {"error", std::string(where) + Printable(path) +
                                  " came back otherwise: " + Describe(now->second)});
            }
        }
        for (const auto& [path, entry] : isFiles) {
            if (wasFiles.count(path) == 0) {
                violations.push_back(
                    {"leftover", std::string(where) + Printable(path) + " is left after the undo"});
            }
        }
        for (const auto& [path, entry] : is) {
            if (IsTemporaryPath(path)) {
                violations.push_back({"leftover", Printable(path) + " is an unfinished copy"});
            }
        }
    };
    compare("card/", before.card, after.card);
    compare("Archive/", before.archive, after.archive);
    return violations;
}

// A card imported to the end, ready for its undo; `before` the card and
// the archive before the import.
std::optional<ImportPaths> Imported(const DriverOptions& options, Workspace& workspace,
                                    const ImportConfig& config, Snapshot& before,
                                    std::string* error) {
    std::optional<ImportPaths> paths = MakeImport(workspace, config, error);
    if (!paths) {
        return std::nullopt;
    }
    before = Take(*paths);
    const ProcessResult imported = RunProcess(Request(
        ImportCommand(options.sortProgram, config, *paths), SortEnvironment(paths->run, "")));
    if (imported.exitCode != 0) {
        *error = "the import exits " + std::to_string(imported.exitCode);
        Release(workspace, config, *paths);
        return std::nullopt;
    }
    return paths;
}

std::uint64_t CleanUndoChanges(const DriverOptions& options, Workspace& workspace,
                               const ImportConfig& config, Reporter& reporter) {
    Snapshot before;
    std::string error;
    const std::optional<ImportPaths> paths = Imported(options, workspace, config, before, &error);
    if (!paths) {
        std::printf("  %s: %s\n", config.name.c_str(), error.c_str());
        return 0;
    }
    const std::string counts = paths->run.dir + "/counts";
    const ProcessResult result =
        RunProcess(Request(UndoCommand(options.sortWithFaultsProgram, *paths),
                           SortEnvironment(paths->run, "", counts)));
    std::uint64_t changes = 0;
    for (const auto& [name, count] : ReadCounts(counts)) {
        changes = name == "any" ? count : changes;
    }
    std::vector<Violation> violations = CheckUndone(before, Take(*paths));
    if (result.exitCode != 0) {
        violations.push_back({"error", "a clean undo exits " + std::to_string(result.exitCode)});
    }
    Release(workspace, config, *paths);
    reporter.Report(std::move(violations), result, "clean undo of an import, config " + config.name,
                    ReproduceCommand("import-undo-kill-steps", options, config.name, 0),
                    paths->run);
    return changes;
}

void KillUndoAndResume(const DriverOptions& options, Workspace& workspace,
                       const ImportConfig& config, std::uint64_t k, Reporter& reporter) {
    const std::string context = ContextOf(config, options, k) + ", undo";
    Snapshot before;
    std::string error;
    const std::optional<ImportPaths> paths = Imported(options, workspace, config, before, &error);
    if (!paths) {
        std::printf("  %s: %s\n", context.c_str(), error.c_str());
        return;
    }
    const ProcessResult killed =
        RunProcess(Request(UndoCommand(options.sortWithFaultsProgram, *paths),
                           SortEnvironment(paths->run, "any:" + std::to_string(k) + ":kill")));
    std::vector<Violation> violations = CheckUndoKilled(config, before, Take(*paths));
    if (!killed.killed) {
        violations.push_back({"error", "the undo was not killed at its change " +
                                           std::to_string(k) + " (exit " +
                                           std::to_string(killed.exitCode) + ")"});
    }
    const std::string reproduce =
        ReproduceCommand("import-undo-kill-steps", options, config.name, k);
    if (!violations.empty()) {
        Release(workspace, config, *paths);
        reporter.Report(std::move(violations), killed, context, reproduce, paths->run,
                        PointKind::Kill);
        return;
    }
    const ProcessResult resumed = RunProcess(
        Request(UndoCommand(options.sortProgram, *paths), SortEnvironment(paths->run, "")));
    violations = CheckUndone(before, Take(*paths));
    // Killed after its journal's end (while that journal was compressed),
    // the undo had finished: run again, it finds nothing left to take back.
    const bool finishedBefore =
        resumed.exitCode == 2 && resumed.output.find("is left to take back") != std::string::npos;
    if (resumed.exitCode != 0 && !finishedBefore) {
        violations.push_back({"error", "the undo run again exits " +
                                           std::to_string(resumed.exitCode) + ": " +
                                           resumed.output});
    }
    Release(workspace, config, *paths);
    reporter.Report(std::move(violations), resumed, context + ", run again to the end", reproduce,
                    paths->run, PointKind::Kill);
}

// An import killed at its K-th change, then taken back instead of run
// again: the card and the archive are as they were before the import.
void KillImportAndUndo(const DriverOptions& options, Workspace& workspace,
                       const ImportConfig& config, std::uint64_t k, Reporter& reporter) {
    const std::string context = ContextOf(config, options, k) + ", import killed, then undone";
    std::string error;
    const std::optional<ImportPaths> paths = MakeImport(workspace, config, &error);
    if (!paths) {
        std::printf("  %s: %s\n", context.c_str(), error.c_str());
        return;
    }
    const Snapshot before = Take(*paths);
    const ProcessResult killed =
        RunProcess(Request(ImportCommand(options.sortWithFaultsProgram, config, *paths),
                           SortEnvironment(paths->run, "any:" + std::to_string(k) + ":kill")));
    std::vector<Violation> violations;
    if (!killed.killed) {
        violations.push_back({"error", "the import was not killed at its change " +
                                           std::to_string(k) + " (exit " +
                                           std::to_string(killed.exitCode) + ")"});
    }
    const ProcessResult undone = RunProcess(
        Request(UndoCommand(options.sortProgram, *paths), SortEnvironment(paths->run, "")));
    if (violations.empty()) {
        violations = CheckUndone(before, Take(*paths));
    }
    // Killed before its journal began, the import left nothing to take back.
    const bool nothingJournaled =
        undone.exitCode == 2 && undone.output.find("is left to take back") != std::string::npos;
    if (undone.exitCode != 0 && !nothingJournaled) {
        violations.push_back({"error", "the undo of the killed import exits " +
                                           std::to_string(undone.exitCode) + ": " + undone.output});
    }
    Release(workspace, config, *paths);
    reporter.Report(std::move(violations), undone, context,
                    ReproduceCommand("import-undo-kill-steps", options, config.name, k), paths->run,
                    PointKind::Kill);
}

}  // namespace

namespace {

SuiteTally RunImportSteps(const DriverOptions& options, Workspace& workspace, bool faults) {
    SuiteTally tally;
    tally.name = faults ? "import-faults" : "import-kill-steps";
    Reporter reporter(options, tally);
    for (const ImportConfig& config : ImportConfigs()) {
        if (!options.onlyConfig.empty() && options.onlyConfig != config.name) {
            continue;
        }
        if (config.crossDevice && !workspace.mountsUnavailableReason().empty()) {
            tally.skipped.push_back(config.name + ": " + workspace.mountsUnavailableReason());
            continue;
        }
        const std::uint64_t changes = CleanChanges(options, workspace, config, reporter);
        if (changes == 0) {
            tally.skipped.push_back(config.name + ": the clean import reported no changes");
            continue;
        }
        const std::vector<std::uint64_t> steps = KillSteps(options, changes);
        ForEachParallel(steps.size(), options.jobs, [&](std::size_t i) {
            KillAndResume(options, workspace, config, steps[i], reporter,
                          !faults      ? std::string()
                          : i % 2 == 0 ? "EIO"
                                       : "ENOSPC");
        });
    }
    return tally;
}

}  // namespace

SuiteTally RunImportUndoKillSteps(const DriverOptions& options, Workspace& workspace) {
    SuiteTally tally;
    tally.name = "import-undo-kill-steps";
    Reporter reporter(options, tally);
    for (const ImportConfig& config : ImportConfigs()) {
        if (!options.onlyConfig.empty() && options.onlyConfig != config.name) {
            continue;
        }
        if (config.crossDevice && !workspace.mountsUnavailableReason().empty()) {
            tally.skipped.push_back(config.name + ": " + workspace.mountsUnavailableReason());
            continue;
        }
        const std::uint64_t changes = CleanUndoChanges(options, workspace, config, reporter);
        if (changes == 0) {
            tally.skipped.push_back(config.name + ": the clean undo reported no changes");
            continue;
        }
        const std::vector<std::uint64_t> steps = KillSteps(options, changes);
        ForEachParallel(steps.size(), options.jobs, [&](std::size_t i) {
            KillUndoAndResume(options, workspace, config, steps[i], reporter);
        });
        // The import itself killed, then taken back: every third of its
        // changes (the import suite kills it at all of them).
        const std::uint64_t importChanges = CleanChanges(options, workspace, config, reporter);
        DriverOptions sampled = options;
        sampled.every = std::max<std::uint64_t>(3, options.every);
        const std::vector<std::uint64_t> importSteps = KillSteps(sampled, importChanges);
        ForEachParallel(importSteps.size(), options.jobs, [&](std::size_t i) {
            KillImportAndUndo(options, workspace, config, importSteps[i], reporter);
        });
    }
    return tally;
}

SuiteTally RunImportKillSteps(const DriverOptions& options, Workspace& workspace) {
    return RunImportSteps(options, workspace, false);
}

SuiteTally RunImportFaults(const DriverOptions& options, Workspace& workspace) {
    return RunImportSteps(options, workspace, true);
}

namespace {

// How many photos the card of the random kills has beside the usual ones.
constexpr int kRandomKillFiles = 240;

// A kill of the normal program `delay` after it started; what it left is
// checked, then the import is run again to the end and checked again.
void KillAtRandomAndResume(const DriverOptions& options, Workspace& workspace,
                           const ImportConfig& config, std::uint64_t point,
                           std::chrono::microseconds delay, Reporter& reporter) {
    const std::string context = "config " + config.name + ", seed " + std::to_string(options.seed) +
                                ", kill " + std::to_string(point) + " after " +
                                std::to_string(delay.count()) + " us";
    const std::string reproduce =
        ReproduceCommand("import-random-kills", options, config.name, point);
    std::string error;
    const std::optional<ImportPaths> paths =
        MakeImport(workspace, config, &error, kRandomKillFiles);
    if (!paths) {
        std::printf("  %s: %s\n", context.c_str(), error.c_str());
        return;
    }
    const Snapshot before = Take(*paths);
    const ProcessResult killed =
        RunProcess(Request(ImportCommand(options.sortProgram, config, *paths),
                           SortEnvironment(paths->run, ""), delay));
    std::vector<Violation> violations = CheckKilled(config, before, Take(*paths));
    if (!violations.empty()) {
        Release(workspace, config, *paths);
        reporter.Report(std::move(violations), killed, context, reproduce, paths->run,
                        PointKind::Kill);
        return;
    }
    const ProcessResult resumed = RunProcess(Request(
        ImportCommand(options.sortProgram, config, *paths), SortEnvironment(paths->run, "")));
    violations = CheckComplete(config, before, Take(*paths));
    Release(workspace, config, *paths);
    reporter.Report(std::move(violations), resumed, context + ", run again to the end", reproduce,
                    paths->run, PointKind::Kill);
}

// How long a whole import of the random kills' card takes in `config`,
// checked as a complete one; none when it cannot be set up.
std::optional<std::chrono::microseconds> TimeWholeImport(const DriverOptions& options,
                                                         Workspace& workspace,
                                                         const ImportConfig& config,
                                                         Reporter& reporter) {
    std::string error;
    const std::optional<ImportPaths> paths =
        MakeImport(workspace, config, &error, kRandomKillFiles);
    if (!paths) {
        std::printf("  %s: %s\n", config.name.c_str(), error.c_str());
        return std::nullopt;
    }
    WaitPastThisSecond();
    const Snapshot before = Take(*paths);
    const ProcessResult result = RunProcess(Request(
        ImportCommand(options.sortProgram, config, *paths), SortEnvironment(paths->run, "")));
    std::vector<Violation> violations = CheckComplete(config, before, Take(*paths));
    if (result.exitCode != 0) {
        violations.push_back({"error", "a whole import exits " + std::to_string(result.exitCode)});
    }
    Release(workspace, config, *paths);
    std::printf("  %s: a whole import of %d more files takes %.3f s\n", config.name.c_str(),
                kRandomKillFiles, static_cast<double>(result.elapsed.count()) / 1e6);
    reporter.Report(std::move(violations), result, "whole import, config " + config.name,
                    ReproduceCommand("import-random-kills", options, config.name, std::nullopt),
                    paths->run);
    return result.elapsed;
}

}  // namespace

SuiteTally RunImportRandomKills(const DriverOptions& options, Workspace& workspace) {
    SuiteTally tally;
    tally.name = "import-random-kills";
    Reporter reporter(options, tally);
    SeededRandom random(options.seed);
    const std::vector<ImportConfig> configs = ImportConfigs();
    // A quarter of the sort's random kills for each of the four imports.
    const int killsPerConfig = std::max(1, options.randomKills / static_cast<int>(configs.size()));
    std::uint64_t point = 0;
    for (const ImportConfig& config : configs) {
        if (!options.onlyConfig.empty() && options.onlyConfig != config.name) {
            point += static_cast<std::uint64_t>(killsPerConfig);
            continue;
        }
        if (config.crossDevice && !workspace.mountsUnavailableReason().empty()) {
            tally.skipped.push_back(config.name + ": " + workspace.mountsUnavailableReason());
            continue;
        }
        const std::optional<std::chrono::microseconds> whole =
            TimeWholeImport(options, workspace, config, reporter);
        if (!whole) {
            continue;
        }
        // Drawn in order from the seed, so a point is found again by its number.
        std::vector<std::pair<std::uint64_t, std::chrono::microseconds>> kills;
        for (int i = 0; i < killsPerConfig; ++i, ++point) {
            const auto delay = std::chrono::microseconds(
                random.Below(static_cast<std::uint64_t>(whole->count()) + 1));
            if (!options.onlyK || *options.onlyK == point) {
                kills.emplace_back(point, delay);
            }
        }
        ForEachParallel(kills.size(), options.jobs, [&](std::size_t i) {
            KillAtRandomAndResume(options, workspace, config, kills[i].first, kills[i].second,
                                  reporter);
        });
    }
    return tally;
}

}  // namespace norvane::reliability
