// Times norvane-sort (log included, no backup) beside the floor of the same
// work over several shapes of folder, runs of the two interleaved, each on a
// fresh fixture, and prints the medians and ratios side by side; or measures
// the peak memory of one run over many files; or times the sort by date
// taken over small JPEGs and short MP4s (dates taken and modification times
// spread apart) beside the sort by modification time and exiftool.
//
//   norvane_sort_bench [--files=N] [--runs=R] [--dir=PARENT] [--cases=A,B,...]
//                      [--exiftool] [--sort=PROGRAM] [--earlier=PROGRAM]
//   norvane_sort_bench --memory[=N] [--dir=PARENT]
//   norvane_sort_bench --date-taken[=N] [--runs=R] [--dir=PARENT] [--no-exiftool]
//       (N photos, default 10,000, and one video for every 50 photos)
//   norvane_sort_bench --date-sources[=N] [--runs=R] [--dir=PARENT] [--no-exiftool]
//       (N photos, default 10,000: a third dated by name, a tenth by a JSON file)
//   norvane_sort_bench --dry-run|--undo [--files=N] [--runs=R] [--dir=PARENT]
//   norvane_sort_bench --list-runs [--files=N] [--runs=R] [--dir=PARENT] [--earlier=PROGRAM]
//
// Cases (all by default): day-name, day-random, template, one-group, second,
// recursive, re-run.
// --sort times another build of norvane-sort in place of this one;
// --earlier times another build beside this one (before and after a change,
// under the same load).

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
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "bench/sort/media_samples.h"
#include "bench/support/bench_support.h"

namespace {

constexpr std::int64_t kSpreadStart = 1388534400;  // 2014-01-01 00:00:00 UTC
// 3,650 days, which end at 2023-12-30 because the leap days of 2016 and 2020 are not added.
constexpr std::int64_t kSpreadSeconds = 10LL * 365 * 24 * 3600;
// The fixture also puts 100 of these folders into one trip folder, so a full trip holds 10,000
// files.
constexpr std::uint64_t kFilesPerTreeFolder = 100;

// Turns the errno of the call that just failed into an exception, so it must come before another
// call can change errno. The exception travels up to main, and finished fixtures on its way are
// destroyed and remove their folders.
[[noreturn]] void Fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// ---- Fixtures ---------------------------------------------------------------

// How a fixture's files are laid out and stamped.
enum class Shape {
    RandomStamps,     // one flat folder, stamps spread at random over ten years
    NameOrderStamps,  // one flat folder, stamps rising with the names
    OneDay,           // one flat folder, every stamp within one day
    Tree,             // 1 % as many folders (two levels) of 100 files, random stamps
    SortedAndNew,     // the files already in day groups, and 1 % as many new ones beside them
};

// The new files beside the sorted ones of a fixture of `files` files.
std::uint64_t NewFilesOf(Shape shape, std::uint64_t files) {
    return shape == Shape::SortedAndNew ? std::max<std::uint64_t>(1, files / 100) : 0;
}

// The same names and stamps every time: a fixed pseudo-random sequence.
class StampSource {
public:
    // `files` spaces the stamps of NameOrderStamps; the other shapes do not use it.
    StampSource(Shape shape, std::uint64_t files) : m_shape(shape), m_files(files) {}

    std::int64_t Next() {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::uint64_t random = m_state >> 17;
        const std::uint64_t index = m_index++;
        switch (m_shape) {
            case Shape::NameOrderStamps:
                return kSpreadStart + static_cast<std::int64_t>(
                                          index * static_cast<std::uint64_t>(kSpreadSeconds) /
                                          std::max<std::uint64_t>(1, m_files));
            case Shape::OneDay:
                // 01:00 to 23:00 UTC: one day in every time zone within an
                // hour of UTC.
                return kSpreadStart + 3600 + static_cast<std::int64_t>(random % (22 * 3600));
            case Shape::RandomStamps:
            case Shape::Tree:
            case Shape::SortedAndNew:
                break;
        }
        return kSpreadStart +
               static_cast<std::int64_t>(random % static_cast<std::uint64_t>(kSpreadSeconds));
    }

private:
    Shape m_shape;
    std::uint64_t m_files;
    std::uint64_t m_index = 0;
    // A fixed start, not one taken from the clock, so every run of the bench can be repeated
    // exactly.
    std::uint64_t m_state = 0x9E3779B97F4A7C15ULL;
};

// The caller owns the descriptor and closes it. O_DIRECTORY makes a plain file fail here and not
// at the first file made in it, and O_CLOEXEC keeps the descriptor out of the programs being
// timed.
int OpenFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        Fail("open " + path);
    }
    return fd;
}

// The name is relative to the open folder, so the kernel need not walk the full path for each of
// many files. A name that is already there fails, which keeps the number of files equal to the
// number of calls.
void MakeEmptyFile(int folderFd, const char* name, std::int64_t stamp) {
    const int fd = ::openat(folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail(std::string("create ") + name);
    }
    // Access and modification time both get the stamp, in whole seconds.
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    if (::futimens(fd, times) != 0) {
        Fail(std::string("futimens ") + name);
    }
    ::close(fd);
}

// Photos and videos with a date taken, in place of empty files.
struct Media {
    const bench::MediaSamples* samples = nullptr;
    std::uint64_t videos = 0;  // after the photos
    // Photos as phones and exports leave them: a third without Exif but
    // with the date in the name, a tenth without Exif but with an export's
    // JSON file beside them.
    bool datedElsewhere = false;
};

// Needs `media.samples`, and a video sample when `video` is true. `taken` goes inside the file and
// `stamp` on it. The stamp is set last, because writing the bytes sets the modification time to
// the present.
void MakeMediaFile(int folderFd, const char* name, bool video, const Media& media,
                   std::int64_t taken, std::int64_t stamp) {
    video ? media.samples->WriteMp4(folderFd, name, taken)
          : media.samples->WriteJpeg(folderFd, name, taken);
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    if (::utimensat(folderFd, name, times, AT_SYMLINK_NOFOLLOW) != 0) {
        Fail(std::string("utimensat ") + name);
    }
}

// A third of the photos have the date in the name (i % 3 == 0), a tenth an
// export's JSON file beside them (i % 30 is 1, 4 or 7).
bool DatedByName(std::uint64_t i) {
    return i % 3 == 0;
}
bool DatedBySidecar(std::uint64_t i) {
    return i % 3 == 1 && i % 30 < 10;
}

// The JSON files a fixture of `files` photos dated elsewhere holds.
std::uint64_t SidecarCount(std::uint64_t files, const Media& media) {
    std::uint64_t count = 0;
    for (std::uint64_t i = 0; media.datedElsewhere && i < files; ++i) {
        count += DatedBySidecar(i) ? 1U : 0U;
    }
    return count;
}

void WriteWhole(int folderFd, const char* name, const std::string& bytes, std::int64_t stamp) {
    const int fd = ::openat(folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        Fail(std::string("write ") + name);
    }
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    if (::futimens(fd, times) != 0) {
        Fail(std::string("futimens ") + name);
    }
    ::close(fd);
}

// The `i`th photo of a fixture dated elsewhere: its name in `name`.
void MakePhotoDatedElsewhere(int folderFd, std::uint64_t i, const Media& media, std::int64_t taken,
                             std::int64_t stamp, char (&name)[64]) {
    // A JPEG with nothing but its start and end: no Exif to find.
    static const std::string kBareJpeg("\xFF\xD8\xFF\xD9", 4);
    if (DatedByName(i)) {
        const time_t when = taken;
        std::tm fields{};
        ::localtime_r(&when, &fields);
        char date[32];
        std::strftime(date, sizeof date, "%Y%m%d_%H%M%S", &fields);
        std::snprintf(name, sizeof name, "IMG_%s_%07llu.jpg", date,
                      static_cast<unsigned long long>(i));
        WriteWhole(folderFd, name, kBareJpeg, stamp);
        return;
    }
    std::snprintf(name, sizeof name, "IMG_%07llu.jpg", static_cast<unsigned long long>(i));
    if (!DatedBySidecar(i)) {
        MakeMediaFile(folderFd, name, false, media, taken, stamp);
        return;
    }
    WriteWhole(folderFd, name, kBareJpeg, stamp);
    const std::string json = R"({"title":")" + std::string(name) +
                             R"(","photoTakenTime":{"timestamp":")" + std::to_string(taken) +
                             R"(","formatted":""}})";
    WriteWhole(folderFd, (std::string(name) + ".json").c_str(), json, stamp);
}

// The day group "2016/3/14" of `stamp` below `photos`, made where missing
// (`made` remembers the ones made), as the sort names them.
std::string DayGroupOf(const std::string& photos, std::int64_t stamp,
                       std::unordered_set<std::string>& made) {
    const time_t when = stamp;
    std::tm local{};
    ::localtime_r(&when, &local);
    std::string path = photos;
    for (const int part : {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}) {
        path += "/" + std::to_string(part);
        if (made.insert(path).second && ::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            Fail("mkdir " + path);
        }
    }
    return path;
}

// `files` files as an earlier sort left them in their day groups, then new
// ones (named apart from them) beside the groups, to be sorted in among them.
void MakeSortedAndNew(const std::string& photos, int photosFd, std::uint64_t files) {
    StampSource stamps(Shape::SortedAndNew, files);
    std::unordered_set<std::string> made;
    char name[64];
    for (std::uint64_t i = 0; i < files; ++i) {
        const std::int64_t stamp = stamps.Next();
        const std::string group = DayGroupOf(photos, stamp, made);
        const int groupFd = OpenFolder(group);
        std::snprintf(name, sizeof name, "IMG_%07llu.jpg", static_cast<unsigned long long>(i));
        MakeEmptyFile(groupFd, name, stamp);
        ::close(groupFd);
    }
    for (std::uint64_t i = 0; i < NewFilesOf(Shape::SortedAndNew, files); ++i) {
        std::snprintf(name, sizeof name, "NEW_%07llu.jpg", static_cast<unsigned long long>(i));
        MakeEmptyFile(photosFd, name, stamps.Next());
    }
}

// A folder `Photos` of empty ".jpg" files, or of `media` photos and videos
// whose dates taken are years away from their modification times, in a
// temporary folder of its own.
class Fixture {
public:
    Fixture(const std::string& parent, Shape shape, std::uint64_t files, const Media& media = {}) {
        std::string pattern = parent + "/norvane-sort-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            Fail("mkdtemp " + pattern);
        }
        m_root = pattern;
        if (::mkdir(photos().c_str(), 0755) != 0) {
            Fail("mkdir " + photos());
        }
        StampSource stamps(shape, files);
        const int photosFd = OpenFolder(photos());
        if (shape == Shape::SortedAndNew) {
            MakeSortedAndNew(photos(), photosFd, files);
            ::close(photosFd);
            return;
        }
        int folderFd = photosFd;
        char name[64];
        for (std::uint64_t i = 0; i < files + media.videos; ++i) {
            if (shape == Shape::Tree && i % kFilesPerTreeFolder == 0) {
                // "Trip 3/Day 17": names that are no group folder's.
                const std::uint64_t folder = i / kFilesPerTreeFolder;
                const std::string trip = photos() + "/Trip " + std::to_string(folder / 100);
                const std::string day = trip + "/Day " + std::to_string(folder % 100);
                if (folder % 100 == 0 && ::mkdir(trip.c_str(), 0755) != 0) {
                    Fail("mkdir " + trip);
                }
                if (::mkdir(day.c_str(), 0755) != 0) {
                    Fail("mkdir " + day);
                }
                if (folderFd != photosFd) {
                    ::close(folderFd);
                }
                folderFd = OpenFolder(day);
            }
            const bool video = i >= files;
            std::snprintf(name, sizeof name, video ? "MOV_%07llu.mp4" : "IMG_%07llu.jpg",
                          static_cast<unsigned long long>(i));
            const std::int64_t stamp = stamps.Next();
            if (media.datedElsewhere && !video) {
                MakePhotoDatedElsewhere(folderFd, i, media, stamps.Next() - kSpreadSeconds, stamp,
                                        name);
            } else if (media.samples != nullptr) {
                // Taken up to ten years before the file was last written.
                MakeMediaFile(folderFd, name, video, media, stamps.Next() - kSpreadSeconds, stamp);
            } else {
                MakeEmptyFile(folderFd, name, stamp);
            }
        }
        if (folderFd != photosFd) {
            ::close(folderFd);
        }
        ::close(photosFd);
    }
    ~Fixture() {
        ::nftw(
            m_root.c_str(),
            [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 64,
            FTW_DEPTH | FTW_PHYS);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // The log, the errors and the state lie beside this folder and not in it, so the tools do not
    // sort them and CountFiles does not count them.
    std::string photos() const { return m_root + "/Photos"; }
    std::string log() const { return m_root + "/log.txt"; }
    std::string errors() const { return m_root + "/stderr.txt"; }
    // The runs' journals go here, not among the user's own.
    std::string stateHome() const { return m_root + "/state"; }

private:
    std::string m_root;
};

// Files below `folder`, and of those the ones not in a group folder (a
// folder named with digits only).
std::pair<std::uint64_t, std::uint64_t> CountFiles(const std::string& folder) {
    // nftw passes no pointer of the caller's to its callback, and a lambda used as a plain
    // function pointer cannot capture. The counters are therefore static: they are reset on each
    // call, and two counts must not run at the same time.
    static std::uint64_t all;
    static std::uint64_t unsorted;
    all = 0;
    unsorted = 0;
    ::nftw(
        folder.c_str(),
        [](const char* path, const struct stat* status, int, FTW* where) {
            // Folders are not counted; returning 0 tells nftw to go on with the walk.
            if (S_ISDIR(status->st_mode)) {
                return 0;
            }
            ++all;
            // `base` is where the file's own name starts. For "/t/Photos/2014/3/9/IMG_0000001.jpg"
            // the parent ends before the last slash and its name is "9", so the file is in a group
            // folder. "Photos" and "Day 17" hold other characters than digits, and their files
            // count as unsorted.
            const std::string parent(
                path, static_cast<std::size_t>(where->base > 0 ? where->base - 1 : 0));
            const std::string parentName = parent.substr(parent.rfind('/') + 1);
            const bool grouped = !parentName.empty() &&
                                 parentName.find_first_not_of("0123456789") == std::string::npos;
            unsorted += grouped ? 0 : 1;
            return 0;
        },
        64, FTW_PHYS);
    return {all, unsorted};
}

// ---- Timed runs -------------------------------------------------------------

struct Measure {
    // Wall time, from just before the fork until the child has been waited for.
    double seconds = 0;
    // May exceed the wall time when a program works in several threads.
    double cpuSeconds = 0;  // user + system
    // Linux gives ru_maxrss in KiB; the printed tables divide it by 1024 to show MiB.
    long peakKiB = 0;
};

// 2 seconds and 500,000 microseconds become 2.5.
double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs the command to its end and measures it. `command[0]` must be a path, because execv does not
// search PATH. Anything but exit status 0 throws, so a failed run does not get into the medians.
Measure Run(const std::vector<std::string>& command, const Fixture& fixture) {
    const std::string errorsPath = fixture.errors();
    const std::string stateHome = fixture.stateHome();
    // These pointers borrow the strings of `command`, which stay alive throughout the call. They
    // are collected before the clock starts, and execv needs the null pointer at the end of the
    // list.
    std::vector<char*> argv;
    for (const std::string& arg : command) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        // Only the child's descriptors and environment change, so the bench keeps its own output.
        // Standard output goes to /dev/null, which keeps the speed of a terminal out of the
        // timing. Status 127 means that the program was never started, and _exit does not write
        // out the stdio buffers copied from the parent.
        const int nullFd = ::open("/dev/null", O_RDWR);
        const int errFd = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (nullFd < 0 || errFd < 0 || ::dup2(nullFd, 0) < 0 || ::dup2(nullFd, 1) < 0 ||
            ::dup2(errFd, 2) < 0 || ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1) != 0) {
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
    // wait4 reports the use of this one child, where getrusage would add up all the children
    // waited for so far. A signal may interrupt the wait, which is then taken up again.
    while (::wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            Fail("wait4");
        }
    }
    const auto end = std::chrono::steady_clock::now();
    // A child killed by a signal has no exit status to read, so WIFEXITED is asked first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d); its errors are in %s\n", command[0].c_str(),
                     status, errorsPath.c_str());
        throw std::runtime_error("a timed command failed");
    }
    return {std::chrono::duration<double>(end - start).count(),
            Seconds(usage.ru_utime) + Seconds(usage.ru_stime), usage.ru_maxrss};
}

// norvane-sort leaves alone what was created in its run's second or later,
// so the run starts in a second after the last file was made. File stamps may
// be finer and later than time()'s coarse clock: the fine clock says when.
void LetTheClockPassASecond() {
    timespec made{};
    ::clock_gettime(CLOCK_REALTIME, &made);
    // If the clock reads 100.9 on entry, the loop ends once time() gives 101. It looks every 20
    // ms, so the wait is about a second at most.
    while (std::time(nullptr) <= made.tv_sec) {
        ::usleep(20000);
    }
}

// One program sorting one fixture: the command is made from the fixture.
struct Tool {
    // The label in the printed results; callers change it when two tools are the same program.
    std::string name;
    // Called anew for each fixture, because each one has a temporary path of its own.
    std::function<std::vector<std::string>(const Fixture&)> command;
    bool sorts = true;  // false: a dry run, which must leave every file where it is
};

Measure TimeOnce(const Tool& tool, const std::string& parent, Shape shape, std::uint64_t files,
                 const Media& media = {}) {
    Fixture fixture(parent, shape, files, media);
    files += media.videos + SidecarCount(files, media) + NewFilesOf(shape, files);
    ::sync();
    LetTheClockPassASecond();
    const Measure measure = Run(tool.command(fixture), fixture);
    const auto [all, unsorted] = CountFiles(fixture.photos());
    if (all != files || unsorted != (tool.sorts ? 0 : files)) {
        std::fprintf(stderr, "%s left %llu of %llu files unsorted (%llu in all)\n",
                     tool.name.c_str(), static_cast<unsigned long long>(unsorted),
                     static_cast<unsigned long long>(files), static_cast<unsigned long long>(all));
        throw std::runtime_error("a timed command did not sort every file");
    }
    return measure;
}

// ---- Cases ------------------------------------------------------------------

// One shape of folder sorted by norvane-sort and by the floor doing the same.
struct Case {
    // Must be unique, as ChosenCases takes the first case that matches.
    std::string key;  // for --cases
    std::string title;
    Shape shape;
    std::vector<std::string> sortOptions;        // norvane-sort's, beside --no-backup --quiet --log
    std::vector<std::string> floorOptions;       // norvane_sort_floor's
    // Filled by CompareTimes, in the order of its list of tools.
    std::vector<std::vector<Measure>> measures;  // one list per tool
};

// A case of another time stamp (--time=taken, say) adds its Shape, with the
// fixture writing what that stamp is read from, and a floor option that
// reads it the same way.
std::vector<Case> AllCases() {
    return {
        {"day-name",
         "day groups, stamps in name order",
         Shape::NameOrderStamps,
         {"--depth=day"},
         {"--depth=day"},
         {}},
        {"day-random",
         "day groups, stamps at random",
         Shape::RandomStamps,
         {"--depth=day"},
         {"--depth=day"},
         {}},
        {"template",
         "template %Y/%m %B/%d, stamps at random",
         Shape::RandomStamps,
         {"--folders=%Y/%m %B/%d", "--name-language=en"},
         {"--depth=day"},
         {}},
        {"one-group", "one group", Shape::OneDay, {"--depth=day"}, {"--depth=day"}, {}},
        {"second",
         "second groups, stamps at random",
         Shape::RandomStamps,
         {"--depth=second"},
         {"--depth=second"},
         {}},
        {"recursive",
         "recurse, folders of 100 files",
         Shape::Tree,
         {"--depth=day", "--subfolders=recurse"},
         {"--depth=day", "--recursive"},
         {}},
        {"re-run",
         "1 % new files beside sorted ones",
         Shape::SortedAndNew,
         {"--depth=day"},
         {"--depth=day"},
         {}},
    };
}

struct Settings {
    std::uint64_t files = 100000;
    int runs = 3;
    std::string parent;
    std::vector<std::string> cases;
    std::optional<bool> exiftool;  // by default only with --date-taken
    std::optional<std::uint64_t> memoryFiles;
    bool dateTaken = false;
    bool dateSources = false;
    bool dryRun = false;
    bool undo = false;
    bool listRuns = false;
    std::string program = NORVANE_SORT_PROGRAM;
    // Empty means there is none, and CompareTimes then leaves out its runs and its columns.
    std::string earlierProgram;  // another build, timed beside this one
};

// stoull throws one exception for text without a number and another for a number too large; both
// become one message that names the option.
std::uint64_t Number(const std::string& text, const std::string& option) {
    try {
        return std::stoull(text);
    } catch (const std::exception&) {
        throw std::invalid_argument("bad number for " + option + ": " + text);
    }
}

Settings ReadArguments(int argc, char** argv) {
    Settings settings;
    settings.parent = bench::TemporaryParent();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const std::string& prefix) { return arg.substr(prefix.size()); };
        if (arg.rfind("--files=", 0) == 0) {
            settings.files = std::max<std::uint64_t>(1, Number(value("--files="), "--files"));
        } else if (arg.rfind("--runs=", 0) == 0) {
            settings.runs = std::max(1, static_cast<int>(Number(value("--runs="), "--runs")));
        } else if (arg.rfind("--dir=", 0) == 0) {
            settings.parent = value("--dir=");
        } else if (arg.rfind("--cases=", 0) == 0) {
            settings.cases = bench::Split(value("--cases="), ',');
        } else if (arg.rfind("--sort=", 0) == 0) {
            settings.program = value("--sort=");
        } else if (arg.rfind("--earlier=", 0) == 0) {
            settings.earlierProgram = value("--earlier=");
        } else if (arg == "--exiftool") {
            settings.exiftool = true;
        } else if (arg == "--no-exiftool") {
            settings.exiftool = false;
        } else if (arg == "--date-taken") {
            settings.dateTaken = true;
            settings.files = 10000;
        } else if (arg.rfind("--date-taken=", 0) == 0) {
            settings.dateTaken = true;
            settings.files =
                std::max<std::uint64_t>(1, Number(value("--date-taken="), "--date-taken"));
        } else if (arg == "--date-sources") {
            settings.dateSources = true;
            settings.files = 10000;
        } else if (arg.rfind("--date-sources=", 0) == 0) {
            settings.dateSources = true;
            settings.files =
                std::max<std::uint64_t>(1, Number(value("--date-sources="), "--date-sources"));
        } else if (arg == "--dry-run") {
            settings.dryRun = true;
        } else if (arg == "--undo") {
            settings.undo = true;
        } else if (arg == "--list-runs") {
            settings.listRuns = true;
        } else if (arg == "--memory") {
            settings.memoryFiles = 1000000;
        } else if (arg.rfind("--memory=", 0) == 0) {
            settings.memoryFiles = Number(value("--memory="), "--memory");
        } else {
            throw std::invalid_argument(
                "usage: norvane_sort_bench [--files=N] [--runs=R] [--dir=PARENT] "
                "[--cases=day-name,day-random,template,one-group,second,recursive,re-run] "
                "[--exiftool] "
                "[--sort=PROGRAM] [--earlier=PROGRAM] | --date-taken[=N] [--runs=R] [--dir=PARENT] "
                "[--no-exiftool] | --date-sources[=N] [--runs=R] [--dir=PARENT] [--no-exiftool] | "
                "--memory[=N] [--dir=PARENT] | --dry-run|--undo [--files=N] [--runs=R] | "
                "--list-runs [--files=N] [--runs=R] [--earlier=PROGRAM]");
        }
    }
    return settings;
}

// Returns the first executable match in the order of PATH, since Run needs a path and not a bare
// name. Without a PATH the two usual folders are searched. Callers take an empty result to mean
// that the program is not installed, and go on without it.
std::optional<std::string> FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    for (const std::string& folder : bench::Split(path != nullptr ? path : "/usr/bin:/bin", ':')) {
        const std::string candidate = folder + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Stops the bench before a fixture is made that could fill the file system. For 100,000 files it
// asks for 500,000 free inodes and for 1,228,800,000 bytes plus 1 GiB, about 2.1 GiB in all.
void CheckRoom(const std::string& parent, std::uint64_t files) {
    struct statvfs room {};
    if (::statvfs(parent.c_str(), &room) != 0) {
        Fail("statvfs " + parent);
    }
    // f_favail and f_bavail leave out what is reserved for root, so this is what an ordinary user
    // can fill. Blocks are counted in units of f_frsize.
    const std::uint64_t freeInodes = room.f_favail;
    const std::uint64_t freeBytes = static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize;
    std::printf("free in %s: %.1f GiB, %llu inodes\n", parent.c_str(),
                static_cast<double>(freeBytes) / (1024.0 * 1024 * 1024),
                static_cast<unsigned long long>(freeInodes));
    // Second groups make some three folders a file; folder entries take some
    // 100 bytes a file. Keep a margin of 1 GiB.
    if (freeInodes < 4 * files + 100000 || freeBytes < files * 4096 * 3 + (1ULL << 30)) {
        throw std::runtime_error("not enough room for the fixture");
    }
}

// The lambda keeps its own copies of the program and the options, because it is called after this
// function has returned.
Tool NorvaneTool(const std::string& program, const std::vector<std::string>& options) {
    return {"norvane-sort", [program, options](const Fixture& fixture) {
                std::vector<std::string> command{program};
                command.insert(command.end(), options.begin(), options.end());
                for (const char* option : {"--no-backup", "--quiet"}) {
                    command.emplace_back(option);
                }
                // The log is really written, as its cost is part of the time to be measured.
                command.push_back("--log=" + fixture.log());
                command.push_back(fixture.photos());
                return command;
            }};
}

// Passes just the grouping options and the folder: the floor writes no log and makes no backup, so
// there is nothing to turn off.
Tool FloorTool(const std::vector<std::string>& options) {
    return {"floor", [options](const Fixture& fixture) {
                std::vector<std::string> command{NORVANE_SORT_FLOOR_PROGRAM};
                command.insert(command.end(), options.begin(), options.end());
                command.push_back(fixture.photos());
                return command;
            }};
}

// Sorts one random fixture once and takes the peak memory of that run. The time is printed beside
// it but not judged.
int MeasureMemory(const Settings& settings) {
    const std::uint64_t files = *settings.memoryFiles;
    CheckRoom(settings.parent, files);
    bench::PrintLoad("before");
    std::printf("making %llu files...\n", static_cast<unsigned long long>(files));
    // Making a million files takes a while, so the message must not wait in the buffer until they
    // are done.
    std::fflush(stdout);
    const Measure measure = TimeOnce(NorvaneTool(settings.program, {"--depth=day"}),
                                     settings.parent, Shape::RandomStamps, files);
    const double peakMiB = static_cast<double>(measure.peakKiB) / 1024.0;
    std::printf(
        "norvane-sort over %llu files: %.2f s, peak memory %.1f MiB (goal: under 100 MiB)\n",
        static_cast<unsigned long long>(files), measure.seconds, peakMiB);
    bench::PrintLoad("after");
    // 102,400 KiB is exactly 100 MiB and already misses the goal. A missed goal gives exit status
    // 1, which a script can tell from the 2 of an error.
    return peakMiB < 100 ? 0 : 1;
}

// No --cases means all of them. Otherwise the cases come in the order they were named, and one
// named twice is timed twice.
std::vector<Case> ChosenCases(const Settings& settings) {
    std::vector<Case> all = AllCases();
    if (settings.cases.empty()) {
        return all;
    }
    std::vector<Case> chosen;
    for (const std::string& key : settings.cases) {
        const auto found =
            std::find_if(all.begin(), all.end(), [&](const Case& c) { return c.key == key; });
        if (found == all.end()) {
            throw std::invalid_argument("no such case: " + key);
        }
        chosen.push_back(*found);
    }
    return chosen;
}

// Times exiftool on a fixture like that of the day-random case and prints one line of its own,
// outside the table.
void TimeExiftool(const Settings& settings) {
    const std::optional<std::string> exiftool = FindOnPath("exiftool");
    if (!exiftool) {
        std::printf("exiftool is not installed (Debian: libimage-exiftool-perl); left out\n");
        return;
    }
    // exiftool moves each file to the folder that its date gives in the -d format. "%-m" and "%-d"
    // drop leading zeros, so 9 March 2014 becomes "2014/3/9", the same name that the floor makes.
    // The lambda may refer to `exiftool` because the tool is not used after this function.
    const Tool tool{"exiftool", [&](const Fixture& fixture) {
                        return std::vector<std::string>{*exiftool,
                                                        "-q",
                                                        "-q",
                                                        "-Directory<FileModifyDate",
                                                        "-d",
                                                        fixture.photos() + "/%Y/%-m/%-d",
                                                        fixture.photos()};
                    }};
    // Slow enough that one run says what there is to say.
    const Measure measure = TimeOnce(tool, settings.parent, Shape::RandomStamps, settings.files);
    std::printf("exiftool, day groups, stamps at random: %.3f s\n", measure.seconds);
}

// `field` says which member to take, so wall time and CPU time share this function. It accepts
// members of type double, which leaves out peakKiB; callers go through the peaks themselves.
double MedianOf(const std::vector<Measure>& measures, double Measure::*field) {
    std::vector<double> values;
    for (const Measure& m : measures) {
        values.push_back(m.*field);
    }
    return bench::Median(values);
}

// Times the floor, this build and, if given, an earlier build on each chosen case, then prints one
// row for each case. Every run goes through all the cases before the next run starts, so a passing
// load on the machine is spread over them and does not fall on one case alone.
int CompareTimes(const Settings& settings) {
    CheckRoom(settings.parent, settings.files);
    // Comes before the first fixture is made, so a mistyped case name fails at once.
    std::vector<Case> cases = ChosenCases(settings);
    bench::PrintLoad("before");
    for (int run = 0; run < settings.runs; ++run) {
        for (Case& c : cases) {
            // This order fixes the indexes used below: 0 is the floor, 1 this build and 2 the
            // earlier build.
            std::vector<Tool> tools{FloorTool(c.floorOptions),
                                    NorvaneTool(settings.program, c.sortOptions)};
            if (!settings.earlierProgram.empty()) {
                // The earlier build gets the same options as this one, so in the output only the
                // name tells them apart.
                tools.push_back(NorvaneTool(settings.earlierProgram, c.sortOptions));
                tools.back().name = "earlier build";
            }
            // The first run makes the empty lists; in later runs the size is unchanged and the
            // measures stay.
            c.measures.resize(tools.size());
            // Each goes first in turn, so none always meets another's
            // write-back.
            for (std::size_t turn = 0; turn < tools.size(); ++turn) {
                // With three tools, run 0 takes them as 0, 1, 2 and run 1 as 1, 2, 0. Each result
                // goes to its tool's own list, whatever its turn was.
                const std::size_t which = (turn + static_cast<std::size_t>(run)) % tools.size();
                const Measure measure =
                    TimeOnce(tools[which], settings.parent, c.shape, settings.files);
                c.measures[which].push_back(measure);
                std::printf("  run %d %-34s %-13s %8.3f s  cpu %7.3f s\n", run + 1, c.title.c_str(),
                            tools[which].name.c_str(), measure.seconds, measure.cpuSeconds);
                // Shows progress at once, also when the output goes to a file or a pipe.
                std::fflush(stdout);
            }
        }
    }
    bench::PrintLoad("after");
    const bool earlier = !settings.earlierProgram.empty();
    std::printf("\n%llu files, log on, no backup; medians of %d interleaved runs%s:\n",
                static_cast<unsigned long long>(settings.files), settings.runs,
                earlier ? "; \"earlier\" is the build given with --earlier" : "");
    std::printf("  %-34s %9s %9s %7s %9s %9s %7s %9s", "case", "floor s", "ours s", "ratio",
                "floor cpu", "ours cpu", "ratio", "peak MiB");
    if (earlier) {
        std::printf(" %9s %7s %7s", "earlier s", "ratio", "cpu rt");
    }
    std::printf("\n");
    for (const Case& c : cases) {
        // The ratios below divide medians, so one disturbed run out of three has little effect. A
        // floor of 2.0 s and 2.5 s for this build print as 1.25.
        const double floorWall = MedianOf(c.measures[0], &Measure::seconds);
        const double floorCpu = MedianOf(c.measures[0], &Measure::cpuSeconds);
        const double oursWall = MedianOf(c.measures[1], &Measure::seconds);
        const double oursCpu = MedianOf(c.measures[1], &Measure::cpuSeconds);
        long peak = 0;
        // The peak shown is the highest of all runs, not the median.
        for (const Measure& m : c.measures[1]) {
            peak = std::max(peak, m.peakKiB);
        }
        std::printf("  %-34s %9.3f %9.3f %7.2f %9.3f %9.3f %7.2f %9.1f", c.title.c_str(), floorWall,
                    oursWall, oursWall / floorWall, floorCpu, oursCpu, oursCpu / floorCpu,
                    static_cast<double>(peak) / 1024.0);
        if (earlier) {
            // Both ratios are against the floor and not against this build, so they can be read
            // beside the other ratio columns.
            const double earlierWall = MedianOf(c.measures[2], &Measure::seconds);
            const double earlierCpu = MedianOf(c.measures[2], &Measure::cpuSeconds);
            std::printf(" %9.3f %7.2f %7.2f", earlierWall, earlierWall / floorWall,
                        earlierCpu / floorCpu);
        }
        std::printf("\n");
    }
    // The goals are printed for the reader to compare; missing one does not change the exit
    // status.
    std::printf("goal: wall ratio at most 1.3 (day groups), cpu ratio at most 1.15\n");
    if (settings.exiftool.value_or(false)) {
        TimeExiftool(settings);
    }
    return 0;
}

// Photos by their DateTimeOriginal, videos (which have none) by their
// CreateDate, in local time; the later assignment wins where both exist.
Tool ExiftoolTakenTool(const std::string& exiftool) {
    // The lambda copies the path, because the caller's own string is gone by the time the tool
    // runs. QuickTimeUTC makes exiftool read the time in the MP4 header as UTC, which is how
    // WriteMp4 stores it.
    return {"exiftool", [exiftool](const Fixture& fixture) {
                return std::vector<std::string>{exiftool,
                                                "-q",
                                                "-q",
                                                "-api",
                                                "QuickTimeUTC",
                                                "-Directory<CreateDate",
                                                "-Directory<DateTimeOriginal",
                                                "-d",
                                                fixture.photos() + "/%Y/%-m/%-d",
                                                fixture.photos()};
            }};
}

// Times the same program twice on equal media fixtures, once by modification time and once by date
// taken, so the ratio shows what reading the dates costs. exiftool joins in if it is installed and
// not turned off.
int CompareDateTaken(const Settings& settings) {
    // 10,000 photos bring 200 videos; fewer than 50 photos bring none.
    const std::uint64_t videos = settings.files / 50;
    CheckRoom(settings.parent, settings.files + videos);
    // A fixture without files, used for its temporary folder: the sample originals go there and
    // are removed with it when this function ends.
    const Fixture scratch(settings.parent, Shape::RandomStamps, 0);
    const bench::MediaSamples samples(scratch.photos());
    // Without ffmpeg there is no video sample, so the number of videos must drop to 0, or the
    // fixture would ask for copies of nothing.
    const Media media{&samples, samples.hasVideo() ? videos : 0};
    std::vector<Tool> tools{NorvaneTool(settings.program, {"--time=modified", "--depth=day"}),
                            NorvaneTool(settings.program, {"--time=taken", "--depth=day"})};
    tools[0].name = "norvane-sort --time=modified";
    tools[1].name = "norvane-sort --time=taken";
    std::optional<Tool> exiftool;
    if (settings.exiftool.value_or(true)) {
        if (std::optional<std::string> program = FindOnPath("exiftool")) {
            exiftool = ExiftoolTakenTool(*program);
        } else {
            std::printf("exiftool is not installed (Debian: libimage-exiftool-perl); left out\n");
        }
    }
    bench::PrintLoad("before");
    // One list more than there are tools: the last is for exiftool and stays empty when it does
    // not run.
    std::vector<std::vector<Measure>> measures(tools.size() + 1);
    for (int run = 0; run < settings.runs; ++run) {
        std::vector<const Tool*> turns{&tools[0], &tools[1]};
        if (exiftool && run == 0) {
            // Slow enough that one run says what there is to say.
            turns.push_back(&*exiftool);
        }
        for (std::size_t turn = 0; turn < turns.size(); ++turn) {
            // In run 0 the order is the list's own, so exiftool, if present, is index 2. From run
            // 1 on there are two entries that swap turns, and the indexes 0 and 1 still mean the
            // same tools.
            const std::size_t which = (turn + static_cast<std::size_t>(run)) % turns.size();
            const Measure measure = TimeOnce(*turns[which], settings.parent, Shape::RandomStamps,
                                             settings.files, media);
            measures[which].push_back(measure);
            std::printf("  run %d %-28s %8.3f s  cpu %7.3f s\n", run + 1,
                        turns[which]->name.c_str(), measure.seconds, measure.cpuSeconds);
            std::fflush(stdout);
        }
    }
    bench::PrintLoad("after");
    std::printf("\n%llu JPEGs and %llu MP4s, one flat folder, nested by day, no backup; medians:\n",
                static_cast<unsigned long long>(settings.files),
                static_cast<unsigned long long>(media.videos));
    // Keeps the empty third list out of the table when exiftool did not run.
    const std::size_t timed = exiftool ? 3 : 2;
    for (std::size_t i = 0; i < timed; ++i) {
        long peak = 0;
        for (const Measure& m : measures[i]) {
            peak = std::max(peak, m.peakKiB);
        }
        std::printf("  %-28s %8.3f s  cpu %7.3f s  peak %7.1f MiB  (%zu run%s)\n",
                    (i < 2 ? tools[i] : *exiftool).name.c_str(),
                    MedianOf(measures[i], &Measure::seconds),
                    MedianOf(measures[i], &Measure::cpuSeconds), static_cast<double>(peak) / 1024.0,
                    measures[i].size(), measures[i].size() == 1 ? "" : "s");
    }
    // Used in both ratios: above the line in taken / modified, and below it in exiftool / taken.
    // That is why one goal is an upper limit and the other a lower one.
    const double taken = MedianOf(measures[1], &Measure::seconds);
    std::printf("taken / modified = %.2f (goal: at most 3)\n",
                taken / MedianOf(measures[0], &Measure::seconds));
    if (exiftool) {
        std::printf("exiftool / taken = %.1f (goal: at least 20)\n",
                    MedianOf(measures[2], &Measure::seconds) / taken);
    }
    return 0;
}

// The same job by exiftool's own rules, the later assignment winning where
// it has a value: the file's modification date, then the date in an
// IMG_YYYYMMDD_hhmmss name, then DateTimeOriginal. It has no rule for an
// export's JSON file, which it sorts by its modification date like any
// other file, as it does the photo beside it.
Tool ExiftoolSourcesTool(const std::string& exiftool) {
    return {
        "exiftool", [exiftool](const Fixture& fixture) {
            const std::string byName =
                "-Directory<" + fixture.photos() +
                R"(/${FileName;$_=undef unless s/^IMG_(\d{4})(\d\d)(\d\d)_.*/$1."\/".($2+0)."\/".($3+0)/e})";
            return std::vector<std::string>{exiftool,
                                            "-q",
                                            "-q",
                                            "-ext",
                                            "*",
                                            "-Directory<FileModifyDate",
                                            byName,
                                            "-Directory<DateTimeOriginal",
                                            "-d",
                                            fixture.photos() + "/%Y/%-m/%-d",
                                            fixture.photos()};
        }};
}

// --time=taken over photos of which a third are dated only by their names
// and a tenth only by an export's JSON file, beside the sort by
// modification time of the same folder, and exiftool by its own rules.
int CompareDateSources(const Settings& settings) {
    CheckRoom(settings.parent, settings.files + settings.files / 10);
    const Fixture scratch(settings.parent, Shape::RandomStamps, 0);
    const bench::MediaSamples samples(scratch.photos());
    Media media{&samples, 0, true};
    std::vector<Tool> tools{NorvaneTool(settings.program, {"--time=modified", "--depth=day"}),
                            NorvaneTool(settings.program, {"--time=taken", "--depth=day"})};
    tools[0].name = "norvane-sort --time=modified";
    tools[1].name = "norvane-sort --time=taken";
    std::optional<Tool> exiftool;
    if (settings.exiftool.value_or(true)) {
        if (std::optional<std::string> program = FindOnPath("exiftool")) {
            exiftool = ExiftoolSourcesTool(*program);
        } else {
            std::printf("exiftool is not installed (Debian: libimage-exiftool-perl); left out\n");
        }
    }
    bench::PrintLoad("before");
    std::vector<std::vector<Measure>> measures(tools.size() + 1);
    for (int run = 0; run < settings.runs; ++run) {
        std::vector<const Tool*> turns{&tools[0], &tools[1]};
        if (exiftool && run == 0) {
            turns.push_back(&*exiftool);  // slow enough that one run says it
        }
        for (std::size_t turn = 0; turn < turns.size(); ++turn) {
            const std::size_t which = (turn + static_cast<std::size_t>(run)) % turns.size();
            const Measure measure = TimeOnce(*turns[which], settings.parent, Shape::RandomStamps,
                                             settings.files, media);
            measures[which].push_back(measure);
            std::printf("  run %d %-28s %8.3f s  cpu %7.3f s\n", run + 1,
                        turns[which]->name.c_str(), measure.seconds, measure.cpuSeconds);
            std::fflush(stdout);
        }
    }
    bench::PrintLoad("after");
    std::printf(
        "\n%llu photos (a third dated by name, %llu by an export's JSON file), one flat "
        "folder, nested by day, no backup; medians:\n",
        static_cast<unsigned long long>(settings.files),
        static_cast<unsigned long long>(SidecarCount(settings.files, media)));
    const std::size_t timed = exiftool ? 3 : 2;
    for (std::size_t i = 0; i < timed; ++i) {
        std::printf("  %-28s %8.3f s  cpu %7.3f s  (%zu run%s)\n",
                    (i < 2 ? tools[i] : *exiftool).name.c_str(),
                    MedianOf(measures[i], &Measure::seconds),
                    MedianOf(measures[i], &Measure::cpuSeconds), measures[i].size(),
                    measures[i].size() == 1 ? "" : "s");
    }
    const double taken = MedianOf(measures[1], &Measure::seconds);
    std::printf("taken / modified = %.2f (goal: at most 1.5)\n",
                taken / MedianOf(measures[0], &Measure::seconds));
    if (exiftool) {
        std::printf("exiftool / taken = %.1f\n", MedianOf(measures[2], &Measure::seconds) / taken);
    }
    return 0;
}

}  // namespace

// norvane-sort --dry-run over the day-random folder, beside the floor's
// sort of the same folder: the dry run lists, reads the stamps and looks at
// each destination, and moves nothing.
int CompareDryRun(const Settings& settings) {
    // The dry run makes no group folders, but the floor's sort beside it does, so the room is
    // checked as for any sort.
    CheckRoom(settings.parent, settings.files);
    bench::PrintLoad("before");
    Tool dryRun = NorvaneTool(settings.program, {"--depth=day", "--dry-run"});
    dryRun.name = "norvane-sort --dry-run";
    // Makes TimeOnce expect all files still unsorted, so a dry run that moved a file would fail
    // the bench.
    dryRun.sorts = false;
    // The order matters for the ratio at the end, which divides entry 1 by entry 0.
    const std::vector<Tool> tools{FloorTool({"--depth=day"}), dryRun};
    std::vector<std::vector<Measure>> measures(tools.size());
    for (int run = 0; run < settings.runs; ++run) {
        for (std::size_t i = 0; i < tools.size(); ++i) {
            measures[i].push_back(
                TimeOnce(tools[i], settings.parent, Shape::RandomStamps, settings.files));
        }
    }
    std::printf("%llu files, day groups, stamps at random; median of %d runs:\n",
                static_cast<unsigned long long>(settings.files), settings.runs);
    for (std::size_t i = 0; i < tools.size(); ++i) {
        // The peaks are turned into doubles for the median. Unlike the other tables, this one
        // shows the median peak and not the highest.
        std::vector<double> peaks;
        for (const Measure& measure : measures[i]) {
            peaks.push_back(static_cast<double>(measure.peakKiB));
        }
        std::printf("  %-24s %8.3f s wall  %8.3f s CPU  peak %7.1f MiB\n", tools[i].name.c_str(),
                    MedianOf(measures[i], &Measure::seconds),
                    MedianOf(measures[i], &Measure::cpuSeconds), bench::Median(peaks) / 1024.0);
    }
    std::printf(
        "dry run / floor = %.2f in wall time\n",
        MedianOf(measures[1], &Measure::seconds) / MedianOf(measures[0], &Measure::seconds));
    bench::PrintLoad("after");
    return 0;
}

// norvane-sort --undo of a sort of the day-random folder, beside that sort
// and the floor's sort of the same folder: the undo reads the run's journal,
// checks each item and renames it back, and removes the group folders.
int CompareUndo(const Settings& settings) {
    CheckRoom(settings.parent, settings.files);
    bench::PrintLoad("before");
    const Tool floor = FloorTool({"--depth=day"});
    const Tool sort = NorvaneTool(settings.program, {"--depth=day"});
    std::vector<Measure> floors;
    std::vector<Measure> sorts;
    std::vector<Measure> undos;
    for (int run = 0; run < settings.runs; ++run) {
        // The floor gets a fixture of its own, which is gone again before the one for the sort and
        // the undo is made.
        floors.push_back(TimeOnce(floor, settings.parent, Shape::RandomStamps, settings.files));
        // Built here and not through TimeOnce, which would remove the folder after the sort. The
        // undo needs that same folder and the journal the sort left in the fixture's state folder.
        Fixture fixture(settings.parent, Shape::RandomStamps, settings.files);
        ::sync();
        LetTheClockPassASecond();
        sorts.push_back(Run(sort.command(fixture), fixture));
        ::sync();
        // Run gives both commands the same XDG_STATE_HOME, which is how the undo gets to the
        // journal of the sort before it.
        undos.push_back(
            Run({settings.program, "--undo", "--quiet", "--log=" + fixture.log(), fixture.photos()},
                fixture));
        const auto [all, unsorted] = CountFiles(fixture.photos());
        // The reverse of the check after a sort: all files must still exist and none may be left
        // in a folder named with digits.
        if (all != settings.files || unsorted != settings.files) {
            std::fprintf(stderr, "the undo left %llu of %llu files in group folders\n",
                         static_cast<unsigned long long>(all - unsorted),
                         static_cast<unsigned long long>(settings.files));
            throw std::runtime_error("the undo did not take every file back");
        }
    }
    std::printf("%llu files, day groups, stamps at random; median of %d runs:\n",
                static_cast<unsigned long long>(settings.files), settings.runs);
    // Pointers to the lists, so that the table does not copy the measures.
    const std::pair<const char*, const std::vector<Measure>*> rows[] = {
        {"floor (sorts)", &floors}, {"norvane-sort", &sorts}, {"norvane-sort --undo", &undos}};
    for (const auto& [name, measures] : rows) {
        std::printf("  %-24s %8.3f s wall  %8.3f s CPU\n", name,
                    MedianOf(*measures, &Measure::seconds),
                    MedianOf(*measures, &Measure::cpuSeconds));
    }
    const double undo = MedianOf(undos, &Measure::seconds);
    std::printf("undo / floor = %.2f, undo / sort = %.2f in wall time\n",
                undo / MedianOf(floors, &Measure::seconds),
                undo / MedianOf(sorts, &Measure::seconds));
    bench::PrintLoad("after");
    return 0;
}

// The journals --list-runs reads, made by one build (each build keeps them
// in its own form): of one sort of --files files, and a hundred of sorts of
// 1,000 files each, which one state folder holds.
struct ListRunsFixtures {
    std::unique_ptr<Fixture> big;
    std::unique_ptr<Fixture> many;
    std::uintmax_t bytes = 0;  // the hundred journals'
};

ListRunsFixtures MakeListRunsFixtures(const Settings& settings, const std::string& program) {
    ListRunsFixtures made;
    const Tool sort = NorvaneTool(program, {"--depth=day"});
    made.big = std::make_unique<Fixture>(settings.parent, Shape::RandomStamps, settings.files);
    LetTheClockPassASecond();
    Run(sort.command(*made.big), *made.big);
    made.many = std::make_unique<Fixture>(settings.parent, Shape::RandomStamps, 1000);
    LetTheClockPassASecond();
    Run(sort.command(*made.many), *made.many);
    const std::string runs = made.many->stateHome() + "/norvane/runs";
    for (int i = 1; i < 100; ++i) {
        Fixture other(settings.parent, Shape::RandomStamps, 1000);
        LetTheClockPassASecond();
        Run(sort.command(other), other);
        const std::string otherRuns = other.stateHome() + "/norvane/runs";
        for (const auto& journal : std::filesystem::directory_iterator(otherRuns)) {
            std::filesystem::rename(journal.path(),
                                    runs + "/" + journal.path().filename().string());
        }
    }
    for (const auto& journal : std::filesystem::directory_iterator(runs)) {
        made.bytes += journal.file_size();
    }
    return made;
}

// norvane-sort --list-runs, which reads the journals: over the journal of
// one sort of --files files, and over a hundred journals of sorts of 1,000
// files each, beside the --earlier build over the journals it made itself.
int CompareListRuns(const Settings& settings) {
    std::vector<std::string> programs{settings.program};
    if (!settings.earlierProgram.empty()) {
        programs.push_back(settings.earlierProgram);
    }
    CheckRoom(settings.parent, programs.size() * (settings.files + 100 * 1000));
    bench::PrintLoad("before");
    std::vector<ListRunsFixtures> fixtures;
    for (const std::string& program : programs) {
        fixtures.push_back(MakeListRunsFixtures(settings, program));
    }
    std::printf("norvane-sort --list-runs, median of %d runs:\n", settings.runs);
    const std::pair<const char*, std::unique_ptr<Fixture> ListRunsFixtures::*> cases[] = {
        {"one run of --files", &ListRunsFixtures::big},
        {"100 runs of 1,000", &ListRunsFixtures::many}};
    for (const auto& [name, fixture] : cases) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            std::vector<Measure> measures;
            const Fixture& made = *(fixtures[p].*fixture);
            for (int run = 0; run < settings.runs; ++run) {
                measures.push_back(Run({programs[p], "--list-runs", made.photos()}, made));
            }
            std::vector<double> peaks;
            for (const Measure& measure : measures) {
                peaks.push_back(static_cast<double>(measure.peakKiB));
            }
            std::printf("  %-20s %-8s %8.1f ms wall  %8.1f ms CPU  peak %7.1f MiB\n", name,
                        p == 0 ? "this" : "earlier", 1000 * MedianOf(measures, &Measure::seconds),
                        1000 * MedianOf(measures, &Measure::cpuSeconds),
                        bench::Median(peaks) / 1024.0);
        }
    }
    std::printf("(%llu files in the one run)\n", static_cast<unsigned long long>(settings.files));
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::printf("the hundred journals, as the %s build keeps them: %.1f MB\n",
                    p == 0 ? "this" : "earlier", static_cast<double>(fixtures[p].bytes) / 1e6);
    }
    bench::PrintLoad("after");
    return 0;
}

int main(int argc, char** argv) {
    try {
        const Settings settings = ReadArguments(argc, argv);
        if (settings.dateTaken) {
            return CompareDateTaken(settings);
        }
        if (settings.dateSources) {
            return CompareDateSources(settings);
        }
        if (settings.dryRun) {
            return CompareDryRun(settings);
        }
        if (settings.undo) {
            return CompareUndo(settings);
        }
        if (settings.listRuns) {
            return CompareListRuns(settings);
        }
        return settings.memoryFiles ? MeasureMemory(settings) : CompareTimes(settings);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "norvane_sort_bench: %s\n", e.what());
        return 2;
    }
}
