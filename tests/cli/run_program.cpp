/*
 * Runs a program in a child process and returns how it ended and what it wrote. RunProgram opens
 * two capture files, builds the argument and environment lists, forks, waits for the child and
 * then reads the files back. Using files instead of pipes means the child cannot block on a full
 * pipe while the parent waits.
 */
#include "tests/cli/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "tests/support/temp_tree.h"

extern char** environ;

namespace norvane::testing {
namespace {

// Inherited entries named in changes are dropped first and the non-empty ones appended after, so
// no changed name appears twice. With A=0, B=2, C=3 and changes A to 1 and B to empty, the result
// is C=3, A=1.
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

// The pointers refer into texts, which must stay alive and unchanged until the exec. The closing
// null is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void BecomeProgram(const std::string& folder, int outFd, int errFd, char* const* argv,
                                char* const* envp) {
    // dup2 clears close-on-exec on the copies, so the standard streams survive the exec while the
    // capture descriptors themselves close. A failed setup or exec ends as exit code 127.
    const int nullFd = ::open("/dev/null", O_RDONLY);
    if (nullFd < 0 || ::dup2(nullFd, STDIN_FILENO) < 0 || ::dup2(outFd, STDOUT_FILENO) < 0 ||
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

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingFolder,
                         const std::map<std::string, std::string>& environment) {
    TempDir captures;
    const std::string outPath = captures / "out";
    const std::string errPath = captures / "err";
    const int outFd = OpenCapture(outPath);
    const int errFd = OpenCapture(errPath);

    std::vector<std::string> argTexts{program};
    argTexts.insert(argTexts.end(), args.begin(), args.end());
    std::vector<std::string> envTexts = MergedEnvironment(environment);
    std::vector<char*> argv = Pointers(argTexts);
    std::vector<char*> envp = Pointers(envTexts);

    // Both lists are built before this point because allocating memory in the child is not
    // async-signal-safe.
    const pid_t child = ::fork();
    if (child == 0) {
        BecomeProgram(workingFolder, outFd, errFd, argv.data(), envp.data());
    }
    ::close(outFd);
    ::close(errFd);
    if (child < 0) {
        throw std::system_error(errno, std::generic_category(), "fork");
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so EINTR just waits again.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "waitpid");
        }
    }
    ProgramResult result;
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

}  // namespace norvane::testing
