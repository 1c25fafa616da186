// Times norvane-sort over one flat folder of files whose modification times
// spread over ten years (nested by day, no backup, log included) beside the
// floor of the same work and, where installed, exiftool; or measures the
// peak memory of one run over many files; or times the sort by date taken
// over small JPEGs and short MP4s (dates taken and modification times spread
// apart) beside the sort by modification time and exiftool. Each timed run
// gets a fresh folder.
//
//   norvane_sort_bench [--files=N] [--runs=R] [--dir=PARENT] [--no-exiftool]
//   norvane_sort_bench --memory[=N] [--dir=PARENT]
//   norvane_sort_bench --date-taken[=N] [--runs=R] [--dir=PARENT] [--no-exiftool]
//       (N photos, default 10,000, and one video for every 50 photos)

#include <fcntl.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "bench/sort/media_samples.h"

namespace {

constexpr std::int64_t kSpreadStart = 1388534400;  // 2014-01-01 00:00:00 UTC
constexpr std::int64_t kSpreadSeconds = 10LL * 365 * 24 * 3600;

struct Settings {
    std::uint64_t files = 100000;
    int runs = 3;
    std::string parent;
    bool exiftool = true;
    std::optional<std::uint64_t> memoryFiles;
    // The date-taken fixture: photos and videos instead of empty files.
    bool dateTaken = false;
    std::uint64_t videos = 0;
    const bench::MediaSamples* media = nullptr;
};

struct Measure {
    double seconds = 0;
    long peakKiB = 0;
    // User and system time of the process: what a loaded machine blurs less.
    double cpuSeconds = 0;
};

[[noreturn]] void Fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

std::string DefaultParent() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

std::uint64_t Number(const std::string& text, const std::string& option) {
    try {
        return std::stoull(text);
    } catch (const std::exception&) {
        throw std::invalid_argument("bad number for " + option + ": " + text);
    }
}

Settings ReadArguments(int argc, char** argv) {
    Settings settings;
    settings.parent = DefaultParent();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const std::string& prefix) { return arg.substr(prefix.size()); };
        if (arg.rfind("--files=", 0) == 0) {
            settings.files = Number(value("--files="), "--files");
        } else if (arg.rfind("--runs=", 0) == 0) {
            settings.runs = std::max(1, static_cast<int>(Number(value("--runs="), "--runs")));
        } else if (arg.rfind("--dir=", 0) == 0) {
            settings.parent = value("--dir=");
        } else if (arg == "--no-exiftool") {
            settings.exiftool = false;
        } else if (arg == "--memory") {
            settings.memoryFiles = 1000000;
        } else if (arg.rfind("--memory=", 0) == 0) {
            settings.memoryFiles = Number(value("--memory="), "--memory");
        } else if (arg == "--date-taken") {
            settings.dateTaken = true;
            settings.files = 10000;
        } else if (arg.rfind("--date-taken=", 0) == 0) {
            settings.dateTaken = true;
            settings.files = Number(value("--date-taken="), "--date-taken");
        } else {
            throw std::invalid_argument(
                "usage: norvane_sort_bench [--files=N] [--runs=R] [--dir=PARENT] "
                "[--no-exiftool] | --memory[=N] [--dir=PARENT] | --date-taken[=N] [--runs=R] "
                "[--dir=PARENT] [--no-exiftool]");
        }
    }
    return settings;
}

std::optional<std::string> FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

// A folder `Photos` of empty ".jpg" files, or with `media` photos and videos
// whose dates taken are years away from their modification times; the same
// names and stamps every time (a fixed pseudo-random sequence).
class Fixture {
public:
    Fixture(const std::string& parent, std::uint64_t files, std::uint64_t videos = 0,
            const bench::MediaSamples* media = nullptr) {
        std::string pattern = parent + "/norvane-sort-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            Fail("mkdtemp " + pattern);
        }
        m_root = pattern;
        if (::mkdir(photos().c_str(), 0755) != 0) {
            Fail("mkdir " + photos());
        }
        const int folderFd = ::open(photos().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0) {
            Fail("open " + photos());
        }
        std::uint64_t state = 0x9E3779B97F4A7C15ULL;
        const auto nextOffset = [&state] {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<std::int64_t>((state >> 17) %
                                             static_cast<std::uint64_t>(kSpreadSeconds));
        };
        for (std::uint64_t i = 0; i < files + videos; ++i) {
            const std::int64_t offset = nextOffset();
            const bool video = i >= files;
            char name[32];
            std::snprintf(name, sizeof name, video ? "MOV_%07llu.mp4" : "IMG_%07llu.jpg",
                          static_cast<unsigned long long>(i));
            if (media != nullptr) {
                // Taken ten years before the file was last written.
                const std::int64_t taken = kSpreadStart - kSpreadSeconds + nextOffset();
                video ? media->WriteMp4(folderFd, name, taken)
                      : media->WriteJpeg(folderFd, name, taken);
            } else {
                const int made =
                    ::openat(folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                if (made < 0) {
                    Fail(std::string("create ") + name);
                }
                ::close(made);
            }
            const timespec times[2] = {{kSpreadStart + offset, 0}, {kSpreadStart + offset, 0}};
            if (::utimensat(folderFd, name, times, AT_SYMLINK_NOFOLLOW) != 0) {
                Fail(std::string("utimensat ") + name);
            }
        }
        ::close(folderFd);
    }
    ~Fixture() {
        ::nftw(
            m_root.c_str(),
            [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 64,
            FTW_DEPTH | FTW_PHYS);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    std::string photos() const { return m_root + "/Photos"; }
    std::string log() const { return m_root + "/log.txt"; }
    std::string errors() const { return m_root + "/stderr.txt"; }

private:
    std::string m_root;
};

// Files anywhere below `folder`, and those left at its top level.
std::pair<std::uint64_t, std::uint64_t> CountFiles(const std::string& folder) {
    static std::uint64_t all;
    static std::uint64_t top;
    all = 0;
    top = 0;
    ::nftw(
        folder.c_str(),
        [](const char*, const struct stat* status, int, FTW* where) {
            if (!S_ISDIR(status->st_mode)) {
                ++all;
                top += where->level == 1 ? 1 : 0;
            }
            return 0;
        },
        64, FTW_PHYS);
    return {all, top};
}

Measure Run(const std::vector<std::string>& command, const std::string& errorsPath) {
    std::vector<char*> argv;
    for (const std::string& arg : command) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int nullFd = ::open("/dev/null", O_RDWR);
        const int errFd = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (nullFd < 0 || errFd < 0 || ::dup2(nullFd, 0) < 0 || ::dup2(nullFd, 1) < 0 ||
            ::dup2(errFd, 2) < 0) {
            ::_exit(127);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (child < 0) {
        Fail("fork");
    }
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            Fail("wait4");
        }
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d); its errors are in %s\n", command[0].c_str(),
                     status, errorsPath.c_str());
        throw std::runtime_error("a timed command failed");
    }
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss,
            seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

struct Tool {
    std::string name;
    std::vector<std::string> (*command)(const Fixture&, const std::string& program);
    std::string program;
    int runs;
    std::vector<Measure> measures;
    bool sorts = true;  // false: a dry run, which must leave every file where it is
};

std::vector<std::string> NorvaneCommand(const Fixture& fixture, const std::string& program) {
    return {program,         "--depth=day", "--no-backup", "--quiet", "--log=" + fixture.log(),
            fixture.photos()};
}

std::vector<std::string> DryRunCommand(const Fixture& fixture, const std::string& program) {
    std::vector<std::string> command = NorvaneCommand(fixture, program);
    command.insert(command.begin() + 1, "--dry-run");
    return command;
}

std::vector<std::string> NorvaneTakenCommand(const Fixture& fixture, const std::string& program) {
    return {program,   "--time=taken",           "--depth=day",   "--no-backup",
            "--quiet", "--log=" + fixture.log(), fixture.photos()};
}

// Photos by their DateTimeOriginal, videos (which have none) by their
// CreateDate, in local time; the later assignment wins where both exist.
std::vector<std::string> ExiftoolTakenCommand(const Fixture& fixture, const std::string& program) {
    return {program,
            "-q",
            "-q",
            "-api",
            "QuickTimeUTC",
            "-Directory<CreateDate",
            "-Directory<DateTimeOriginal",
            "-d",
            fixture.photos() + "/%Y/%-m/%-d",
            fixture.photos()};
}

std::vector<std::string> FloorCommand(const Fixture& fixture, const std::string& program) {
    return {program, fixture.photos()};
}

std::vector<std::string> ExiftoolCommand(const Fixture& fixture, const std::string& program) {
    return {program,
            "-q",
            "-q",
            "-Directory<FileModifyDate",
            "-d",
            fixture.photos() + "/%Y/%-m/%-d",
            fixture.photos()};
}

// norvane-sort leaves alone what was created in its run's second or later,
// so the run starts in a second after the last file was made. File stamps may
// be finer and later than time()'s coarse clock: the fine clock says when.
void LetTheClockPassASecond() {
    timespec made{};
    ::clock_gettime(CLOCK_REALTIME, &made);
    while (std::time(nullptr) <= made.tv_sec) {
        ::usleep(20000);
    }
}

Measure TimeOnce(const Tool& tool, const Settings& settings, std::uint64_t files) {
    Fixture fixture(settings.parent, files, settings.videos, settings.media);
    files += settings.videos;
    ::sync();
    LetTheClockPassASecond();
    const Measure measure = Run(tool.command(fixture, tool.program), fixture.errors());
    const auto [all, top] = CountFiles(fixture.photos());
    if (all != files || top != (tool.sorts ? 0 : files)) {
        std::fprintf(stderr, "%s left %llu of %llu files unsorted (%llu in all)\n",
                     tool.name.c_str(), static_cast<unsigned long long>(top),
                     static_cast<unsigned long long>(files), static_cast<unsigned long long>(all));
        throw std::runtime_error("a timed command did not sort every file");
    }
    return measure;
}

Measure Median(std::vector<Measure> measures) {
    std::sort(measures.begin(), measures.end(),
              [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
    return measures[measures.size() / 2];
}

void CheckRoom(const std::string& parent, std::uint64_t files) {
    struct statvfs room {};
    if (::statvfs(parent.c_str(), &room) != 0) {
        Fail("statvfs " + parent);
    }
    const std::uint64_t freeInodes = room.f_favail;
    const std::uint64_t freeBytes = static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize;
    std::printf("free in %s: %.1f GiB, %llu inodes\n", parent.c_str(),
                static_cast<double>(freeBytes) / (1024.0 * 1024 * 1024),
                static_cast<unsigned long long>(freeInodes));
    // Folder entries take some 100 bytes a file; keep a margin of 1 GiB.
    if (freeInodes < files + 100000 || freeBytes < files * 200 + (1ULL << 30)) {
        throw std::runtime_error("not enough room for the fixture");
    }
}

int MeasureMemory(const Settings& settings) {
    const std::uint64_t files = *settings.memoryFiles;
    CheckRoom(settings.parent, files);
    std::printf("making %llu files...\n", static_cast<unsigned long long>(files));
    std::fflush(stdout);
    Tool norvane{"norvane-sort", NorvaneCommand, NORVANE_SORT_PROGRAM, 1, {}};
    const Measure measure = TimeOnce(norvane, settings, files);
    const double peakMiB = static_cast<double>(measure.peakKiB) / 1024.0;
    std::printf("norvane-sort over %llu files: %.2f s, peak memory %.1f MiB (goal: under 300 MB)\n",
                static_cast<unsigned long long>(files), measure.seconds, peakMiB);
    return peakMiB * 1024 * 1024 < 300e6 ? 0 : 1;
}

int CompareTimes(const Settings& settings) {
    CheckRoom(settings.parent, settings.files);
    std::vector<Tool> tools{
        {"floor", FloorCommand, NORVANE_SORT_FLOOR_PROGRAM, settings.runs, {}},
        {"norvane-sort", NorvaneCommand, NORVANE_SORT_PROGRAM, settings.runs, {}},
        {"--dry-run", DryRunCommand, NORVANE_SORT_PROGRAM, settings.runs, {}, false}};
    if (settings.exiftool) {
        if (std::optional<std::string> exiftool = FindOnPath("exiftool")) {
            // Slow enough that one run says what there is to say.
            tools.push_back({"exiftool", ExiftoolCommand, *exiftool, 1, {}});
        } else {
            std::printf("exiftool is not installed (Debian: libimage-exiftool-perl); left out\n");
        }
    }
    for (int run = 0; run < settings.runs; ++run) {
        for (Tool& tool : tools) {
            if (run < tool.runs) {
                tool.measures.push_back(TimeOnce(tool, settings, settings.files));
                std::printf("  run %d %-13s %8.3f s\n", run + 1, tool.name.c_str(),
                            tool.measures.back().seconds);
                std::fflush(stdout);
            }
        }
    }
    const Measure floor = Median(tools.front().measures);
    std::printf("\n%llu files, one flat folder, nested by day, no backup; median wall time:\n",
                static_cast<unsigned long long>(settings.files));
    for (const Tool& tool : tools) {
        const Measure median = Median(tool.measures);
        std::printf("  %-13s %8.3f s  %6.2fx floor  peak %7.1f MiB  (%zu run%s)\n",
                    tool.name.c_str(), median.seconds, median.seconds / floor.seconds,
                    static_cast<double>(median.peakKiB) / 1024.0, tool.measures.size(),
                    tool.measures.size() == 1 ? "" : "s");
    }
    const double ratio = Median(tools[1].measures).seconds / floor.seconds;
    std::printf("norvane-sort / floor = %.2f (goal: at most 1.5)\n", ratio);
    return 0;
}

int CompareDateTaken(Settings settings) {
    settings.videos = settings.files / 50;
    CheckRoom(settings.parent, settings.files + settings.videos);
    Fixture scratch(settings.parent, 0);
    const bench::MediaSamples media(scratch.photos());
    settings.media = &media;
    if (!media.hasVideo()) {
        settings.videos = 0;
    }
    std::vector<Tool> tools{
        {"norvane-sort --time=modified", NorvaneCommand, NORVANE_SORT_PROGRAM, settings.runs, {}},
        {"norvane-sort --time=taken",
         NorvaneTakenCommand,
         NORVANE_SORT_PROGRAM,
         settings.runs,
         {}}};
    if (settings.exiftool) {
        if (std::optional<std::string> exiftool = FindOnPath("exiftool")) {
            tools.push_back({"exiftool", ExiftoolTakenCommand, *exiftool, 1, {}});
        } else {
            std::printf("exiftool is not installed (Debian: libimage-exiftool-perl); left out\n");
        }
    }
    for (int run = 0; run < settings.runs; ++run) {
        for (Tool& tool : tools) {
            if (run < tool.runs) {
                tool.measures.push_back(TimeOnce(tool, settings, settings.files));
                std::printf("  run %d %-28s %8.3f s  cpu %7.3f s\n", run + 1, tool.name.c_str(),
                            tool.measures.back().seconds, tool.measures.back().cpuSeconds);
                std::fflush(stdout);
            }
        }
    }
    std::printf(
        "\n%llu JPEGs and %llu MP4s, one flat folder, nested by day, no backup; "
        "median wall time:\n",
        static_cast<unsigned long long>(settings.files),
        static_cast<unsigned long long>(settings.videos));
    for (const Tool& tool : tools) {
        const Measure median = Median(tool.measures);
        std::printf("  %-28s %8.3f s  cpu %7.3f s  peak %7.1f MiB  (%zu run%s)\n",
                    tool.name.c_str(), median.seconds, median.cpuSeconds,
                    static_cast<double>(median.peakKiB) / 1024.0, tool.measures.size(),
                    tool.measures.size() == 1 ? "" : "s");
    }
    const double taken = Median(tools[1].measures).seconds;
    std::printf("taken / modified = %.2f (goal: at most 3)\n",
                taken / Median(tools[0].measures).seconds);
    if (tools.size() > 2) {
        std::printf("exiftool / taken = %.1f (goal: at least 20)\n",
                    Median(tools[2].measures).seconds / taken);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Settings settings = ReadArguments(argc, argv);
        if (settings.dateTaken) {
            return CompareDateTaken(settings);
        }
        return settings.memoryFiles ? MeasureMemory(settings) : CompareTimes(settings);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "norvane_sort_bench: %s\n", e.what());
        return 2;
    }
}
