#include "engine/journal/run_folder.h"

#include <fcntl.h>

#include <cstdint>
#include <unordered_map>
#include <variant>

#include "engine/core/unique_fd.h"
#include "engine/journal/journal_stream.h"
#include "engine/transfer/transfer.h"

namespace norvane::journal {
namespace {

// Enough placed items to tell one folder from another; a journal is read
// only until this many are checked.
constexpr std::size_t kItemsToCheck = 32;
// A journal of items left alone has few placements to check: reading stops
// here all the same.
constexpr std::size_t kRecordsToRead = 8192;

std::string TrimSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string LastLevel(const std::string& path) {
    const transfer::SplitPath split = transfer::Split(path);
    return split.levels.empty() ? std::string() : split.levels.back();
}

// The lstat of `relative` below `folder`, every level on the way a real
// folder entered without following a link.
bool StatBelow(int folder, const std::string& relative, struct stat& status) {
    const transfer::SplitPath split = transfer::Split(relative);
    if (split.levels.empty() || split.absolute) {
        return false;
    }
    UniqueFd level(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = 0; i + 1 < split.levels.size(); ++i) {
        UniqueFd next;
        if (!level.valid() || split.levels[i] == ".." ||
            transfer::EnterLevel(level.get(), split.levels[i], false, next)) {
            return false;
        }
        level = std::move(next);
    }
    return level.valid() && split.levels.back() != ".." &&
           ::fstatat(level.get(), split.levels.back().c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// The journaled item, on a disk whose device number changed: the same inode
// and size, or for a file on a file system that numbers its inodes anew at
// each mount (FUSE), the same size and modification time.
bool IsJournaledItem(const ItemIdentity& item, const struct stat& status) {
    const ItemIdentity now = ItemIdentityOf(status);
    if (now.isFolder != item.isFolder) {
        return false;
    }
    if (item.isFolder) {
        return now.inode == item.inode;
    }
    return now.size == item.size && (now.inode == item.inode || now.modifiedNs == item.modifiedNs);
}

class ContentCheck {
public:
    explicit ContentCheck(int folder) : m_folder(folder) {}

    // False once enough items are checked.
    bool Take(const Record& record) {
        if (++m_read > kRecordsToRead) {
            return false;
        }
        if (const auto* intent = std::get_if<Intent>(&record)) {
            m_intents[intent->seq] = *intent;
            return true;
        }
        const auto* outcome = std::get_if<Outcome>(&record);
        if (outcome == nullptr) {
            return true;
        }
        const auto intent = m_intents.find(outcome->seq);
        if (intent == m_intents.end()) {
            return true;
        }
        if (outcome->result == Result::Placed || outcome->result == Result::Replaced) {
            const ItemIdentity item = outcome->item.value_or(intent->second.item);
            ++m_checked;
            m_found += FoundAt(outcome->at, item) || FoundAt(intent->second.from, item) ? 1u : 0u;
        }
        m_intents.erase(intent);
        return m_checked < kItemsToCheck;
    }

    // Most of the items checked are there, and at least one.
    bool Matches() const { return m_found > 0 && 2 * m_found >= m_checked; }
    // Items were checked and none is there.
    bool Contradicts() const { return m_checked > 0 && m_found == 0; }

private:
    bool FoundAt(const std::string& relative, const ItemIdentity& item) const {
        struct stat status {};
        return StatBelow(m_folder, relative, status) && IsJournaledItem(item, status);
    }

    int m_folder;
    std::unordered_map<std::uint64_t, Intent> m_intents;  // those without outcomes yet
    std::size_t m_read = 0;
    std::size_t m_checked = 0;
    std::size_t m_found = 0;
};

}  // namespace

bool SamePathText(const std::string& a, const std::string& b) {
    return TrimSlashes(a) == TrimSlashes(b);
}

bool IsFolderOfRun(const RunStart& start, const std::string& journalPath,
                   const std::string& folderPath, int folder, const struct stat& status) {
    const bool sameDevice = start.inputDevice == static_cast<std::uint64_t>(status.st_dev);
    const bool sameInode = start.inputInode == static_cast<std::uint64_t>(status.st_ino);
    if (sameDevice && !sameInode) {
        return false;
    }
    // Another device number: the journal is read only for a folder that may
    // be the run's, at its old path, with its inode, or under its name.
    if (!sameDevice && !sameInode && !SamePathText(start.input, folderPath) &&
        LastLevel(start.input) != LastLevel(folderPath)) {
        return false;
    }
    ContentCheck check(folder);
    if (ForEachRecord(journalPath, [&check](const Record& record) { return check.Take(record); })) {
        return sameDevice;
    }
    // With the same device and inode it is the run's folder unless none of
    // its items is there: device numbers come back, a loop device's or a USB
    // disk's, for another disk whose folders have the same inodes.
    return sameDevice ? !check.Contradicts() : check.Matches();
}

}  // namespace norvane::journal
