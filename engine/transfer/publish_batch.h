#pragma once

// The copies made during a copy into an existing folder wait, complete, under
// temporary names beside their destinations; then they are flushed together
// (one flush per file system) and only then renamed into place. A flush per
// batch instead of one per file is what makes a merge cost about what a
// fresh copy costs, and no copy ever takes a real name before its data is on
// the disk.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/unique_fd.h"
#include "engine/transfer/background_closer.h"
#include "engine/transfer/transfer.h"

namespace norvane::transfer {

class PublishBatch {
public:
    // `source` and `target` name the merge in the report of a failed flush.
    PublishBatch(TransferSession& session, std::string source, std::string target);
    // Removes the copies still waiting: a merge that ended without Finish.
    ~PublishBatch();
    PublishBatch(const PublishBatch&) = delete;
    PublishBatch& operator=(const PublishBatch&) = delete;

    // True when a waiting copy is to take `name` in the open `folder`.
    bool Awaits(int folder, const std::string& name) const;

    // Adds the complete copy of `source` at `temporary` (in the same folder as
    // `target`), to take `target`'s name: over the non-folder there with
    // `replace`, else only while the name is free. `items` and `bytes` are
    // what the copy holds. A full batch is published at once. On error the
    // copy was not taken: the caller removes it.
    std::error_code Add(const ItemAt& source, const ItemAt& temporary, const ItemAt& target,
                        bool isFolder, bool replace, std::uint64_t items, std::uint64_t bytes);

    // Flushes the waiting copies and gives each its name. A failure is
    // reported through the session; that copy is removed, and after Stop so
    // are the rest.
    void Publish();

    // Publishes what waits, or removes it when the session was stopped; the
    // result is the worst outcome of all the publishing: Done, Failed or
    // Cancelled.
    TransferOutcome Finish();

private:
    struct Folder {
        UniqueFd fd;
        dev_t device = 0;
        ino_t inode = 0;
    };
    struct Waiting {
        std::size_t folder = 0;
        std::string temporary;
        std::string name;
        bool isFolder = false;
        bool replace = false;
        std::string sourcePath;
        std::string targetPath;
    };

    // The index of the open `folder` in m_folders, added when new.
    std::error_code FolderIndex(int folder, std::size_t& index);
    bool Full() const;
    std::error_code FlushFileSystems();
    std::error_code Rename(const Waiting& waiting);
    void RemoveCopy(const Waiting& waiting);
    void Discard();
    void Clear();
    void Note(TransferOutcome outcome);

    TransferSession& m_session;
    std::string m_source;
    std::string m_target;
    std::size_t m_mostFolders;
    std::vector<Folder> m_folders;
    std::vector<Waiting> m_waiting;
    std::unordered_multimap<std::string, std::size_t> m_waitingNames;  // name -> folder index
    std::uint64_t m_items = 0;
    std::uint64_t m_bytes = 0;
    // Replaced files are held open across their rename and closed here.
    BackgroundCloser m_closer;
    TransferOutcome m_outcome = TransferOutcome::Done;
};

// Sets how many items and bytes a batch holds at most before it is published;
// 0 restores the default. For tests, which use small batches.
void SetPublishBatchLimits(std::uint64_t items, std::uint64_t bytes);

}  // namespace norvane::transfer
