#include "engine/transfer/copies_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "engine/sys/open_files.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/copy_item.h"
#include "engine/transfer/tree.h"

namespace norvane::transfer {
namespace {

// Each copy of a batch stays open from its write to its read-back, so what
// the process may open bounds the files; the bytes bound what is written
// before the first flush waits, and what a copy made ahead of a file that
// is then not copied wastes. Measured on ext4: see docs/benchmarks.md.
constexpr std::uint64_t kDefaultMostFiles = 1000;
constexpr std::uint64_t kDefaultMostBytes = std::uint64_t{256} << 20;

std::uint64_t g_mostFiles = kDefaultMostFiles;
std::uint64_t g_mostBytes = kDefaultMostBytes;

std::size_t MostFilesAhead() {
    return ShareOfOpenFileLimit(4, 16, static_cast<std::size_t>(g_mostFiles));
}

// One copy of a batch on its way: written, then flushed, then verified.
struct Made {
    std::pair<dev_t, ino_t> key;
    SourceState state;
    std::string name;
    UnflushedCopy copy;
    std::error_code error;
};

}  // namespace

void SetCopiesAheadLimits(std::uint64_t files, std::uint64_t bytes) {
    g_mostFiles = files == 0 ? kDefaultMostFiles : files;
    g_mostBytes = bytes == 0 ? kDefaultMostBytes : bytes;
}

CopiesAhead::~CopiesAhead() {
    Discard();
}

std::error_code CopiesAhead::Take(CopyLookahead& lookahead, const ItemAt& source,
                                  const struct stat& status, TransferSession& session,
                                  ItemAt& waiting) {
    const Key key{status.st_dev, status.st_ino};
    auto found = m_waiting.find(key);
    if (found != m_waiting.end() && !Unchanged(found->second.state, status)) {
        // Written to since its copy was made: that copy is of another content.
        sys::UnlinkAt(m_folder.get(), found->second.name.c_str(), 0);
        m_waiting.erase(found);
        found = m_waiting.end();
    }
    if (found == m_waiting.end()) {
        if (auto error = MakeAhead(lookahead, source, status, session)) {
            return error;
        }
        found = m_waiting.find(key);
        if (found == m_waiting.end()) {
            return TransferError::SourceChanged;
        }
    }
    waiting = {m_folder.get(), std::move(found->second.name), source.path};
    m_waiting.erase(found);
    return {};
}

std::error_code CopiesAhead::OpenFolder(const CopyLookahead& lookahead) {
    if (m_folder.valid()) {
        return {};
    }
    UniqueFd holder(::fcntl(lookahead.WaitingPlace(), F_DUPFD_CLOEXEC, 0));
    if (!holder.valid()) {
        return LastError();
    }
    std::string name = NewTemporaryName();
    if (sys::MkdirAt(holder.get(), name.c_str(), 0700) != 0) {
        return LastError();
    }
    UniqueFd folder;
    if (auto error = EnterLevel(holder.get(), name, false, folder)) {
        sys::UnlinkAt(holder.get(), name.c_str(), AT_REMOVEDIR);
        return error;
    }
    m_holder = std::move(holder);
    m_folder = std::move(folder);
    m_folderName = std::move(name);
    return {};
}

// Copies `source` and the files after it, bounded in number and bytes, then
// flushes them all at once, then reads each back. Only complete, flushed and verified copies
// wait; one of the others that failed is removed and copied again in its
// own turn, which then reports what goes wrong.
std::error_code CopiesAhead::MakeAhead(CopyLookahead& lookahead, const ItemAt& source,
                                       const struct stat& status, TransferSession& session) {
    if (auto error = OpenFolder(lookahead)) {
        return error;
    }
    const std::size_t most = MostFilesAhead();
    if (m_waiting.size() + 1 >= most) {
        // Copies made ahead of files the run did not copy after all.
        DropWaiting();
    }
    std::vector<UpcomingFile> files;
    files.push_back({source, status});
    lookahead.FilesAfter(source, most - 1 - m_waiting.size(), files);

    std::vector<Made> made;
    made.reserve(files.size());
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const UpcomingFile& file = files[i];
        const Key key{file.status.st_dev, file.status.st_ino};
        if (i > 0 && (!S_ISREG(file.status.st_mode) || m_waiting.count(key) != 0)) {
            continue;
        }
        if (i > 0 && bytes + static_cast<std::uint64_t>(file.status.st_size) > g_mostBytes) {
            break;
        }
        Made one{key, SourceStateOf(file.status), std::to_string(++m_lastNumber), {}, {}};
        const ItemAt target{m_folder.get(), one.name, file.item.path};
        if (auto error = CopyFileUnflushed(file.item, file.status, target, session, one.copy)) {
            if (i == 0) {
                return error;
            }
            break;  // the rest are copied in their own turn
        }
        bytes += static_cast<std::uint64_t>(file.status.st_size);
        made.push_back(std::move(one));
    }
    // One flush of the file system for the whole batch: a flush of each
    // file waits for the device's cache to be emptied once per file. A
    // write-back error the flush reports fails every copy of the batch.
    if (!made.empty() && sys::SyncFs(m_folder.get()) != 0) {
        const std::error_code flushError = LastError();
        for (Made& one : made) {
            one.error = flushError;
        }
    }
    for (Made& one : made) {
        if (!one.error) {
            one.error = VerifyCopy(one.copy);
        }
        if (auto closeError = one.copy.out.Close(); !one.error) {
            one.error = closeError;
        }
    }
    std::error_code sourceError;
    for (std::size_t i = 0; i < made.size(); ++i) {
        Made& one = made[i];
        if (one.error) {
            sys::UnlinkAt(m_folder.get(), one.name.c_str(), 0);
            if (i == 0) {
                sourceError = one.error;
            }
            continue;
        }
        m_waiting[one.key] = {one.state, std::move(one.name)};
    }
    return sourceError;
}

void CopiesAhead::DropWaiting() {
    for (const auto& [key, waiting] : m_waiting) {
        sys::UnlinkAt(m_folder.get(), waiting.name.c_str(), 0);
    }
    m_waiting.clear();
}

void CopiesAhead::Discard() {
    m_waiting.clear();
    if (!m_holder.valid()) {
        return;
    }
    m_folder.Reset();
    // Whatever a removal inside it left (a copy that failed, one not
    // needed) goes with the folder; a removal that failed is tried once
    // more, since the folder is nobody's once this run ends.
    if (RemoveTree(m_holder.get(), m_folderName)) {
        RemoveTree(m_holder.get(), m_folderName);
    }
    m_holder.Reset();
    m_folderName.clear();
}

}  // namespace norvane::transfer
