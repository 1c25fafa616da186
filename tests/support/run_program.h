#pragma once

// Runs a program as a script would: its own working folder, standard input
// from /dev/null (so nobody is at a terminal) unless a terminal is given,
// output captured.

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

namespace norvane::testing {

struct ProgramResult {
    int exitCode = -1;  // -1 when it did not exit normally
    int signal = 0;     // the signal that ended it, if one did
    std::string out;
    std::string err;
};

struct ProgramStart {
    std::string program;
    std::vector<std::string> args;
    std::string workingFolder;
    // Entries replace or add variables of this process's environment; an
    // empty value removes the variable.
    std::map<std::string, std::string> environment;
    int inputFd = -1;  // standard input; -1 for /dev/null
};

class RunningProgram {
public:
    explicit RunningProgram(const ProgramStart& start);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t pid() const { return m_pid; }
    ProgramResult Wait();

private:
    TempDir m_captures;
    pid_t m_pid = -1;
};

ProgramResult RunProgram(const ProgramStart& start);

}  // namespace norvane::testing
