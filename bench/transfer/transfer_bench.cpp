// Times the transfer layer beside coreutils doing the same work in the same
// run, on fresh folders each time, runs of each tool interleaved, and prints
// the medians and ratios:
//   move   many small files within one file system, one ShellMove per file,
//          against find ... -exec mv -t;
//   copy   a tree of many small files, against cp -a (which does not flush;
//          the copy here is flushed before it is published, so cp -a followed
//          by sync -f is shown too);
//   big    a few large files, against the same;
//   merge  the tree copied into an earlier copy of it (every file replaced),
//          against a fresh copy;
//   image  the tree and the large files on a btrfs (or else XFS) image made
//          and mounted here, where copies can share their data (reflinks),
//          against cp -a --reflink=never; skipped with a message where no
//          such file system can be made or mounted (needs root and
//          btrfs-progs or xfsprogs).
//
//   norvane_transfer_bench [--move-files=N] [--copy-files=N] [--copy-mib=M]
//                          [--big-files=N] [--big-mib=M] [--runs=R]
//                          [--dir=PARENT] [--only=move,copy,big,merge,image]
//
// Defaults: 100000 files to move; a tree of 20000 files of 1024 MiB in all;
// 4 large files of 1024 MiB each; 3 runs (the median counts), in $TMPDIR or
// /tmp.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "bench/support/bench_support.h"
#include "engine/asker/asker.h"
#include "engine/transfer/transfer.h"

namespace {

namespace fs = std::filesystem;

struct Settings {
    std::uint64_t moveFiles = 100000;
    std::uint64_t copyFiles = 20000;
    std::uint64_t copyMiB = 1024;
    std::uint64_t bigFiles = 4;
    std::uint64_t bigMiB = 1024;
    int runs = 3;
    std::string parent;
    std::vector<std::string> only;

    bool Wants(const std::string& part) const {
        return only.empty() || std::find(only.begin(), only.end(), part) != only.end();
    }
};

std::uint64_t Number(const std::string& text) {
    std::size_t used = 0;
    const auto value = std::stoull(text, &used);
    if (used != text.size()) {
        throw std::invalid_argument("not a number: " + text);
    }
    return value;
}

Settings ReadArguments(int argc, char** argv) {
    Settings settings;
    settings.parent = bench::TemporaryParent();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto after = [&](const char* prefix) -> std::optional<std::string> {
            const std::string text(prefix);
            if (arg.rfind(text, 0) != 0) {
                return std::nullopt;
            }
            return arg.substr(text.size());
        };
        if (auto v = after("--move-files=")) {
            settings.moveFiles = Number(*v);
        } else if (auto c = after("--copy-files=")) {
            settings.copyFiles = std::max<std::uint64_t>(1, Number(*c));
        } else if (auto m = after("--copy-mib=")) {
            settings.copyMiB = Number(*m);
        } else if (auto bf = after("--big-files=")) {
            settings.bigFiles = std::max<std::uint64_t>(1, Number(*bf));
        } else if (auto bm = after("--big-mib=")) {
            settings.bigMiB = Number(*bm);
        } else if (auto r = after("--runs=")) {
            settings.runs = std::max(1, static_cast<int>(Number(*r)));
        } else if (auto d = after("--dir=")) {
            settings.parent = *d;
        } else if (auto o = after("--only=")) {
            settings.only = bench::Split(*o, ',');
        } else {
            throw std::invalid_argument("unknown option: " + arg);
        }
    }
    return settings;
}

void WriteBytes(const std::string& path, std::uint64_t size, std::vector<char>& buffer) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), path);
    }
    while (size > 0) {
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
        const ssize_t written = ::write(fd, buffer.data(), piece);
        if (written <= 0) {
            ::close(fd);
            throw std::system_error(errno, std::generic_category(), path);
        }
        size -= static_cast<std::uint64_t>(written);
    }
    ::close(fd);
}

std::string Quoted(const std::string& path) {
    std::string quoted = "'";
    for (const char c : path) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

void Shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Flushes what earlier steps left dirty, so one run does not pay for another.
void Settle() {
    ::sync();
}

void MakeFlatFolder(const std::string& folder, std::uint64_t files) {
    fs::create_directories(folder);
    std::vector<char> buffer(100, 'm');
    for (std::uint64_t i = 0; i < files; ++i) {
        WriteBytes(folder + "/IMG_" + std::to_string(i) + ".jpg", buffer.size(), buffer);
    }
}

void BenchMove(const Settings& settings, const std::string& work) {
    std::printf("move %llu small files within one file system (%s), median of %d\n",
                static_cast<unsigned long long>(settings.moveFiles), work.c_str(), settings.runs);
    std::vector<double> ours;
    std::vector<double> coreutils;
    for (int run = 0; run < settings.runs; ++run) {
        for (const bool norvane : {run % 2 == 0, run % 2 != 0}) {
            const std::string from = work + "/move-from";
            const std::string to = work + "/move-to";
            fs::remove_all(from);
            fs::remove_all(to);
            MakeFlatFolder(from, settings.moveFiles);
            fs::create_directories(to);
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(from)) {
                names.push_back(entry.path().filename().string());
            }
            Settle();
            if (norvane) {
                norvane::UnattendedAsker asker;
                norvane::TransferSession session(asker, norvane::RunPhase::Sort);
                std::uint64_t failed = 0;
                ours.push_back(Seconds([&] {
                    for (const std::string& name : names) {
                        if (!norvane::ShellMove(from + "/" + name, to + "/" + name, session)) {
                            ++failed;
                        }
                    }
                }));
                if (failed != 0) {
                    throw std::runtime_error(std::to_string(failed) + " moves failed");
                }
            } else {
                coreutils.push_back(Seconds([&] {
                    Shell("find " + Quoted(from) + " -maxdepth 1 -type f -exec mv -t " +
                          Quoted(to) + " {} +");
                }));
            }
            if (static_cast<std::uint64_t>(std::distance(
                    fs::directory_iterator(to), fs::directory_iterator())) != settings.moveFiles) {
                throw std::runtime_error("the move left files behind");
            }
        }
    }
    fs::remove_all(work + "/move-from");
    fs::remove_all(work + "/move-to");
    const double a = bench::Median(ours);
    const double b = bench::Median(coreutils);
    std::printf("  ShellMove, one call per file : %8.3f s\n", a);
    std::printf("  find -exec mv -t             : %8.3f s\n", b);
    std::printf("  ratio                        : %8.2f\n\n", a / b);
    std::fflush(stdout);
}

std::vector<char> PatternBuffer() {
    std::vector<char> buffer(1 << 20);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<char>((i * 131) % 251);
    }
    return buffer;
}

// A tree of `files` files in folders of 100, sizes spread around the mean so
// that the whole is `totalBytes`.
void MakeTree(const std::string& root, std::uint64_t files, std::uint64_t totalBytes) {
    std::vector<char> buffer = PatternBuffer();
    const std::uint64_t mean = totalBytes / files;
    std::uint64_t written = 0;
    for (std::uint64_t i = 0; i < files; ++i) {
        const std::string folder =
            root + "/" + std::to_string(i / 1000) + "/" + std::to_string(i / 100 % 10);
        if (i % 100 == 0) {
            fs::create_directories(folder);
        }
        // Half to one and a half times the mean; the last file takes the rest.
        std::uint64_t size = mean / 2 + (i * 7919 % 101) * mean / 100;
        if (i + 1 == files) {
            size = totalBytes > written ? totalBytes - written : 0;
        }
        size = std::min(size, totalBytes - std::min(totalBytes, written));
        WriteBytes(folder + "/file" + std::to_string(i) + ".bin", size, buffer);
        written += size;
    }
}

void MakeBigFiles(const std::string& root, std::uint64_t files, std::uint64_t bytesEach) {
    std::vector<char> buffer = PatternBuffer();
    fs::create_directories(root);
    for (std::uint64_t i = 0; i < files; ++i) {
        WriteBytes(root + "/video" + std::to_string(i) + ".mp4", bytesEach, buffer);
    }
}

// A way to copy `source` to `copy` (which does not exist yet, unless the
// tool's preparation made it).
struct CopyTool {
    std::string label;
    std::function<void(const std::string& source, const std::string& copy)> copy;
    // Untimed work before each run, such as an earlier copy to merge into.
    std::function<void(const std::string& source, const std::string& copy)> prepare;
    std::vector<double> seconds;
};

void CopyWithShellCopy(const std::string& source, const std::string& copy,
                       norvane::ConflictDecision onConflict) {
    norvane::UnattendedAsker asker(onConflict);
    norvane::TransferSession session(asker, norvane::RunPhase::Backup);
    if (!norvane::ShellCopy(source, copy, session)) {
        throw std::runtime_error("ShellCopy failed");
    }
}

CopyTool ShellCopyTool() {
    return {"ShellCopy (flushed)",
            [](const std::string& source, const std::string& copy) {
                CopyWithShellCopy(source, copy, norvane::ConflictDecision::Skip);
            },
            {},
            {}};
}

CopyTool CoreutilsTool(const std::string& label, const std::string& options, bool thenSync) {
    return {label,
            [options, thenSync](const std::string& source, const std::string& copy) {
                std::string command =
                    "cp -a " + options + " " + Quoted(source) + " " + Quoted(copy);
                if (thenSync) {
                    command += " && sync -f " + Quoted(copy);
                }
                Shell(command);
            },
            {},
            {}};
}

// Times each tool copying `source` to a fresh `copy`, the tools' runs
// interleaved (each starts a round in turn), and prints the medians with
// the first tool's ratio to each other.
void CompareCopies(const std::string& title, const std::string& source, const std::string& copy,
                   int runs, std::vector<CopyTool> tools) {
    std::printf("%s, median of %d\n", title.c_str(), runs);
    std::fflush(stdout);
    for (int run = 0; run < runs; ++run) {
        for (std::size_t turn = 0; turn < tools.size(); ++turn) {
            CopyTool& tool = tools[(turn + static_cast<std::size_t>(run)) % tools.size()];
            fs::remove_all(copy);
            if (tool.prepare) {
                tool.prepare(source, copy);
            }
            Settle();
            tool.seconds.push_back(Seconds([&] { tool.copy(source, copy); }));
        }
    }
    fs::remove_all(copy);
    Settle();
    const double ours = bench::Median(tools.front().seconds);
    std::printf("  %-32s: %8.3f s\n", tools.front().label.c_str(), ours);
    for (std::size_t i = 1; i < tools.size(); ++i) {
        const double theirs = bench::Median(tools[i].seconds);
        std::printf("  %-32s: %8.3f s   %s / this = %5.2f\n", tools[i].label.c_str(), theirs,
                    tools.front().label.c_str(), ours / theirs);
    }
    std::printf("\n");
    std::fflush(stdout);
}

std::vector<CopyTool> BackupTools() {
    return {ShellCopyTool(), CoreutilsTool("cp -a", "", false),
            CoreutilsTool("cp -a && sync -f", "", true)};
}

std::string TreeTitle(const Settings& settings, const std::string& where) {
    return "copy a tree of " + std::to_string(settings.copyFiles) + " files, " +
           std::to_string(settings.copyMiB) + " MiB (" + where + ")";
}

std::string BigTitle(const Settings& settings, const std::string& where) {
    return "copy " + std::to_string(settings.bigFiles) + " files of " +
           std::to_string(settings.bigMiB) + " MiB (" + where + ")";
}

void BenchCopy(const Settings& settings, const std::string& work) {
    const std::string tree = work + "/tree";
    MakeTree(tree, settings.copyFiles, settings.copyMiB << 20);
    CompareCopies(TreeTitle(settings, work), tree, work + "/copy", settings.runs, BackupTools());
    fs::remove_all(tree);
}

void BenchBig(const Settings& settings, const std::string& work) {
    const std::string big = work + "/big";
    MakeBigFiles(big, settings.bigFiles, settings.bigMiB << 20);
    CompareCopies(BigTitle(settings, work), big, work + "/copy", settings.runs, BackupTools());
    fs::remove_all(big);
}

// ShellCopy into a complete earlier copy, every file answered "Replace for
// all", beside ShellCopy to a new folder.
void BenchMerge(const Settings& settings, const std::string& work) {
    const std::string tree = work + "/tree";
    MakeTree(tree, settings.copyFiles, settings.copyMiB << 20);
    CopyTool merge{"ShellCopy merging, Replace all",
                   [](const std::string& source, const std::string& copy) {
                       CopyWithShellCopy(source, copy, norvane::ConflictDecision::Replace);
                   },
                   [](const std::string& source, const std::string& copy) {
                       Shell("cp -a " + Quoted(source) + " " + Quoted(copy));
                   },
                   {}};
    CompareCopies("merge a tree of " + std::to_string(settings.copyFiles) +
                      " files into an earlier copy of it (" + work + ")",
                  tree, work + "/copy", settings.runs, {merge, ShellCopyTool()});
    fs::remove_all(tree);
}

// A file system image of `bytes`, made with the first of btrfs and XFS
// that can be made and mounted, mounted at `mountPoint` until destroyed.
class MountedImage {
public:
    MountedImage(const std::string& work, std::uint64_t bytes) {
        m_image = work + "/image";
        m_mountPoint = work + "/mnt";
        fs::create_directories(m_mountPoint);
        const int fd = ::open(m_image.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
            throw std::system_error(errno, std::generic_category(), m_image);
        }
        ::close(fd);
        const std::vector<std::pair<std::string, std::string>> kinds{
            {"btrfs", "mkfs.btrfs -q -f "}, {"xfs", "mkfs.xfs -q -f -m reflink=1 "}};
        for (const auto& [kind, mkfs] : kinds) {
            if (std::system((mkfs + Quoted(m_image) + " >/dev/null 2>&1").c_str()) == 0 &&
                std::system(("mount -o loop " + Quoted(m_image) + " " + Quoted(m_mountPoint) +
                             " >/dev/null 2>&1")
                                .c_str()) == 0) {
                m_kind = kind;
                return;
            }
        }
    }
    ~MountedImage() {
        if (!m_kind.empty()) {
            std::system(("umount " + Quoted(m_mountPoint)).c_str());
        }
        std::error_code ignored;
        fs::remove(m_image, ignored);
        fs::remove(m_mountPoint, ignored);
    }
    MountedImage(const MountedImage&) = delete;
    MountedImage& operator=(const MountedImage&) = delete;

    // Empty when neither could be made and mounted.
    const std::string& kind() const { return m_kind; }
    const std::string& mountPoint() const { return m_mountPoint; }

private:
    std::string m_image;
    std::string m_mountPoint;
    std::string m_kind;
};

void BenchImage(const Settings& settings, const std::string& work) {
    const std::uint64_t treeBytes = settings.copyMiB << 20;
    const std::uint64_t bigBytes = settings.bigFiles * (settings.bigMiB << 20);
    // Room for the sources and one copy written out in full, and metadata.
    MountedImage image(work, 2 * (treeBytes + bigBytes) + (2ULL << 30));
    if (image.kind().empty()) {
        std::printf(
            "image: no btrfs or XFS image could be made and mounted here (needs root, "
            "loop devices and btrfs-progs or xfsprogs); skipped\n\n");
        std::fflush(stdout);
        return;
    }
    const std::string where = image.kind() + " image";
    const std::string root = image.mountPoint();
    const auto tools = [] {
        return std::vector<CopyTool>{
            ShellCopyTool(), CoreutilsTool("cp -a --reflink=never", "--reflink=never", false),
            CoreutilsTool("cp -a (reflink when it can)", "", false),
            CoreutilsTool("cp -a && sync -f", "", true)};
    };
    MakeTree(root + "/tree", settings.copyFiles, treeBytes);
    CompareCopies(TreeTitle(settings, where), root + "/tree", root + "/copy", settings.runs,
                  tools());
    fs::remove_all(root + "/tree");
    MakeBigFiles(root + "/big", settings.bigFiles, settings.bigMiB << 20);
    CompareCopies(BigTitle(settings, where), root + "/big", root + "/copy", settings.runs, tools());
    fs::remove_all(root + "/big");
}

void CheckRoom(const Settings& settings) {
    std::uint64_t needed = 0;
    if (settings.Wants("copy") || settings.Wants("merge")) {
        needed = std::max(needed, 2 * (settings.copyMiB << 20));
    }
    if (settings.Wants("big")) {
        needed = std::max(needed, 2 * settings.bigFiles * (settings.bigMiB << 20));
    }
    if (settings.Wants("image")) {
        needed = std::max(
            needed, 2 * ((settings.copyMiB << 20) + settings.bigFiles * (settings.bigMiB << 20)));
    }
    struct statvfs room {};
    if (::statvfs(settings.parent.c_str(), &room) != 0) {
        throw std::system_error(errno, std::generic_category(), settings.parent);
    }
    const std::uint64_t freeBytes = static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize;
    std::printf("free in %s: %.1f GiB; the largest part needs %.1f GiB\n", settings.parent.c_str(),
                static_cast<double>(freeBytes) / (1ULL << 30),
                static_cast<double>(needed) / (1ULL << 30));
    if (freeBytes < needed + (1ULL << 30)) {
        throw std::runtime_error("not enough room: use smaller --copy-mib / --big-mib");
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Settings settings = ReadArguments(argc, argv);
        CheckRoom(settings);
        std::string pattern = settings.parent + "/norvane-transfer-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), pattern);
        }
        const std::string work = pattern;
        bench::PrintLoad("before");
        const std::vector<std::pair<std::string, void (*)(const Settings&, const std::string&)>>
            parts{{"move", BenchMove},
                  {"copy", BenchCopy},
                  {"big", BenchBig},
                  {"merge", BenchMerge},
                  {"image", BenchImage}};
        try {
            for (const auto& [name, bench] : parts) {
                if (settings.Wants(name)) {
                    bench(settings, work);
                }
            }
        } catch (...) {
            fs::remove_all(work);
            throw;
        }
        fs::remove_all(work);
        bench::PrintLoad("after");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "norvane_transfer_bench: %s\n", error.what());
        return 1;
    }
}
