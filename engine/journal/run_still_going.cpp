#include "engine/journal/run_still_going.h"

#include <signal.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace norvane::journal {
namespace {

// The program a live process runs, by the name of its executable; empty
// when it cannot be read (another user's process, or gone).
std::string ProgramOf(long pid) {
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char target[4096];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) {
        return {};
    }
    std::string_view path(target, static_cast<std::size_t>(length));
    // A program replaced since it started reads "... (deleted)".
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.substr(path.size() - kDeleted.size()) == kDeleted) {
        path.remove_suffix(kDeleted.size());
    }
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool IsNorvaneProgram(std::string_view name) {
    return name == "Norvane" || name.substr(0, 12) == "norvane-sort";
}

// When the process started, in seconds since 1970 (UTC); none when it
// cannot be read.
std::optional<std::int64_t> ProcessStartSeconds(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return std::nullopt;
    }
    // The name in parentheses may hold spaces: fields are counted after it.
    const auto close = line.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    unsigned long long ticksAfterBoot = 0;
    // The state is the third field; the start time the twenty-second.
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 22) {
            ticksAfterBoot = std::strtoull(field.c_str(), nullptr, 10);
        }
    }
    std::ifstream kernel("/proc/stat");
    std::int64_t bootSeconds = -1;
    while (std::getline(kernel, line)) {
        if (line.rfind("btime ", 0) == 0) {
            bootSeconds = std::strtoll(line.c_str() + 6, nullptr, 10);
        }
    }
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (bootSeconds < 0 || ticksPerSecond <= 0) {
        return std::nullopt;
    }
    return bootSeconds + static_cast<std::int64_t>(ticksAfterBoot) / ticksPerSecond;
}

// "2026-12-15T11:57:31.123456789Z" in seconds since 1970.
std::optional<std::int64_t> RunStartSeconds(const std::string& started) {
    struct tm fields {};
    if (started.size() < 19 ||
        ::strptime(started.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &fields) == nullptr) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(::timegm(&fields));
}

}  // namespace

bool RunMayStillBeGoing(const RunSummary& run) {
    if (run.end || run.start.pid <= 0 || run.start.pid == ::getpid()) {
        return false;
    }
    const auto pid = static_cast<pid_t>(run.start.pid);
    if (::kill(pid, 0) != 0 && errno != EPERM) {
        return false;
    }
    // A process that cannot be looked at belongs to someone else, and runs
    // are journaled per user.
    if (!IsNorvaneProgram(ProgramOf(static_cast<long>(pid)))) {
        return false;
    }
    // A process that started after the run did only has its number again.
    const std::optional<std::int64_t> processStart = ProcessStartSeconds(static_cast<long>(pid));
    const std::optional<std::int64_t> runStart = RunStartSeconds(run.start.started);
    return !processStart || !runStart || *processStart <= *runStart + 1;
}

}  // namespace norvane::journal
