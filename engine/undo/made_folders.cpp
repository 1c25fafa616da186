#include "engine/undo/made_folders.h"

#include <dirent.h>

#include <algorithm>
#include <set>
#include <variant>

#include "engine/journal/journal_files.h"
#include "engine/journal/journal_lines.h"
#include "engine/journal/relative_path.h"

namespace norvane::undo {
namespace {

using journal::FolderMade;
using journal::JournalKind;

std::size_t Depth(const std::string& path) {
    return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
}

std::vector<std::string> JournalNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Calls `take` for each record of the journal, streamed; stops when it
// returns false.
template <typename Take>
void EachRecord(const std::string& path, Take take) {
    journal::JournalLines lines;
    if (lines.Open(path)) {
        return;
    }
    std::string line;
    std::uint64_t offset = 0;
    bool tooLong = false;
    while (lines.Next(line, offset, tooLong)) {
        if (std::optional<journal::Record> record =
                tooLong ? std::nullopt : journal::FromLine(line)) {
            if (!take(*record)) {
                return;
            }
        }
    }
}

// The ids of the runs whose undo finished with every item back.
std::set<std::string> RunsTakenBack(const std::string& folder,
                                    const std::vector<std::string>& names) {
    std::set<std::string> taken;
    for (const std::string& name : names) {
        const auto parts = journal::ParseJournalFileName(name);
        if (!parts || parts->kind != JournalKind::Undo) {
            continue;
        }
        // Its first record names the run, its last says how it ended.
        journal::JournalLines lines;
        std::string line;
        if (lines.Open(folder + "/" + name) || lines.LastLine(line)) {
            continue;
        }
        const std::optional<journal::Record> last = journal::FromLine(line);
        const auto* end = last ? std::get_if<journal::RunEnd>(&*last) : nullptr;
        if (end == nullptr || end->ending != "completed") {
            continue;
        }
        EachRecord(folder + "/" + name, [&](const journal::Record& record) {
            if (const auto* start = std::get_if<journal::RunStart>(&record);
                start != nullptr && !start->undoes.empty()) {
                taken.insert(start->undoes);
            }
            return false;
        });
    }
    return taken;
}

// The folders made by the other runs of the same folder that were taken
// back, each run's in the order it made them.
std::vector<FolderMade> FoldersOfRunsTakenBack(const journal::RunSummary& run,
                                               const journal::RunStart& start) {
    std::vector<FolderMade> made;
    const std::size_t slash = run.path.rfind('/');
    if (slash == std::string::npos) {
        return made;
    }
    const std::string folder = run.path.substr(0, slash);
    const std::vector<std::string> names = JournalNames(folder);
    const std::set<std::string> takenBack = RunsTakenBack(folder, names);
    for (const std::string& name : names) {
        const auto parts = journal::ParseJournalFileName(name);
        if (!parts || parts->kind != JournalKind::Sort || parts->id == run.id ||
            takenBack.count(parts->id) == 0) {
            continue;
        }
        bool first = true;
        EachRecord(folder + "/" + name, [&](const journal::Record& record) {
            if (first) {
                first = false;
                const auto* other = std::get_if<journal::RunStart>(&record);
                return other != nullptr && other->inputDevice == start.inputDevice &&
                       other->inputInode == start.inputInode;
            }
            // A path that is not plain is never followed; its journal was
            // refused when it was taken back.
            if (const auto* folderMade = std::get_if<FolderMade>(&record);
                folderMade != nullptr && journal::IsPlainRelativePath(folderMade->path)) {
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

}  // namespace norvane::undo
