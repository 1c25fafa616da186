#include "engine/undo/made_folders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <variant>

#include "engine/journal/journal_files.h"
#include "engine/journal/journal_lines.h"
#include "engine/journal/relative_path.h"
#include "engine/sys/sys_ops.h"
#include "engine/undo/item_check.h"

namespace norvane::undo {
namespace {

using journal::FolderMade;
using journal::JournalKind;

std::size_t Depth(const std::string& path) {
    return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
}

// Calls `take` for the first record of the journal and for each later one
// whose line holds `marker` (its type: a line without it cannot be such a
// record, and is not parsed), streamed; stops when `take` returns false.
template <typename Take>
void EachRecord(const std::string& path, std::string_view marker, Take take) {
    journal::JournalLines lines;
    if (lines.Open(path)) {
        return;
    }
    std::string line;
    std::uint64_t offset = 0;
    bool tooLong = false;
    bool first = true;
    while (lines.Next(line, offset, tooLong)) {
        if (tooLong || (!first && line.find(marker) == std::string::npos)) {
            continue;
        }
        if (std::optional<journal::Record> record = journal::FromLine(line)) {
            first = false;
            if (!take(*record)) {
                return;
            }
        }
    }
}

// The undos that finished with every item back, by the run they took back.
std::map<std::string, std::vector<std::string>> RunsTakenBack(
    const std::string& folder, const std::vector<std::string>& names) {
    std::map<std::string, std::vector<std::string>> taken;
    for (const std::string& name : names) {
        const auto parts = journal::ParseJournalFileName(name);
        if (!parts || parts->kind != JournalKind::Undo) {
            continue;
        }
        // Its first record names the run, its last says how it ended.
        const std::string path = folder + "/" + name;
        journal::JournalLines lines;
        std::string line;
        if (lines.Open(path) || lines.LastLine(line)) {
            continue;
        }
        const std::optional<journal::Record> last = journal::FromLine(line);
        const auto* end = last ? std::get_if<journal::RunEnd>(&*last) : nullptr;
        if (end == nullptr || end->ending != "completed") {
            continue;
        }
        EachRecord(path, {}, [&](const journal::Record& record) {
            if (const auto* start = std::get_if<journal::RunStart>(&record);
                start != nullptr && !start->undoes.empty()) {
                taken[start->undoes].push_back(path);
            }
            return false;
        });
    }
    return taken;
}

// The folders the undos of a run removed: another folder may have the same
// inode by now, and is not the run's.
std::set<std::string> RemovedByUndos(const std::vector<std::string>& undos) {
    std::set<std::string> removed;
    for (const std::string& undo : undos) {
        EachRecord(undo, "\"folder-removed\"", [&](const journal::Record& record) {
            if (const auto* gone = std::get_if<journal::FolderRemoved>(&record)) {
                removed.insert(gone->path);
            }
            return true;
        });
    }
    return removed;
}

// The folders made by the other runs of the same folder that were taken
// back and that their undos left, each run's in the order it made them.
std::vector<FolderMade> FoldersOfRunsTakenBack(const journal::RunSummary& run,
                                               const journal::RunStart& start) {
    std::vector<FolderMade> made;
    const std::size_t slash = run.path.rfind('/');
    if (slash == std::string::npos) {
        return made;
    }
    const std::string folder = run.path.substr(0, slash);
    const std::vector<std::string> names = journal::JournalNames(folder);
    const auto takenBack = RunsTakenBack(folder, names);
    for (const std::string& name : names) {
        const auto parts = journal::ParseJournalFileName(name);
        const auto undos = parts ? takenBack.find(parts->id) : takenBack.end();
        if (!parts || parts->kind != JournalKind::Sort || parts->id == run.id ||
            undos == takenBack.end()) {
            continue;
        }
        const std::set<std::string> removed = RemovedByUndos(undos->second);
        bool first = true;
        EachRecord(folder + "/" + name, "\"folder-made\"", [&](const journal::Record& record) {
            if (first) {
                first = false;
                const auto* other = std::get_if<journal::RunStart>(&record);
                return other != nullptr && other->inputDevice == start.inputDevice &&
                       other->inputInode == start.inputInode;
            }
            // A path that is not plain is never followed; its journal was
            // refused when it was taken back.
            if (const auto* folderMade = std::get_if<FolderMade>(&record);
                folderMade != nullptr && journal::IsPlainRelativePath(folderMade->path) &&
                removed.count(folderMade->path) == 0) {
                made.push_back(*folderMade);
            }
            return true;
        });
    }
    return made;
}

}  // namespace

MadeFolders::MadeFolders(const journal::RunSummary& run, const journal::RunStart& start,
                         const std::vector<FolderMade>& own)
    : m_deepestFirst(own.rbegin(), own.rend()) {
    const std::vector<FolderMade> others = FoldersOfRunsTakenBack(run, start);
    m_deepestFirst.insert(m_deepestFirst.end(), others.rbegin(), others.rend());
    std::stable_sort(
        m_deepestFirst.begin(), m_deepestFirst.end(),
        [](const FolderMade& a, const FolderMade& b) { return Depth(a.path) > Depth(b.path); });
    for (std::size_t i = 0; i < m_deepestFirst.size(); ++i) {
        const FolderMade& folder = m_deepestFirst[i];
        m_byPath.emplace(folder.path, i);
        struct stat status {};
        status.st_dev = static_cast<dev_t>(folder.device);
        status.st_ino = static_cast<ino_t>(folder.inode);
        m_byIdentity.emplace(IdentityKey(status), i);
    }
}

const FolderMade* MadeFolders::Find(const struct stat& status) const {
    if (!S_ISDIR(status.st_mode)) {
        return nullptr;
    }
    const auto found = m_byIdentity.find(IdentityKey(status));
    if (found == m_byIdentity.end()) {
        return nullptr;
    }
    const FolderMade& folder = m_deepestFirst[found->second];
    return folder.device == static_cast<std::uint64_t>(status.st_dev) &&
                   folder.inode == static_cast<std::uint64_t>(status.st_ino)
               ? &folder
               : nullptr;
}

bool MadeFolders::HasPath(const std::string& path) const {
    return m_byPath.count(path) > 0;
}

std::uint64_t IdentityKey(const struct stat& status) {
    return static_cast<std::uint64_t>(status.st_dev) * 0x9E3779B97F4A7C15u ^
           static_cast<std::uint64_t>(status.st_ino);
}

std::string HolderPath(const std::string& relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

void RemoveEmptyMadeFolders(int root, const MadeFolders& made,
                            const std::function<bool(const std::string&)>& removed) {
    for (const FolderMade& folder : made.DeepestFirst()) {
        UniqueFd holder;
        std::string name;
        struct stat status {};
        if (OpenHolder(root, folder.path, holder, name) ||
            ::fstatat(holder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(status.st_mode) ||
            static_cast<std::uint64_t>(status.st_dev) != folder.device ||
            static_cast<std::uint64_t>(status.st_ino) != folder.inode) {
            continue;
        }
        if (sys::UnlinkAt(holder.get(), name.c_str(), AT_REMOVEDIR) != 0) {
            continue;  // not empty: it holds items that stayed, or new ones
        }
        if (!removed(folder.path)) {
            return;
        }
    }
}

}  // namespace norvane::undo
