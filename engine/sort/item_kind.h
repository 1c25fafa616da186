#pragma once

// What sort of thing an item is, for the {kind} and {ext} of a folder
// template: by its extension.

#include <array>
#include <string>
#include <string_view>

namespace norvane {

// The names {kind} writes, in the order of the choices.
inline constexpr std::array<std::string_view, 5> kItemKindNames{"Photos", "Videos", "Audio",
                                                                "Documents", "Other"};

// "Photos", "Videos", "Audio", "Documents" or "Other" (a folder, a file
// without an extension or with one of no kind listed here).
std::string_view ItemKindOf(std::string_view name, bool isFolder);

// The extension in lower case, without its dot; kNoExtension for a folder
// and for a name without one (".bashrc" has none, nor "file.").
inline constexpr std::string_view kNoExtension = "no extension";
std::string LowerCaseExtension(std::string_view name, bool isFolder);

}  // namespace norvane
