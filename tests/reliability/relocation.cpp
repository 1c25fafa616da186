/*
 * Decides whether one relative path could have become another through sorting. Both paths are
 * split at '/', and a recursive match then walks them side by side, letting the new path hold
 * extra all-digit components and letting paired names differ only in the permitted ways. Nothing
 * here reads the file system or keeps state. The components are views into the caller's strings,
 * not copies.
 */
#include "tests/reliability/relocation.h"

#include <string>
#include <vector>

namespace norvane::reliability {
namespace {

std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('/', start);
        parts.push_back(path.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

bool IsKeepBothWithSuffix(std::string_view candidate, std::string_view stem,
                          std::string_view extension) {
    // Tested first so that the subtractions below cannot wrap; 4 is the length of the shortest
    // suffix, " (2)".
    if (candidate.size() < stem.size() + extension.size() + 4) {
        return false;
    }
    if (candidate.substr(0, stem.size()) != stem ||
        candidate.substr(candidate.size() - extension.size()) != extension) {
        return false;
    }
    const std::string_view middle =
        candidate.substr(stem.size(), candidate.size() - stem.size() - extension.size());  // " (N)"
    if (middle.size() < 4 || middle.substr(0, 2) != " (" || middle.back() != ')') {
        return false;
    }
    // For "photo (12).jpg" the middle is " (12)", and dropping two characters in front and one
    // behind leaves "12". Counting starts at 2 without leading zeros, so (0), (1) and (02) are
    // refused.
    const std::string_view number = middle.substr(2, middle.size() - 3);
    return IsAllDigits(number) && number != "0" && number != "1" && number.front() != '0';
}

bool ComponentMatches(std::string_view before, std::string_view after, bool isLastFile,
                      bool renamed) {
    if (before == after || IsKeepBothNameOf(after, before) || (isLastFile && renamed)) {
        return true;
    }
    // A subfolder moved in the joined layout: "2011314" + "Trip".
    if (!isLastFile && after.size() > before.size() &&
        after.substr(after.size() - before.size()) == before &&
        IsAllDigits(after.substr(0, after.size() - before.size()))) {
        return true;
    }
    return false;
}

bool Matches(const std::vector<std::string_view>& before, std::size_t i,
             const std::vector<std::string_view>& after, std::size_t j, bool isFolder,
             bool renamed) {
    // Both paths must run out together, so a missing component or an extra one after the last
    // match is refused.
    if (i == before.size() || j == after.size()) {
        return i == before.size() && j == after.size();
    }
    const bool isLastFile = i + 1 == before.size() && !isFolder;
    // A failed pairing falls through to the group folder case. With `renamed`, "a.jpg" to
    // "2020/x.jpg" first takes "2020" as the new file name, fails on the rest, then skips "2020"
    // and pairs "x.jpg".
    if (ComponentMatches(before[i], after[j], isLastFile, renamed) &&
        Matches(before, i + 1, after, j + 1, isFolder, renamed)) {
        return true;
    }
    // A group folder inserted before this component.
    return IsAllDigits(after[j]) && Matches(before, i, after, j + 1, isFolder, renamed);
}

}  // namespace

bool IsAllDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool IsKeepBothNameOf(std::string_view candidate, std::string_view original) {
    if (IsKeepBothWithSuffix(candidate, original, {})) {
        return true;
    }
    const std::size_t dot = original.rfind('.');
    // A leading dot starts a hidden name, not an extension, so ".profile" only matches with the
    // suffix at its very end.
    if (dot == std::string_view::npos || dot == 0) {
        return false;
    }
    return IsKeepBothWithSuffix(candidate, original.substr(0, dot), original.substr(dot));
}

bool IsAllowedRelocation(std::string_view before, std::string_view after, bool isFolder,
                         bool renamed) {
    return Matches(Components(before), 0, Components(after), 0, isFolder, renamed);
}

}  // namespace norvane::reliability
