/*
 * Stateless helpers for benchmark programs: system load, a median, a temporary folder and list
 * splitting.
 */
#include "bench/support/bench_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

void PrintLoad(const char* when) {
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) == 3) {
        std::printf("load average %s: %.2f %.2f %.2f (%ld cores)\n", when, load[0], load[1],
                    load[2], ::sysconf(_SC_NPROCESSORS_ONLN));
    }
    std::fflush(stdout);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Needs at least one value; an even count gives the upper middle one, so {1, 2, 3, 4} yields
    // 3.
    return values[values.size() / 2];
}

std::string TemporaryParent() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        // After the last separator find returns npos; clipping it to the size keeps end + 1 from
        // wrapping to 0, which would restart the loop.
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) {
            parts.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

}  // namespace bench
