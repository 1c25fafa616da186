// Times the transfer layer beside coreutils doing the same work in the same
// run, on fresh folders each time, and prints the ratio:
//   - moving many small files within one file system, one ShellMove per file,
//     against find ... -exec mv -t;
//   - copying a tree of many files, against cp -a (which does not flush; the
//     copy here is flushed before it is published, so cp -a followed by
//     sync -f is shown too).
//
//   norvane_transfer_bench [--move-files=N] [--copy-files=N] [--copy-mib=M]
//                          [--runs=R] [--dir=PARENT] [--only=move|copy]
//
// Defaults: 100000 files to move, 20000 files of 1024 MiB in all to copy,
// 3 runs (the median counts), in $TMPDIR or /tmp.

#include <fcntl.h>
#include <sys/stat.h>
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

#include "engine/asker/asker.h"
#include "engine/transfer/transfer.h"

namespace {

namespace fs = std::filesystem;

struct Settings {
    std::uint64_t moveFiles = 100000;
    std::uint64_t copyFiles = 20000;
    std::uint64_t copyMiB = 1024;
    int runs = 3;
    std::string parent;
    std::string only;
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
    const char* tmp = std::getenv("TMPDIR");
    settings.parent = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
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
        } else if (auto r = after("--runs=")) {
            settings.runs = std::max(1, static_cast<int>(Number(*r)));
        } else if (auto d = after("--dir=")) {
            settings.parent = *d;
        } else if (auto o = after("--only=")) {
            settings.only = *o;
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

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    const double a = Median(ours);
    const double b = Median(coreutils);
    std::printf("  ShellMove, one call per file : %8.3f s\n", a);
    std::printf("  find -exec mv -t             : %8.3f s\n", b);
    std::printf("  ratio                        : %8.2f\n\n", a / b);
    std::fflush(stdout);
}

// A tree of `files` files in folders of 100, sizes spread around the mean so
// that the whole is `totalBytes`.
void MakeTree(const std::string& root, std::uint64_t files, std::uint64_t totalBytes) {
    std::vector<char> buffer(1 << 20);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<char>((i * 131) % 251);
    }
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

void BenchCopy(const Settings& settings, const std::string& work) {
    const std::uint64_t total = settings.copyMiB << 20;
    std::printf("copy a tree of %llu files, %llu MiB, within one file system (%s), median of %d\n",
                static_cast<unsigned long long>(settings.copyFiles),
                static_cast<unsigned long long>(settings.copyMiB), work.c_str(), settings.runs);
    const std::string tree = work + "/tree";
    fs::remove_all(tree);
    MakeTree(tree, settings.copyFiles, total);
    std::vector<double> ours;
    std::vector<double> cp;
    std::vector<double> cpSync;
    for (int run = 0; run < settings.runs; ++run) {
        for (int tool = 0; tool < 3; ++tool) {
            const int which = (tool + run) % 3;
            const std::string copy = work + "/copy";
            fs::remove_all(copy);
            Settle();
            if (which == 0) {
                norvane::UnattendedAsker asker;
                norvane::TransferSession session(asker, norvane::RunPhase::Backup);
                bool done = false;
                ours.push_back(Seconds([&] { done = norvane::ShellCopy(tree, copy, session); }));
                if (!done) {
                    throw std::runtime_error("ShellCopy failed");
                }
            } else if (which == 1) {
                cp.push_back(Seconds([&] { Shell("cp -a " + Quoted(tree) + " " + Quoted(copy)); }));
            } else {
                cpSync.push_back(Seconds([&] {
                    Shell("cp -a " + Quoted(tree) + " " + Quoted(copy) + " && sync -f " +
                          Quoted(copy));
                }));
            }
        }
    }
    fs::remove_all(work + "/copy");
    fs::remove_all(tree);
    const double a = Median(ours);
    const double b = Median(cp);
    const double c = Median(cpSync);
    std::printf("  ShellCopy (flushed)          : %8.3f s\n", a);
    std::printf("  cp -a                        : %8.3f s   ratio %5.2f\n", b, a / b);
    std::printf("  cp -a && sync -f             : %8.3f s   ratio %5.2f\n\n", c, a / c);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Settings settings = ReadArguments(argc, argv);
        std::string pattern = settings.parent + "/norvane-transfer-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), pattern);
        }
        const std::string work = pattern;
        try {
            if (settings.only.empty() || settings.only == "move") {
                BenchMove(settings, work);
            }
            if (settings.only.empty() || settings.only == "copy") {
                BenchCopy(settings, work);
            }
        } catch (...) {
            fs::remove_all(work);
            throw;
        }
        fs::remove_all(work);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "norvane_transfer_bench: %s\n", error.what());
        return 1;
    }
}
