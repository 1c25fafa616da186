#pragma once

// Copies of an import's files made ahead of their turn: the files the run
// will copy next are copied together under temporary names in a temporary
// folder of their own on the destinations' file system, flushed together
// and verified, and each waits there complete until its own turn gives it
// its real name. A flush per file waits for the device once per file; a
// flush of many files written together lets the device work on all of
// them at once. Nothing under a real name is ever unflushed or unverified,
// and a source is never removed before its copy is published.

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include "engine/core/file_identity.h"
#include "engine/core/unique_fd.h"
#include "engine/transfer/transfer.h"

namespace norvane::transfer {

class CopiesAhead {
public:
    CopiesAhead() = default;
    // Removes the copies still waiting, and their folder.
    ~CopiesAhead();
    CopiesAhead(const CopiesAhead&) = delete;
    CopiesAhead& operator=(const CopiesAhead&) = delete;

    // The complete, flushed (and verified, where the session verifies)
    // copy of the regular file `source` (lstat `status`), under a temporary
    // name in `waiting`, which is the caller's from now on: it publishes it
    // or removes it. Made now, together with copies of the files that
    // `lookahead` names after it, unless one waits already for the source
    // as it is now. An error is that of the copy of `source`, of which
    // nothing is left then.
    std::error_code Take(CopyLookahead& lookahead, const ItemAt& source, const struct stat& status,
                         TransferSession& session, ItemAt& waiting);

    // Removes every copy still waiting, and their folder.
    void Discard();

private:
    struct Waiting {
        SourceState state;
        std::string name;  // in m_folder
    };
    using Key = std::pair<dev_t, ino_t>;

    std::error_code OpenFolder(const CopyLookahead& lookahead);
    std::error_code MakeAhead(CopyLookahead& lookahead, const ItemAt& source,
                              const struct stat& status, TransferSession& session);
    void DropWaiting();

    UniqueFd m_holder;  // the folder that holds m_folder
    UniqueFd m_folder;
    std::string m_folderName;
    std::map<Key, Waiting> m_waiting;
    std::uint64_t m_lastNumber = 0;  // the names in m_folder are numbers
};

// Sets how many files and bytes are copied ahead together at most; 0
// restores the default. For tests, which use small batches.
void SetCopiesAheadLimits(std::uint64_t files, std::uint64_t bytes);

}  // namespace norvane::transfer
