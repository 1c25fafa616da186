#pragma once

// Runs a program as a script would: its own working folder, standard input
// from /dev/null (so nobody is at a terminal), output captured.

#include <map>
#include <string>
#include <vector>

namespace norvane::testing {

struct ProgramResult {
    int exitCode = -1;  // -1 when it did not exit normally
    int signal = 0;     // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// `environment` entries replace or add variables of this process's
// environment; an empty value removes the variable.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingFolder,
                         const std::map<std::string, std::string>& environment);

}  // namespace norvane::testing
