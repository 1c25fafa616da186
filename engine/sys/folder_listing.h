#pragma once

// Our own folder listing: the whole folder is read first and sorted by name,
// so that nothing the caller then creates in the folder is ever met in the
// same listing, and the order is the same on every file system.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/file_identity.h"
#include "engine/core/folder_entry.h"
#include "engine/core/part_names.h"

namespace norvane {

// The kind the listing itself reports for a name, before any stat.
enum class ListedKind : std::uint8_t {
    Unknown,  // the file system did not say
    Folder,   // a real directory
    Other,    // a file, a link or anything else
};

// Which stamps a listing reads: asking the file system for no more than is
// used spares it work where a stamp costs something (an access time over the
// network).
struct StampsWanted {
    bool created = true;
    bool lastWritten = true;
    bool lastAccessed = true;
};

// The entries of one folder, without "." and "..", sorted by their names'
// bytes. The folder stays open while the listing lives, so the entries are
// read relative to it and never through a link swapped in for it later.
class FolderListing {
public:
    // Lists the folder at `folderPath` as given (links in the path are
    // followed). `folderPath` should end with '/': entries' full paths are
    // `folderPath` followed by the name.
    static FolderListing Open(const std::string& folderPath);
    // Lists the subfolder `name` of the open folder `parentFd`; fails with
    // ENOTDIR (not ELOOP) when `name` is a link or not a folder.
    static FolderListing OpenSubfolder(int parentFd, const std::string& name,
                                       const std::string& folderPath);

    FolderListing(FolderListing&& other) noexcept;
    FolderListing& operator=(FolderListing&& other) noexcept;
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;
    ~FolderListing();

    // Why the folder could not be opened or read; such a folder lists no entry.
    std::error_code error() const { return m_error; }
    int fd() const { return m_fd; }
    const std::string& folderPath() const { return m_folderPath; }

    std::size_t size() const { return m_names.size(); }
    std::string_view name(std::size_t index) const;
    ListedKind kind(std::size_t index) const { return m_names[index].kind; }

    // For a walk deeper than it may keep folders open: closes the folder
    // (its names stay listed) and later opens it again as the parent of
    // `childFd`, a subfolder of it that is open. Fails (ENOENT) when that
    // is no longer this very folder: it was moved or replaced meanwhile.
    void SetAside();
    bool setAside() const { return m_fd < 0 && m_setAside; }
    std::error_code Reopen(int childFd);

    // A deep walk keeps one path for all its levels: the deepest listing
    // holds it, each level above knows only how long its own part is.
    std::string TakeFolderPath() { return std::move(m_folderPath); }
    void GiveFolderPath(std::string folderPath) { m_folderPath = std::move(folderPath); }

    // Reads the entry's kind and the stamps `wanted` now, without following
    // a link, into `entry` (whose strings are reused; a stamp not wanted has
    // no value; its status has the type, identity, size, last write and last
    // change) and
    // its identity into `identity`. ENOENT when the entry has
    // gone since the folder was listed.
    std::error_code ReadEntry(std::size_t index, FolderEntry& entry, FileIdentity& identity,
                              StampsWanted wanted = {}) const;

private:
    struct ListedName {
        std::size_t offset = 0;  // into m_nameBytes
        std::uint16_t length = 0;
        ListedKind kind = ListedKind::Unknown;
    };

    FolderListing(int fd, std::string folderPath, std::error_code error);
    void ReadAll();

    int m_fd = -1;
    bool m_setAside = false;
    FileIdentity m_identity;  // of the folder, while it is set aside
    std::string m_folderPath;
    std::error_code m_error;
    // All names back to back: one allocation for a folder of any size.
    std::string m_nameBytes;
    std::vector<ListedName> m_names;
};

// The fields of `from` that struct stat has; what statx did not fill is 0.
void StatFromStatx(const struct statx& from, struct stat& to);

// Appends '/' when `path` does not end with one.
void EnsureTrailingSlash(std::string& path);

}  // namespace norvane
