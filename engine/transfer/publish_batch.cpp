#include "engine/transfer/publish_batch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "engine/sys/open_files.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/item.h"
#include "engine/transfer/publish.h"
#include "engine/transfer/tree.h"

namespace norvane::transfer {
namespace {

// A batch bounds the memory a merge of millions of files takes, and the disk
// space its replaced files take twice until their copies have their names.
// Batches of a few thousand files also let the frees of one batch's replaced
// files go on while the next is copied; measured on ext4 with online discard,
// 500 to 2,000 files did best, 10,000 clearly worse.
constexpr std::uint64_t kDefaultMostItems = 2000;
constexpr std::uint64_t kDefaultMostBytes = std::uint64_t{256} << 20;

std::uint64_t g_mostItems = kDefaultMostItems;
std::uint64_t g_mostBytes = kDefaultMostBytes;

// Each folder holding waiting copies stays open until they are published;
// what the process may open sets the bound, leaving most to the rest.
std::size_t MostFoldersOpen() {
    return ShareOfOpenFileLimit(4, 16, 4096);
}

}  // namespace

void SetPublishBatchLimits(std::uint64_t items, std::uint64_t bytes) {
    g_mostItems = items == 0 ? kDefaultMostItems : items;
    g_mostBytes = bytes == 0 ? kDefaultMostBytes : bytes;
}

PublishBatch::PublishBatch(TransferSession& session, std::string source, std::string target)
    : m_session(session),
      m_source(std::move(source)),
      m_target(std::move(target)),
      m_mostFolders(MostFoldersOpen()) {}

PublishBatch::~PublishBatch() {
    Discard();
}

bool PublishBatch::Awaits(int folder, const std::string& name) const {
    const auto [first, last] = m_waitingNames.equal_range(name);
    if (first == last) {
        return false;
    }
    struct stat status {};
    if (::fstat(folder, &status) != 0) {
        return false;
    }
    return std::any_of(first, last, [&](const auto& entry) {
        const Folder& held = m_folders[entry.second];
        return held.device == status.st_dev && held.inode == status.st_ino;
    });
}

std::error_code PublishBatch::FolderIndex(int folder, std::size_t& index) {
    struct stat status {};
    if (::fstat(folder, &status) != 0) {
        return LastError();
    }
    for (index = 0; index < m_folders.size(); ++index) {
        if (m_folders[index].device == status.st_dev && m_folders[index].inode == status.st_ino) {
            return {};
        }
    }
    UniqueFd held(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!held.valid()) {
        return LastError();
    }
    m_folders.push_back({std::move(held), status.st_dev, status.st_ino});
    index = m_folders.size() - 1;
    return {};
}

std::error_code PublishBatch::Add(const ItemAt& source, const ItemAt& temporary,
                                  const ItemAt& target, bool isFolder, bool replace,
                                  std::uint64_t items, std::uint64_t bytes) {
    std::size_t folder = 0;
    std::error_code error = FolderIndex(target.folder, folder);
    if (error && !m_waiting.empty()) {
        // Out of descriptors, most likely: publishing closes the held ones.
        Publish();
        error = FolderIndex(target.folder, folder);
    }
    if (error) {
        return error;
    }
    m_waiting.push_back(
        {folder, temporary.name, target.name, isFolder, replace, source.path, target.path});
    m_waitingNames.emplace(target.name, folder);
    m_items += items;
    m_bytes += bytes;
    if (Full()) {
        Publish();
    }
    return {};
}

bool PublishBatch::Full() const {
    return m_items >= g_mostItems || m_bytes >= g_mostBytes || m_folders.size() >= m_mostFolders;
}

std::error_code PublishBatch::FlushFileSystems() {
    std::vector<dev_t> flushed;
    for (const Folder& folder : m_folders) {
        if (std::find(flushed.begin(), flushed.end(), folder.device) != flushed.end()) {
            continue;
        }
        if (sys::SyncFs(folder.fd.get()) != 0) {
            return LastError();
        }
        flushed.push_back(folder.device);
    }
    return {};
}

void PublishBatch::Publish() {
    if (m_waiting.empty()) {
        return;
    }
    if (auto error = FlushFileSystems()) {
        // Which copies reached the disk is unknown: none may take a name.
        Discard();
        Note(ReportFailure(m_session, m_source, m_target, error));
        return;
    }
    for (const Waiting& waiting : m_waiting) {
        if (m_session.stopped()) {
            RemoveCopy(waiting);
            continue;
        }
        if (auto error = Rename(waiting)) {
            RemoveCopy(waiting);
            Note(ReportFailure(m_session, waiting.sourcePath, waiting.targetPath, error));
        }
    }
    Clear();
}

std::error_code PublishBatch::Rename(const Waiting& waiting) {
    const int folder = m_folders[waiting.folder].fd.get();
    if (!waiting.replace) {
        return RenameNoReplace(folder, waiting.temporary, folder, waiting.name, waiting.isFolder);
    }
    // Held open, the replaced file is freed at its last close, on the
    // closer's threads, not in the rename. If it cannot be opened, the
    // rename frees it.
    UniqueFd replaced(sys::OpenAt(folder, waiting.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (auto error = RenameOver(folder, waiting.temporary, folder, waiting.name)) {
        return error;
    }
    m_closer.Close(std::move(replaced));
    return {};
}

TransferOutcome PublishBatch::Finish() {
    if (m_session.CancelPending()) {
        Discard();
    } else {
        Publish();
    }
    m_closer.Wait();
    return m_outcome;
}

void PublishBatch::RemoveCopy(const Waiting& waiting) {
    const int folder = m_folders[waiting.folder].fd.get();
    if (waiting.isFolder) {
        RemoveTree(folder, waiting.temporary);
    } else {
        sys::UnlinkAt(folder, waiting.temporary.c_str(), 0);
    }
}

void PublishBatch::Discard() {
    for (const Waiting& waiting : m_waiting) {
        RemoveCopy(waiting);
    }
    Clear();
}

void PublishBatch::Clear() {
    m_waiting.clear();
    m_waitingNames.clear();
    m_folders.clear();
    m_items = 0;
    m_bytes = 0;
}

void PublishBatch::Note(TransferOutcome outcome) {
    m_outcome = Worst(m_outcome, outcome);
}

}  // namespace norvane::transfer
