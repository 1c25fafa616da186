/*
 * Starts a program with fork and execve and collects its exit code, ending signal and output. Both
 * output streams go to files in the object's temporary folder, so a program that writes a lot
 * never blocks on a full pipe before Wait reads them. The constructor starts the child, Wait reaps
 * it and reads the files, and the destructor kills a child that was not waited for.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

extern char** environ;

namespace norvane::testing {
namespace {

// Inherited entries named in `changes` are dropped first, so no name appears twice; {"DISPLAY",
// ""} therefore just removes DISPLAY.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (changes.count(name) == 0) {
            merged.push_back(text);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            merged.push_back(name + "=" + value);
        }
    }
    return merged;
}

// The pointers refer into `texts`, which must stay alive and unchanged until execve; the closing
// null marks the end of the array.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void BecomeProgram(const std::string& folder, int inFd, int outFd, int errFd,
                                char* const* argv, char* const* envp) {
    if (inFd < 0) {
        inFd = ::open("/dev/null", O_RDONLY);
    }
    // A failed setup step ends the child with 127, which the parent sees as an ordinary exit code.
    if (inFd < 0 || ::dup2(inFd, STDIN_FILENO) < 0 || ::dup2(outFd, STDOUT_FILENO) < 0 ||
        ::dup2(errFd, STDERR_FILENO) < 0 || ::chdir(folder.c_str()) != 0) {
        ::_exit(127);
    }
    ::execve(argv[0], argv, envp);
    ::_exit(127);
}

int OpenCapture(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "open " + path);
    }
    return fd;
}

}  // namespace

RunningProgram::RunningProgram(const ProgramStart& start) {
    const int outFd = OpenCapture(m_captures / "out");
    const int errFd = OpenCapture(m_captures / "err");

    std::vector<std::string> argTexts{start.program};
    argTexts.insert(argTexts.end(), start.args.begin(), start.args.end());
    std::vector<std::string> envTexts = MergedEnvironment(start.environment);
    // Built before fork, since allocating memory in the child is not async-signal-safe.
    std::vector<char*> argv = Pointers(argTexts);
    std::vector<char*> envp = Pointers(envTexts);

    m_pid = ::fork();
    if (m_pid == 0) {
        BecomeProgram(start.workingFolder, start.inputFd, outFd, errFd, argv.data(), envp.data());
    }
    // Saved now because the close calls may overwrite errno.
    const int forkError = errno;
    ::close(outFd);
    ::close(errFd);
    if (m_pid < 0) {
        throw std::system_error(forkError, std::generic_category(), "fork");
    }
}

RunningProgram::~RunningProgram() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

ProgramResult RunningProgram::Wait() {
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "waitpid");
        }
    }
    // Already reaped: the destructor must not signal a process number that may since have been
    // reused.
    m_pid = -1;
    ProgramResult result;
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    result.out = ReadFile(m_captures / "out");
    result.err = ReadFile(m_captures / "err");
    return result;
}

ProgramResult RunProgram(const ProgramStart& start) {
    return RunningProgram(start).Wait();
}

}  // namespace norvane::testing
