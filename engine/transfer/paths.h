#pragma once

// Path text for the transfer layer: paths split into their levels, compared
// level by level, and the names it makes (temporary names, Keep both names).

#include <cstddef>
#include <string>
#include <vector>

#include "engine/transfer/transfer.h"

namespace norvane::transfer {

// The path of levels [0, count) of `path`: "/" or "." when there are none.
std::string JoinLevels(const SplitPath& path, std::size_t count);
// True when both texts name the same path once repeated '/' and "." levels are
// dropped ("a//b/" and "a/./b" are "a/b").
bool SamePathText(const SplitPath& a, const SplitPath& b);
// How many leading levels of the folders holding `a` and `b` are the same.
std::size_t SharedFolderLevels(const SplitPath& a, const SplitPath& b);
// Appends `name` to `path` as ChildPath does, in place: the levels of a deep
// tree or merge share one path rather than each keeping its own.
void AppendChild(std::string& path, const std::string& name);

}  // namespace norvane::transfer
