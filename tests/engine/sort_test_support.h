#pragma once

// The run log read back as lines, for the walk and run tests.

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_tree.h"

namespace norvane::testing {

// The lines of the log at `path` (CR LF removed); none when it does not exist.
inline std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    if (::access(path.c_str(), F_OK) != 0) {
        return lines;
    }
    const std::string text = ReadFile(path);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start != text.size()) {
        lines.push_back(text.substr(start) + "<no line end>");
    }
    return lines;
}

}  // namespace norvane::testing
