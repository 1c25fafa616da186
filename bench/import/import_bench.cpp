// Times imports, each run on fresh folders, the tools of one case
// interleaved, medians printed with their ratios:
//   copy     norvane-sort --into (verified, and with --no-verify) of a card of
//            many files of mixed sizes (and a few large ones) into an empty
//            archive, against cp -a of the same card followed by sync -f;
//   move     norvane-sort --into --move within one file system, against the
//            floor of that work (list, stat, make each group folder once,
//            rename);
//   again    the same card imported a second time (every file there already)
//            against its first import;
//   memory   the peak memory of a copy import of --memory-files files.
//
//   norvane_import_bench [--files=N] [--big-files=N] [--big-mib=M] [--move-files=N]
//                        [--memory-files=N] [--runs=R] [--dir=PARENT]
//                        [--only=copy,move,again,memory]
//
// Defaults: 20000 files of 1 to 200 KiB; 4 files of 1024 MiB; 100000 files
// to move; 1000000 files for the memory; 3 runs; in $TMPDIR or /tmp.

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/support/bench_support.h"

namespace {

namespace fs = std::filesystem;

// The defaults of the command line options. main fills in `parent` before it reads the options,
// and an empty `only` stands for every case.
struct Settings {
    std::uint64_t files = 20000;
    std::uint64_t bigFiles = 4;
    std::uint64_t bigMiB = 1024;
    std::uint64_t moveFiles = 100000;
    std::uint64_t memoryFiles = 1000000;
    int runs = 3;
    std::string parent;
    std::vector<std::string> only;
};

bool Wanted(const Settings& settings, const std::string& name) {
    if (settings.only.empty()) {
        return true;
    }
    // Names are compared whole, so a name that is no case selects nothing.
    for (const std::string& one : settings.only) {
        if (one == name) {
            return true;
        }
    }
    return false;
}

// Runs a program, waits, and gives its wall time in seconds (negative when
// it failed) and its peak memory in KiB.
double Run(const std::vector<std::string>& args, long* peakKiB = nullptr) {
    // The clock starts before the fork, so the time covers starting the program as well as its
    // work.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        // The pointers borrow the strings of `args`, which stay alive in the child until execvp
        // replaces it. The cast is there because execvp takes char* const*; the strings are not
        // written to.
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::setenv("XDG_STATE_HOME", (args.back() + ".state").c_str(), 1);
        ::execvp(argv[0], argv.data());
        // Reached only when execvp failed. _Exit leaves without flushing the stdio buffers copied
        // from the parent, which would otherwise print pending output twice; the status 127 makes
        // the parent count the run as failed.
        std::_Exit(127);
    }
    int status = 0;
    // wait4 reports the usage of this one child, where getrusage would mix in the earlier
    // children. On Linux ru_maxrss is in KiB.
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (peakKiB != nullptr) {
        *peakKiB = usage.ru_maxrss;
    }
    // The sign carries the failure: a program that exits with 1 after 2.5 s gives -2.5. Death by a
    // signal counts as a failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -seconds;
}

// Fills a file with `bytes` pseudo-random bytes, drawn from the caller's generator so that one
// seed settles the content of a whole card.
void Write(const std::string& path, std::uint64_t bytes, std::mt19937_64& random) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // At most 1 MiB is held at a time: a 16 byte file gets a buffer of 16, a 1 GiB file one of 1
    // MiB. For 0 bytes the loop below does not run and the file stays empty.
    std::vector<char> buffer(std::min<std::uint64_t>(bytes, 1 << 20));
    for (std::uint64_t written = 0; written < bytes;) {
        for (char& byte : buffer) {
            byte = static_cast<char>(random());
        }
        // The last piece may be shorter than the buffer: 1.5 MiB goes out as 1 MiB and then 512
        // KiB.
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), bytes - written));
        if (::write(file, buffer.data(), piece) <= 0) {
            break;
        }
        written += piece;
    }
    ::close(file);
}

// A card: DCIM/100CANON... folders of 1000 files of 1 to 200 KiB, each
// file's stamp on one of 300 days, and the large files; made once per run.
void MakeCard(const std::string& card, std::uint64_t files, std::uint64_t bigFiles,
              std::uint64_t bigMiB, bool tiny) {
    // The fixed seed gives the same sizes and bytes for the same arguments, so cards made by
    // separate calls can be compared.
    std::mt19937_64 random(20270101);
    for (std::uint64_t i = 0; i < files; ++i) {
        // Files 0 to 999 go to 100CANON, 1000 to 1999 to 101CANON; 20000 files end in 119CANON.
        // The file number runs on across folders, so no two files share a name.
        const std::string folder = card + "/DCIM/" + std::to_string(100 + i / 1000) + "CANON";
        fs::create_directories(folder);
        const std::string path = folder + "/IMG_" + std::to_string(i) + ".JPG";
        // Sizes run from 1024 to 205823 bytes. Tiny files have 16 bytes, which leaves the work per
        // file, not the data, to be measured.
        Write(path, tiny ? 16 : 1024 + random() % (200 * 1024), random);
        // Stamps lie one day (86400 s) apart and repeat after 300 files: files 0, 300 and 600
        // share one. This bounds the number of day folders however many files there are.
        const std::time_t stamp = 1600000000 + static_cast<std::time_t>(i % 300) * 86400;
        const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    // The large files get no stamp of their own and keep the time they were written. The shift
    // turns MiB into bytes: 1024 << 20 is 1 GiB.
    for (std::uint64_t i = 0; i < bigFiles; ++i) {
        fs::create_directories(card + "/PRIVATE/M4ROOT");
        Write(card + "/PRIVATE/M4ROOT/C" + std::to_string(i) + ".MP4", bigMiB << 20, random);
    }
}

// Builds the command line of one import. The card must stay the last argument, because Run names
// the state folder after it. The log lies beside the archive, not inside it, and --depth=day
// matches the year/month/day folders that MoveFloor makes.
std::vector<std::string> ImportArgs(const std::string& card, const std::string& archive,
                                    std::vector<std::string> options) {
    std::vector<std::string> args{NORVANE_SORT_PROGRAM, "--into=" + archive, "--depth=day"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("--log=" + archive + ".log");
    args.push_back(card);
    return args;
}

// The least a move import can do: list every folder of the card, stat each
// file, make each day's group folder once in the archive, rename.
double MoveFloor(const std::string& card, const std::string& archive) {
    // This work runs in the benchmark's own process, so unlike the times from Run it holds no
    // program start.
    const auto start = std::chrono::steady_clock::now();
    std::unordered_set<std::string> made;
    fs::create_directories(archive);
    // A stack of folders still to list, in place of recursion: a subfolder waits here until the
    // current listing is closed, so one directory is open at a time.
    std::vector<std::string> folders{card};
    while (!folders.empty()) {
        const std::string folder = folders.back();
        folders.pop_back();
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr) {
            continue;
        }
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            // Following these two would list the same folders again without end.
            if (name == "." || name == "..") {
                continue;
            }
            const std::string path = folder + "/" + name;
            struct stat status {};
            // lstat does not follow symbolic links, so a link to a folder is not descended into.
            if (::lstat(path.c_str(), &status) != 0) {
                continue;
            }
            if (S_ISDIR(status.st_mode)) {
                folders.push_back(path);
                continue;
            }
            std::tm local{};
            ::localtime_r(&status.st_mtime, &local);
            // tm_year counts from 1900 and tm_mon from 0, so 14 March 2011 (111, 2, 14) gives
            // 2011/3/14, without leading zeros.
            const std::string group = archive + "/" + std::to_string(local.tm_year + 1900) + "/" +
                                      std::to_string(local.tm_mon + 1) + "/" +
                                      std::to_string(local.tm_mday);
            // insert reports true only for a group not seen before, so the folder is made once per
            // day and not once per file. The renames below do not replace one another's files,
            // since MakeCard's names are unique across the card.
            if (made.insert(group).second) {
                fs::create_directories(group);
            }
            ::rename(path.c_str(), (group + "/" + name).c_str());
        }
        ::closedir(listing);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Prints the median of one tool's runs. A baseline of 0 leaves the ratio out, as for the
// baseline's own row; a median of 6 s against a baseline of 4 s prints 1.50x.
void Report(const char* name, const std::vector<double>& times, double baseline) {
    const double median = bench::Median(times);
    std::printf("  %-40s %8.2f s", name, median);
    if (baseline > 0) {
        std::printf("   %.2fx", median / baseline);
    }
    std::printf("%s\n", median < 0 ? "  (a run failed)" : "");
}

// Runs the copy case and then the again case on the same card, which is why main calls it when
// either is wanted.
void CopyCase(const Settings& settings) {
    std::printf("copy: %llu files and %llu x %llu MiB into an empty archive\n",
                static_cast<unsigned long long>(settings.files),
                static_cast<unsigned long long>(settings.bigFiles),
                static_cast<unsigned long long>(settings.bigMiB));
    const std::string dir = settings.parent + "/norvane-import-bench";
    // The folder has a fixed name, so whatever an earlier run left there is deleted first.
    fs::remove_all(dir);
    // One card serves all the runs, since copying leaves its files in place.
    MakeCard(dir + "/card", settings.files, settings.bigFiles, settings.bigMiB, false);
    std::vector<double> cp, unverified, verified;
    for (int run = 0; run < settings.runs; ++run) {
        for (const char* out : {"cp", "unverified", "verified"}) {
            fs::remove_all(dir + "/" + out);
            fs::remove_all(dir + "/" + std::string(out) + ".state");
        }
        // Writes out what is still pending, so that the next timed tool does not pay for the
        // writes of the one before it.
        Run({"sync"});
        // The paths reach the script as $0 and $1, so the shell does not parse them. Because of &&
        // a failed cp fails the whole run, and sync -f puts the flush to disk inside the measured
        // time.
        cp.push_back(
            Run({"sh", "-c", "cp -a \"$0\" \"$1\" && sync -f \"$1\"", dir + "/card", dir + "/cp"}));
        Run({"sync"});
        // Made outside the timed run, so the import starts with an archive that exists and is
        // empty.
        fs::create_directories(dir + "/unverified");
        unverified.push_back(Run(ImportArgs(dir + "/card", dir + "/unverified", {"--no-verify"})));
        Run({"sync"});
        fs::create_directories(dir + "/verified");
        verified.push_back(Run(ImportArgs(dir + "/card", dir + "/verified", {})));
    }
    const double floor = bench::Median(cp);
    Report("cp -a + sync -f", cp, 0);
    Report("norvane-sort --into --no-verify", unverified, floor);
    Report("norvane-sort --into (verified)", verified, floor);

    std::printf("again: the same card into the archive that holds it\n");
    std::vector<double> first, again;
    // Each round starts with a fresh archive: the first import fills it, and the second finds
    // every file there already.
    for (int run = 0; run < settings.runs; ++run) {
        fs::remove_all(dir + "/again");
        fs::create_directories(dir + "/again");
        first.push_back(Run(ImportArgs(dir + "/card", dir + "/again", {})));
        again.push_back(Run(ImportArgs(dir + "/card", dir + "/again", {})));
    }
    Report("first import (verified)", first, 0);
    Report("second import (all there)", again, bench::Median(first));
    fs::remove_all(dir);
}

// Times a move import against MoveFloor. A move empties its card, so both cards are made anew in
// each round.
void MoveCase(const Settings& settings) {
    std::printf("move: %llu files within one file system\n",
                static_cast<unsigned long long>(settings.moveFiles));
    const std::string dir = settings.parent + "/norvane-import-bench-move";
    std::vector<double> floor, moved;
    for (int run = 0; run < settings.runs; ++run) {
        fs::remove_all(dir);
        // Equal arguments and the fixed seed make the two cards alike, so both sides move the same
        // names, sizes and days.
        MakeCard(dir + "/card-floor", settings.moveFiles, 0, 0, true);
        MakeCard(dir + "/card", settings.moveFiles, 0, 0, true);
        Run({"sync"});
        floor.push_back(MoveFloor(dir + "/card-floor", dir + "/floor"));
        fs::create_directories(dir + "/archive");
        moved.push_back(Run(ImportArgs(dir + "/card", dir + "/archive", {"--move"})));
    }
    Report("floor (list, stat, mkdir once, rename)", floor, 0);
    Report("norvane-sort --into --move", moved, bench::Median(floor));
    fs::remove_all(dir);
}

void MemoryCase(const Settings& settings) {
    std::printf("memory: a copy import of %llu files\n",
                static_cast<unsigned long long>(settings.memoryFiles));
    const std::string dir = settings.parent + "/norvane-import-bench-memory";
    fs::remove_all(dir);
    MakeCard(dir + "/card", settings.memoryFiles, 0, 0, true);
    fs::create_directories(dir + "/archive");
    long peakKiB = 0;
    // A single run, read for its peak memory; a failed run shows as a negative time.
    const double seconds =
        Run(ImportArgs(dir + "/card", dir + "/archive", {"--no-verify"}), &peakKiB);
    std::printf("  %-40s %8.2f s   peak %.1f MiB\n", "norvane-sort --into", seconds,
                static_cast<double>(peakKiB) / 1024.0);
    fs::remove_all(dir);
}

// Reads leading digits only: "10k" gives 10, and text without a number gives 0.
std::uint64_t Number(const char* text) {
    return std::strtoull(text, nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    settings.parent = bench::TemporaryParent();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Gives the text behind the prefix, or null when the argument does not start with it:
        // "--files=50" yields "50". The pointer leads into argv, so it outlives `arg`. An empty
        // value is not null and still counts as a match.
        const auto value = [&](const char* prefix) -> const char* {
            return arg.rfind(prefix, 0) == 0 ? argv[i] + std::strlen(prefix) : nullptr;
        };
        if (const char* v = value("--files=")) {
            settings.files = Number(v);
        } else if (const char* v2 = value("--big-files=")) {
            settings.bigFiles = Number(v2);
        } else if (const char* v3 = value("--big-mib=")) {
            settings.bigMiB = Number(v3);
        } else if (const char* v4 = value("--move-files=")) {
            settings.moveFiles = Number(v4);
        } else if (const char* v5 = value("--memory-files=")) {
            settings.memoryFiles = Number(v5);
        } else if (const char* v6 = value("--runs=")) {
            settings.runs = static_cast<int>(Number(v6));
        } else if (const char* v7 = value("--dir=")) {
            settings.parent = v7;
        } else if (const char* v8 = value("--only=")) {
            settings.only = bench::Split(v8, ',');
        } else {
            // Ends the program before any case has touched the disk.
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // Line buffering shows each result as it comes, even when the output goes to a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::PrintLoad("before");
    if (Wanted(settings, "copy") || Wanted(settings, "again")) {
        CopyCase(settings);
    }
    if (Wanted(settings, "move")) {
        MoveCase(settings);
    }
    if (Wanted(settings, "memory")) {
        MemoryCase(settings);
    }
    bench::PrintLoad("after");
    return 0;
}
