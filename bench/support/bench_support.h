#pragma once

// What every benchmark here needs beside its own work: the load it ran
// under, medians, where to make fixtures, and comma lists from the command
// line.

#include <string>
#include <vector>

namespace bench {

// Prints the load averages and the number of cores, "before" or "after".
void PrintLoad(const char* when);

double Median(std::vector<double> values);

// $TMPDIR, or /tmp.
std::string TemporaryParent();

// "a,b,,c" -> {"a", "b", "c"}.
std::vector<std::string> Split(const std::string& text, char separator);

}  // namespace bench
