#include "engine/undo/run_still_going.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace norvane::undo {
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

}  // namespace

bool RunMayStillBeGoing(const journal::RunSummary& run) {
    if (run.end || run.start.pid <= 0 || run.start.pid == ::getpid()) {
        return false;
    }
    const auto pid = static_cast<pid_t>(run.start.pid);
    if (::kill(pid, 0) != 0 && errno != EPERM) {
        return false;
    }
    const std::string program = ProgramOf(static_cast<long>(pid));
    // A process that cannot be looked at belongs to someone else, and runs
    // are journaled per user.
    return IsNorvaneProgram(program);
}

}  // namespace norvane::undo
