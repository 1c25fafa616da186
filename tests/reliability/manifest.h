#pragma once

// A manifest of a tree: every entry below a root with what identifies its
// contents, taken before a run and compared after it.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::reliability {

enum class EntryType {
    File,
    Folder,
    Link,
    Fifo,
    Other,
};

struct ManifestEntry {
    EntryType type = EntryType::Other;
    std::uint64_t size = 0;
    std::string sha256;      // regular files only, lower-case hex
    std::string linkTarget;  // links only
    mode_t mode = 0;         // permission bits
    std::int64_t modifiedNs = 0;
};

// Relative path bytes ('/' between components, no leading '/') to entry.
using Manifest = std::map<std::string, ManifestEntry>;

// Walks `root` without following links (mount points below it are crossed),
// by folder descriptors so that paths longer than the system's limit are
// still read. The root itself is not listed. A folder that cannot be read
// is listed with nothing below it.
Manifest TakeManifest(const std::string& root);

// The names in the open folder, "." and ".." left out, in the order listed.
std::vector<std::string> NamesIn(int dirFd);

// SHA-256 of a whole file, or of a byte string.
std::string Sha256OfFile(int dirFd, const char* name);
std::string Sha256OfBytes(std::string_view bytes);

// What must survive of an entry: type and contents, not its place or times.
std::string ContentKey(const ManifestEntry& entry);
std::string Describe(const ManifestEntry& entry);

// True when a component of the relative path is a transfer temporary
// (".norvane-part-..."), which may legitimately hold partial data.
bool IsTemporaryPath(std::string_view relativePath);
inline constexpr std::string_view kTemporaryPrefix = ".norvane-part-";

// A printable form of path bytes for reports: C escapes for control and
// non-ASCII bytes.
std::string Printable(std::string_view bytes);

}  // namespace norvane::reliability
