#pragma once

// Runs a program as a child process with its output captured, optionally
// killing it with SIGKILL at a chosen moment.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace norvane::reliability {

struct ProcessRequest {
    std::vector<std::string> argv;
    std::vector<std::string> environment;  // NAME=VALUE added to (or replacing) ours
    std::optional<std::chrono::microseconds> killAfter;
    std::chrono::seconds timeout{120};
};

struct ProcessResult {
    bool killed = false;    // ended by SIGKILL (ours, or its own fault seam's)
    bool timedOut = false;  // killed because it ran past the timeout
    int exitCode = -1;      // when it exited
    int signal = 0;         // when a signal ended it
    std::string output;     // standard output and error, interleaved
    std::chrono::microseconds elapsed{0};
};

ProcessResult RunProcess(const ProcessRequest& request);

inline ProcessRequest Request(std::vector<std::string> argv, std::vector<std::string> environment,
                              std::optional<std::chrono::microseconds> killAfter = {}) {
    ProcessRequest request;
    request.argv = std::move(argv);
    request.environment = std::move(environment);
    request.killAfter = killAfter;
    return request;
}

}  // namespace norvane::reliability
