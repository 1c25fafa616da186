#pragma once

// What sort of thing an item is, for the {kind} and {ext} of a folder
// template: by its extension, and for a file whose extension names no kind,
// by its first bytes.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace norvane {

// The names {kind} writes, in the order of the choices.
inline constexpr std::array<std::string_view, 5> kItemKindNames{"Photos", "Videos", "Audio",
                                                                "Documents", "Other"};

// "Photos", "Videos", "Audio", "Documents" or "Other" (a folder, a file
// without an extension or with one of no kind listed here).
std::string_view ItemKindOf(std::string_view name, bool isFolder);

// Whether the extension alone names the kind; otherwise the content may.
bool KindKnownByName(std::string_view name, bool isFolder);

// How many first bytes KindByContent looks at.
inline constexpr std::size_t kKindSniffLength = 16;

// The kind the first bytes of a file show (a JPEG, PNG, GIF, TIFF or WebP
// signature, an ISO media file of a picture brand; a video container; an
// audio one; a PDF); none when they show none of these.
std::optional<std::string_view> KindByContent(std::string_view firstBytes);

// The extension in lower case, without its dot; kNoExtension for a folder
// and for a name without one (".bashrc" has none, nor "file.").
inline constexpr std::string_view kNoExtension = "no extension";
std::string LowerCaseExtension(std::string_view name, bool isFolder);

}  // namespace norvane
