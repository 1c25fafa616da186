#pragma once

// The group folders an undo may take away: those the run it takes back
// made, and those of the other runs of the same folder that were taken back
// already. A folder one run made may hold the items of a later run; when the
// earlier run is taken back first it has to stay, and it goes with the undo
// that empties it.

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/journal/journal_reader.h"
#include "engine/journal/records.h"

namespace norvane::undo {

class MadeFolders {
public:
    // `own`: the folders the run made, in the order it made them.
    MadeFolders(const journal::RunSummary& run, const journal::RunStart& start,
                const std::vector<journal::FolderMade>& own);
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;

    // The record of the made folder `status` is, or none.
    const journal::FolderMade* Find(const struct stat& status) const;
    bool HasPath(const std::string& path) const;
    // Every one of them, each folder before the folder that holds it.
    const std::vector<journal::FolderMade>& DeepestFirst() const { return m_deepestFirst; }

private:
    std::vector<journal::FolderMade> m_deepestFirst;
    std::unordered_map<std::string_view, std::size_t> m_byPath;  // views of m_deepestFirst
    std::unordered_map<std::uint64_t, std::size_t> m_byIdentity;
};

// Removes each of `made`'s folders below the open folder `root` that is
// still the folder a run made and holds nothing, the deepest first.
// `removed` is told of each, by its path, and returns false to stop.
void RemoveEmptyMadeFolders(int root, const MadeFolders& made,
                            const std::function<bool(const std::string&)>& removed);

// A key for the item of device and inode `status` names, for sets of items.
std::uint64_t IdentityKey(const struct stat& status);

// The folder that holds `relative`: "" for an item at the top.
std::string HolderPath(const std::string& relative);

}  // namespace norvane::undo
