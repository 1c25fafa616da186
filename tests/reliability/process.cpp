/*
 * Starts one child program with its input from /dev/null and its output in an in-memory file, then
 * polls until it ends, killing it at a requested moment or at the deadline. RunProcess first
 * builds the merged environment and the pointer arrays, which borrow from local string vectors
 * that must outlive the spawn. The output is read only after the child has been reaped, and the
 * wait status is then split into exit code or signal.
 */
#include "tests/reliability/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace norvane::reliability {
namespace {

// One of our variables is dropped when `extra` names it, so A=1, B=2 with extra A=3 gives B=2,
// A=3. Duplicates within `extra` itself are kept.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& added : extra) {
            if (added.substr(0, added.find('=')) == name) {
                replaced = true;
            }
        }
        if (!replaced) {
            merged.push_back(text);
        }
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// The pointers borrow from `strings`, which must not be resized or destroyed while they are in
// use. The closing null is how exec finds the end of the array.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The child wrote through a duplicate of this descriptor and so moved the shared offset to the
// end; without the rewind nothing would be read. End of file and a read error both return what was
// collected so far.
std::string ReadAll(int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

ProcessResult RunProcess(const ProcessRequest& request) {
    std::vector<std::string> argv = request.argv;
    std::vector<std::string> environment = MergedEnvironment(request.environment);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> environmentPointers = Pointers(environment);

    // A file, unlike a pipe, never blocks a child that writes a lot while nobody reads. The
    // close-on-exec flag does not carry over to the copies made on 1 and 2.
    const int outputFd = ::memfd_create("norvane-output", MFD_CLOEXEC);
    if (outputFd < 0) {
        throw std::runtime_error("memfd_create failed");
    }
    // posix_spawn rather than fork: the suites start thousands of runs and a
    // vfork-style start costs far less.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
    const auto started = std::chrono::steady_clock::now();
    pid_t child = -1;
    // There is no PATH search, so argv[0] must be a path. The error comes back as the result, not
    // in errno.
    const int spawnError = ::posix_spawn(&child, argvPointers[0], &actions, nullptr,
                                         argvPointers.data(), environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) {
        ::close(outputFd);
        throw std::runtime_error("cannot run " + argv[0] + ": " + std::strerror(spawnError));
    }

    ProcessResult result;
    const auto deadline = started + request.timeout;
    std::optional<std::chrono::steady_clock::time_point> killAt;
    if (request.killAfter) {
        killAt = started + *request.killAfter;
    }
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (killAt && now >= *killAt) {
            ::kill(child, SIGKILL);
            // Cleared so that the signal is sent once; the next turns of the loop reap the child.
            killAt.reset();
            continue;
        }
        if (now >= deadline) {
            // The blocking wait collects the killed child, so a timed-out run normally reports
            // `killed` as well.
            result.timedOut = true;
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        // With 50 microseconds left before the kill, the sleep is 50 instead of 200, which keeps
        // the kill close to its moment.
        auto pause = std::chrono::microseconds(200);
        if (killAt) {
            pause = std::min(pause,
                             std::chrono::duration_cast<std::chrono::microseconds>(*killAt - now));
        }
        std::this_thread::sleep_for(pause);
    }
    result.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
        result.killed = result.signal == SIGKILL;
    }
    result.output = ReadAll(outputFd);
    ::close(outputFd);
    return result;
}

}  // namespace norvane::reliability
