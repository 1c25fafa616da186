#pragma once

// Whether a file to import is in the archive already: its group folder
// holds a file of the same size and the same bytes, under any name. Sizes
// are looked at first (each group folder is listed once per run); where
// several files have the size, checksums next (each file's taken once); the
// bytes are compared in full, never by a checksum alone.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace norvane {

class ArchiveDuplicates {
public:
    // Where a file's bytes are looked for: in its own group folder, or in
    // every folder below the archive (listed once, at the first look).
    enum class Scope { GroupFolder, WholeArchive };

    explicit ArchiveDuplicates(int archiveFd, Scope scope = Scope::GroupFolder)
        : m_archiveFd(archiveFd), m_scope(scope) {}

    // The name of a file in the group folder `groupPath` (below the archive;
    // for the whole archive, its path below it)
    // with the bytes of the regular file `name` in the open folder
    // `sourceFd`, whose lstat is `status`; none when there is none (or no
    // such group folder yet). An error reading either file is given back,
    // and the file then counts as not there.
    std::optional<std::string> FindSame(std::string_view groupPath, int sourceFd,
                                        const std::string& name, const struct stat& status,
                                        std::error_code& error);
    // Whether the group folder `groupPath` holds a file of `size` bytes: a
    // file that may be there already, without reading any bytes.
    bool HoldsSize(std::string_view groupPath, std::uint64_t size);
    // A file of `size` bytes now has `name` in the group folder `groupPath`.
    void NoteArrived(std::string_view groupPath, const std::string& name, std::uint64_t size);
    Scope scope() const { return m_scope; }
    // The bytes read to compare files so far, both sides counted.
    std::uint64_t bytesCompared() const { return m_bytesCompared; }

private:
    struct Candidate {
        std::string path;                       // below the folder looked in
        std::optional<std::uint64_t> checksum;  // taken when another file had its size
    };
    struct Group {
        bool listed = false;
        std::unordered_multimap<std::uint64_t, Candidate> bySize;
    };

    Group& Listed(std::string_view groupPath, int groupFd);
    // Every regular file below the archive, by its path there.
    Group& WholeArchive();
    // `candidatesFd` < 0: the group folder `groupToOpen` is opened when a
    // candidate is to be read.
    std::optional<std::string> FindIn(Group& group, int candidatesFd, int sourceFd,
                                      const std::string& name, const struct stat& status,
                                      std::error_code& error, std::string_view groupToOpen = {});

    int m_archiveFd;
    Scope m_scope;
    Group m_wholeArchive;
    std::unordered_map<std::string, Group> m_groups;
    std::uint64_t m_bytesCompared = 0;
    // The size and checksum of the file FindSame last took a checksum of,
    // for NoteArrived of that file.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> m_lastChecked;
    std::vector<char> m_left;  // what is read to compare, kept for the run
    std::vector<char> m_right;
};

}  // namespace norvane
