#pragma once

// Where a run may legitimately have put an item: below the folder that held
// it, inside group folders (all-digit components, nested or joined), as a
// moved subfolder whose joined group name is prefixed to its name, and under
// a "Keep both" name ("name (2).ext", "Trip (2)"). Repeated runs may add more
// group levels. The rule is structural, independent of the time stamps, so it
// holds for a run cut off at any point and for any number of runs.

#include <string_view>

namespace norvane::reliability {

bool IsAllDigits(std::string_view text);

// "photo (2).jpg" of "photo.jpg", "Trip (3)" of "Trip".
bool IsKeepBothNameOf(std::string_view candidate, std::string_view original);

// True when relative path `after` is a place a run may move relative path
// `before` to (or `before` itself). A folder (`isFolder`) may also go beside
// its group folder with the joined group in front of its name ("2020Trip").
// A run that renames files (`renamed`) may give a file any name there.
bool IsAllowedRelocation(std::string_view before, std::string_view after, bool isFolder = false,
                         bool renamed = false);

}  // namespace norvane::reliability
