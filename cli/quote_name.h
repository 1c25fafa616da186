#pragma once

// Names as `ls` shows them on a terminal (its shell-escape quoting), so a
// line of norvane-sort's output can be pasted into a shell: plain when
// nothing in the name needs quoting, 'in single quotes' for spaces and shell
// characters, "in double quotes" for a name with a single quote and nothing
// else that double quotes would not keep, and $'\n' escapes for characters
// that cannot be shown and bytes that are not UTF-8.

#include <string>
#include <string_view>

namespace norvane::cli {

std::string QuoteLikeLs(std::string_view name);

}  // namespace norvane::cli
