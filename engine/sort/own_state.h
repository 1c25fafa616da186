#pragma once

// The program's own files where a sort may meet them: a state folder set
// inside the folder being sorted ($XDG_STATE_HOME below it), a journal folder
// or a run log named there. Sorting them away would lose every undo, so the
// walk knows them by identity (device and inode, whatever their paths are
// called by the time it meets them) and leaves them where they are.

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/unique_fd.h"
#include "engine/sys/folder_listing.h"

namespace norvane {

enum class OwnStateRole {
    None,    // not the program's
    Kept,    // the state folder, the journal folder or the run log itself
    Holder,  // a folder that holds one of them: it may be walked, never moved whole
};

class OwnStateItems {
public:
    // Nothing is the program's own.
    OwnStateItems() = default;
    // Learns each of `paths` that exists (links in them followed, as the
    // program's own writes follow them), and every folder above it up to the
    // top of the file system; for a path not made yet, the folders it will
    // be made in.
    explicit OwnStateItems(const std::vector<std::string>& paths);

    OwnStateRole RoleOf(const FileIdentity& identity) const;

private:
    void Learn(const std::string& path);
    // Learns `level` and every folder above it as holders.
    void ClimbFrom(UniqueFd level);

    std::unordered_set<FileIdentity, FileIdentityHash> m_kept;
    std::unordered_set<FileIdentity, FileIdentityHash> m_holders;
};

// The paths of the program's own state a run keeps: the state folder and
// the journal folder the environment names, and the run log and journal
// folder the run was given (empty ones are passed over).
std::vector<std::string> OwnStatePaths(const std::string& logPath,
                                       const std::string& journalFolder);

}  // namespace norvane
