#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/sys/folder_listing.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"
#include "engine/undo/carry_back.h"
#include "engine/undo/import_undo.h"
#include "engine/undo/item_check.h"
#include "engine/undo/made_folders.h"
#include "engine/undo/never_replace_asker.h"
#include "engine/undo/open_run.h"
#include "engine/undo/run_entries.h"
#include "engine/undo/undo.h"
#include "engine/undo/undo_recorder.h"

namespace norvane {
namespace {

using journal::Result;
using undo::ItemCheck;
using undo::MadeFolders;
using undo::MovedEntry;
using undo::RunEntries;

constexpr mode_t kNewFolderMode = 0777;  // narrowed by the umask, as mkdir does

std::string FullPath(const std::string& folder, const std::string& relative) {
    return transfer::ChildPath(folder, relative);
}

UniqueFd Duplicate(int fd) {
    return UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

// Calls `take(name, type)` for each entry of the open folder but "." and
// "..". False when the folder cannot be listed.
template <typename Take>
bool EachEntry(int folder, Take take) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (dir == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            take(entry->d_name, entry->d_type);
        }
    }
    ::closedir(dir);
    return true;
}

// The made folders among the entries of the open folder `folder`.
std::vector<std::string> MadeFoldersIn(int folder, const MadeFolders& made,
                                       std::uint64_t* entries = nullptr) {
    std::vector<std::string> names;
    EachEntry(folder, [&](const char* name, unsigned char type) {
        if (entries != nullptr) {
            ++*entries;
        }
        struct stat status {};
        if ((type == DT_DIR || type == DT_UNKNOWN) &&
            ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            made.Find(status) != nullptr) {
            names.emplace_back(name);
        }
    });
    return names;
}

// The items an earlier undo began to move back, and those the run itself
// was cut off moving: each may be in both places, or back as a copy.
class HalfMoved {
public:
    // Views of the run's own list, sorted: no second copy of every name.
    explicit HalfMoved(const journal::RunSummary& run)
        : m_begun(run.movesBackBegun.begin(), run.movesBackBegun.end()) {
        std::sort(m_begun.begin(), m_begun.end());
    }
    bool operator()(const MovedEntry& entry) const {
        return !entry.outcomeKnown ||
               std::binary_search(m_begun.begin(), m_begun.end(), std::string_view(entry.placedAt));
    }
    bool none() const { return m_begun.empty(); }

private:
    std::vector<std::string_view> m_begun;
};

// Stopped counts as staying here; UndoRun leaves it out itself.
bool Stays(UndoItemState state) {
    return state != UndoItemState::GoesBack && state != UndoItemState::MovedBack &&
           state != UndoItemState::AlreadyBack;
}

// The plan and the report list the items that stay, and those whose place
// the run took from a file that is gone, not every item: a run may have
// moved millions.
bool Listed(const UndoItem& item) {
    return (Stays(item.state) && item.state != UndoItemState::Stopped) || item.replacedAFile;
}

UndoItem ItemOf(const MovedEntry& entry, UndoItemState state, std::error_code cause) {
    UndoItem item;
    item.placedAt = entry.placedAt;
    item.original = entry.original;
    item.isFolder = entry.identity.isFolder;
    item.replacedAFile = entry.replacedAFile;
    item.state = state;
    item.cause = cause;
    return item;
}

// Reads the run's journal and opens the folder it sorted: the folder named
// now, or else the one the journal names, which must be the same folder.
UndoPlan Prepare(const journal::RunSummary& run, const std::string& folder, RunEntries& entries,
                 UniqueFd& root) {
    UndoPlan plan = undo::OpenRunToUndo(run, folder, entries, root);
    if (plan.refusal != UndoRefusal::None) {
        return plan;
    }
    plan.merged = entries.merged;
    return plan;
}

// The folder that held the item is one the undo makes again before it
// moves anything back (a folder a merge emptied and removed).
bool HolderMadeAgain(const RunEntries& entries, const MovedEntry& entry, const ItemCheck& check) {
    if (check.state != UndoItemState::Failed ||
        check.cause != std::errc::no_such_file_or_directory) {
        return false;
    }
    const auto slash = entry.original.rfind('/');
    if (slash == std::string::npos) {
        return false;
    }
    const std::string holder = entry.original.substr(0, slash);
    return std::find(entries.sweptFolders.begin(), entries.sweptFolders.end(), holder) !=
           entries.sweptFolders.end();
}

// Goes through the items as the undo will, newest first, and says what
// would become of each. A name the undo's own earlier work frees counts as
// free: one the item moved back before had, or that of a made folder that
// the items moved back before leave empty (the undo removes it then).
class Planner {
public:
    Planner(const journal::RunSummary& run, const RunEntries& entries, int root,
            const MadeFolders& made, UndoPlan& plan)
        : m_entries(entries), m_holders(root), m_halfMoved(run), m_made(made), m_plan(plan) {}

    void Run() {
        for (std::size_t i = m_entries.movedCount(); i-- > 0;) {
            MovedEntry entry;
            if (auto error = m_entries.MovedAt(i, entry)) {
                ++m_plan.staying;
                m_plan.items.push_back(ItemOf(entry, UndoItemState::Failed, error));
                continue;
            }
            const ItemCheck check = undo::CheckItem(m_holders, entry, m_halfMoved(entry));
            UndoItemState state = check.state;
            if ((state == UndoItemState::NameTaken && WillBeFree(check)) ||
                HolderMadeAgain(m_entries, entry, check)) {
                state = UndoItemState::GoesBack;
            }
            Note(entry, check, state);
        }
    }

private:
    void Note(const MovedEntry& entry, const ItemCheck& check, UndoItemState state) {
        m_plan.filesReplaced += entry.replacedAFile ? 1u : 0u;
        if (state == UndoItemState::GoesBack) {
            ++m_plan.goingBack;
            const std::string holder = undo::HolderPath(entry.placedAt);
            if (m_made.HasPath(holder)) {
                ++m_goneFrom[holder];
            } else {
                m_movedAway.insert(undo::IdentityKey(check.status));
            }
        } else if (Stays(state)) {
            ++m_plan.staying;
        }
        UndoItem item = ItemOf(entry, state, check.cause);
        if (Listed(item)) {
            m_plan.items.push_back(std::move(item));
        }
    }

    bool WillBeFree(const ItemCheck& check) const {
        struct stat taken {};
        if (::fstatat(check.originalFolder->get(), check.originalName.c_str(), &taken,
                      AT_SYMLINK_NOFOLLOW) != 0) {
            return false;
        }
        if (m_movedAway.count(undo::IdentityKey(taken)) > 0) {
            return true;
        }
        const journal::FolderMade* made = m_made.Find(taken);
        return made != nullptr &&
               WillBeEmpty(check.originalFolder->get(), check.originalName, made->path);
    }

    // Whether the made folder `name` in `holder` holds nothing by now but
    // items that went back and made folders that are as empty.
    bool WillBeEmpty(int holder, const std::string& name, const std::string& path) const {
        struct Pending {
            UniqueFd holder;
            std::string name;
            std::string path;
        };
        std::vector<Pending> pending;
        pending.push_back({Duplicate(holder), name, path});
        while (!pending.empty()) {
            const Pending at = std::move(pending.back());
            pending.pop_back();
            UniqueFd folder;
            if (transfer::EnterLevel(at.holder.get(), at.name, false, folder)) {
                return false;
            }
            std::uint64_t entries = 0;
            const std::vector<std::string> made = MadeFoldersIn(folder.get(), m_made, &entries);
            const auto gone = m_goneFrom.find(at.path);
            const std::uint64_t goneCount = gone == m_goneFrom.end() ? 0 : gone->second;
            if (entries != goneCount + made.size()) {
                return false;
            }
            for (const std::string& inner : made) {
                pending.push_back({Duplicate(folder.get()), inner, at.path + "/" + inner});
            }
        }
        return true;
    }

    const RunEntries& m_entries;
    undo::HolderFolders m_holders;
    HalfMoved m_halfMoved;
    const MadeFolders& m_made;
    UndoPlan& m_plan;
    // Items going back, counted by the made folder they leave...
    std::unordered_map<std::string, std::uint64_t> m_goneFrom;
    // ... or, when they leave another folder, by who they are.
    std::unordered_set<std::uint64_t> m_movedAway;
};

class Undoer {
public:
    Undoer(const journal::RunSummary& run, const RunEntries& entries, UniqueFd root,
           const MadeFolders& made, Asker& asker, const UndoOptions& options, UndoReport& report)
        : m_run(run),
          m_entries(entries),
          m_root(std::move(root)),
          m_made(made),
          m_neverReplace(asker),
          m_session(m_neverReplace, RunPhase::Sort),
          m_halfMoved(run),
          m_options(options),
          m_report(report),
          m_record(options, report) {}

    void Run() {
        if (!m_record.Begin(m_run, m_entries.start, folder())) {
            return;
        }
        RemakeSweptFolders();
        RemoveStaleTemporariesBesideHalfMoved();
        for (std::size_t i = m_entries.movedCount(); i-- > 0 && !Stopped();) {
            MovedEntry entry;
            if (auto error = m_entries.MovedAt(i, entry)) {
                ++m_report.failed;
                m_report.plan.items.push_back(ItemOf(entry, UndoItemState::Failed, error));
                continue;
            }
            MoveBack(entry);
        }
        if (!Stopped()) {
            RemoveMadeFolders();
        }
        m_record.End(false);
    }

private:
    const std::string& folder() const { return m_report.plan.folder; }

    // More than a query: a pending cancel is turned into the Stopped ending here. Once the ending
    // is something other than Completed, this stays true for the rest of the undo.
    bool Stopped() {
        if (m_report.ending == UndoEnding::Completed && m_session.CancelPending()) {
            m_report.ending = UndoEnding::Stopped;
        }
        return m_report.ending != UndoEnding::Completed;
    }

    // Folders the sweep removed are made again, the highest first, so the
    // items that were in them have somewhere to go back to.
    void RemakeSweptFolders() {
        for (auto it = m_entries.sweptFolders.rbegin();
             it != m_entries.sweptFolders.rend() && !Stopped(); ++it) {
            UniqueFd level = Duplicate(m_root.get());
            const transfer::SplitPath split = transfer::Split(*it);
            std::string path;
            for (const std::string& name : split.levels) {
                path = path.empty() ? name : path + "/" + name;
                if (!level.valid() || !EnterOrMake(level, name, path)) {
                    break;
                }
            }
        }
    }

    // A copy cut off before it was published (by an earlier undo, or by the
    // run) left a temporary item beside where it was going; its writer is
    // gone. Those beside the half-moved items go first, as the walk of a
    // run removes those it meets.
    void RemoveStaleTemporariesBesideHalfMoved() {
        std::set<std::pair<dev_t, ino_t>> seen;
        for (std::size_t i = 0; i < m_entries.movedCount(); ++i) {
            MovedEntry entry;
            if ((m_halfMoved.none() && m_entries.OutcomeKnown(i)) || m_entries.MovedAt(i, entry) ||
                !m_halfMoved(entry)) {
                continue;
            }
            for (const std::string* path : {&entry.original, &entry.placedAt}) {
                UniqueFd holder;
                std::string name;
                struct stat status {};
                if (undo::OpenHolder(m_root.get(), *path, holder, name) ||
                    ::fstat(holder.get(), &status) != 0 ||
                    !seen.insert({status.st_dev, status.st_ino}).second) {
                    continue;
                }
                RemoveStaleTemporaries(holder.get());
            }
        }
    }

    bool EnterOrMake(UniqueFd& level, const std::string& name, const std::string& path) {
        UniqueFd next;
        std::error_code error = transfer::EnterLevel(level.get(), name, false, next);
        if (error == std::errc::no_such_file_or_directory) {
            struct stat made {};
            if (sys::MkdirAt(level.get(), name.c_str(), kNewFolderMode) != 0 ||
                ::fstatat(level.get(), name.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0) {
                return false;
            }
            ++m_report.foldersMade;
            m_holders.Forget();
            if (!m_record.Record(journal::FolderMade{path, static_cast<std::uint64_t>(made.st_dev),
                                                     static_cast<std::uint64_t>(made.st_ino)})) {
                return false;
            }
            error = transfer::EnterLevel(level.get(), name, false, next);
        }
        if (error) {
            return false;
        }
        level = std::move(next);
        return true;
    }

    void MoveBack(const MovedEntry& entry) {
        ItemCheck check = undo::CheckItem(m_holders, entry, m_halfMoved(entry));
        if (check.state == UndoItemState::NameTaken && FreeName(check)) {
            m_holders.Forget();
            check = undo::CheckItem(m_holders, entry, m_halfMoved(entry));
        }
        const std::uint64_t seq = ++m_seq;
        if (check.state != UndoItemState::GoesBack) {
            Settle(entry, seq, check.state, check.cause);
            return;
        }
        const std::string from = FullPath(folder(), entry.placedAt);
        const std::string to = FullPath(folder(), entry.original);
        if (!m_record.Record(journal::Intent{seq, journal::Action::MoveBack, entry.placedAt,
                                             entry.original, entry.identity}) ||
            !m_record.Log(from, to)) {
            return;
        }
        const UndoItemState state = Carry(check, from, to);
        if (entry.identity.isFolder) {
            m_holders.Forget();  // the paths below it lead elsewhere now
        }
        Settle(entry, seq, state, m_cause);
    }

    // The item's old name is taken by a folder a run made, which the items
    // moved back before may have left empty: it goes now, with the made
    // folders inside it, the deepest first.
    bool FreeName(const ItemCheck& check) {
        struct stat taken {};
        if (::fstatat(check.originalFolder->get(), check.originalName.c_str(), &taken,
                      AT_SYMLINK_NOFOLLOW) != 0) {
            return false;
        }
        const journal::FolderMade* made = m_made.Find(taken);
        return made != nullptr &&
               RemoveEmptyMadeTree(check.originalFolder->get(), check.originalName, made->path);
    }

    bool RemoveEmptyMadeTree(int holder, const std::string& name, const std::string& path) {
        struct Level {
            UniqueFd holder;
            std::string name;
            std::string path;
            bool opened = false;
        };
        std::vector<Level> levels;
        levels.push_back({Duplicate(holder), name, path});
        bool removed = false;
        while (!levels.empty()) {
            if (!levels.back().opened) {
                levels.back().opened = true;
                UniqueFd folder;
                if (transfer::EnterLevel(levels.back().holder.get(), levels.back().name, false,
                                         folder)) {
                    levels.pop_back();
                    removed = false;
                    continue;
                }
                const std::string at = levels.back().path;
                for (const std::string& inner : MadeFoldersIn(folder.get(), m_made)) {
                    levels.push_back({Duplicate(folder.get()), inner, at + "/" + inner});
                }
                continue;
            }
            const Level level = std::move(levels.back());
            levels.pop_back();
            removed = RemoveMadeFolder(level.holder.get(), level.name, level.path);
        }
        return removed;
    }

    // Removes `name` in `holder` when it is still a folder a run made and
    // nothing is in it.
    bool RemoveMadeFolder(int holder, const std::string& name, const std::string& path) {
        struct stat status {};
        if (::fstatat(holder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            m_made.Find(status) == nullptr) {
            return false;
        }
        if (sys::UnlinkAt(holder, name.c_str(), AT_REMOVEDIR) != 0) {
            return false;  // not empty: it holds items that stayed, or new ones
        }
        ++m_report.foldersRemoved;
        m_record.Record(journal::FolderRemoved{path});
        return true;
    }

    // Moves the checked item to its old name and says what became of it.
    UndoItemState Carry(ItemCheck& check, const std::string& from, const std::string& to) {
        const undo::CarryResult carried = undo::CarryBack(check, from, to, m_session);
        m_cause = carried.cause;
        if (carried.stop) {
            m_report.ending = UndoEnding::Stopped;
        }
        return carried.state;
    }

    void Settle(const MovedEntry& entry, std::uint64_t seq, UndoItemState state,
                std::error_code cause) {
        journal::Outcome outcome{seq, Result::Stayed, entry.placedAt, std::nullopt, {}};
        switch (state) {
            case UndoItemState::MovedBack:
                ++m_report.movedBack;
                outcome.result = Result::Placed;
                outcome.at = entry.original;
                break;
            case UndoItemState::AlreadyBack:
                ++m_report.alreadyBack;
                outcome.result = Result::AlreadyBack;
                outcome.at = entry.original;
                break;
            case UndoItemState::Stopped:
                outcome.result = Result::Stopped;
                break;
            case UndoItemState::Failed:
                ++m_report.failed;
                outcome.result = Result::Failed;
                outcome.cause = cause.message();
                break;
            case UndoItemState::GoesBack:
            case UndoItemState::Changed:
            case UndoItemState::Missing:
            case UndoItemState::NameTaken:
            case UndoItemState::NotAFolderOnPath:
            case UndoItemState::SourceFolderGone:
            case UndoItemState::SourceNotThere:
            case UndoItemState::ReplacedArchiveFile:
                ++m_report.stayed;
                outcome.cause = UndoStateText(state);
                break;
        }
        UndoItem item = ItemOf(entry, state, cause);
        if (Listed(item)) {
            m_report.plan.items.push_back(std::move(item));
        }
        m_record.Record(outcome);
    }

    // The group folders go, the deepest first, when nothing is left in them
    // and they are still the folders a run made: this run's, and those of
    // runs taken back before that this run's items kept.
    void RemoveMadeFolders() {
        undo::RemoveEmptyMadeFolders(m_root.get(), m_made, [this](const std::string& path) {
            ++m_report.foldersRemoved;
            return m_record.Record(journal::FolderRemoved{path});
        });
    }

    const journal::RunSummary& m_run;
    const RunEntries& m_entries;
    UniqueFd m_root;
    undo::HolderFolders m_holders{m_root.get()};
    const MadeFolders& m_made;
    undo::NeverReplaceAsker m_neverReplace;
    TransferSession m_session;
    HalfMoved m_halfMoved;
    const UndoOptions& m_options;
    UndoReport& m_report;
    undo::UndoRecorder m_record;
    std::uint64_t m_seq = 0;
    std::error_code m_cause;
};

// Only an import's items have folders of their own to go back into.
bool IsImport(const journal::RunSummary& run) {
    return !run.start.sources.empty();
}

UndoPlan UndoToRefused(const journal::RunSummary& run, const std::string& folder) {
    UndoPlan plan;
    plan.folder = folder.empty() ? run.start.input : folder;
    plan.refusal = UndoRefusal::UndoToNotImport;
    return plan;
}

}  // namespace

UndoPlan PlanUndo(const journal::RunSummary& run, const std::string& folder,
                  const std::string& undoTo) {
    if (IsImport(run)) {
        return undo::PlanImportUndo(run, folder, undoTo);
    }
    if (!undoTo.empty()) {
        return UndoToRefused(run, folder);
    }
    RunEntries entries;
    UniqueFd root;
    UndoPlan plan = Prepare(run, folder, entries, root);
    if (plan.refusal != UndoRefusal::None) {
        return plan;
    }
    const MadeFolders made(run, entries.start, entries.foldersMade);
    Planner(run, entries, root.get(), made, plan).Run();
    return plan;
}

UndoReport UndoRun(const journal::RunSummary& run, Asker& asker, const UndoOptions& options) {
    if (IsImport(run)) {
        return undo::UndoImport(run, asker, options);
    }
    UndoReport report;
    if (!options.undoTo.empty()) {
        report.plan = UndoToRefused(run, options.folder);
        report.ending = UndoEnding::Refused;
        return report;
    }
    RunEntries entries;
    UniqueFd root;
    report.plan = Prepare(run, options.folder, entries, root);
    if (report.plan.refusal != UndoRefusal::None) {
        report.ending = UndoEnding::Refused;
        return report;
    }
    const MadeFolders made(run, entries.start, entries.foldersMade);
    Undoer(run, entries, std::move(root), made, asker, options, report).Run();
    report.plan.goingBack = report.movedBack;
    report.plan.staying = report.stayed + report.failed;
    for (const UndoItem& item : report.plan.items) {
        report.plan.filesReplaced += item.replacedAFile ? 1u : 0u;
    }
    return report;
}

const char* UndoStateText(UndoItemState state) {
    switch (state) {
        case UndoItemState::GoesBack:
            return "goes back";
        case UndoItemState::MovedBack:
            return "moved back";
        case UndoItemState::AlreadyBack:
            return "already back in its place";
        case UndoItemState::Changed:
            return "it was changed or replaced after the run";
        case UndoItemState::Missing:
            return "it is no longer where the run put it";
        case UndoItemState::NameTaken:
            return "its old name is taken";
        case UndoItemState::NotAFolderOnPath:
            return "a folder on its path is now a link or a file";
        case UndoItemState::Failed:
            return "it could not be moved";
        case UndoItemState::Stopped:
            return "the undo stopped before it";
        case UndoItemState::SourceFolderGone:
            return "the folder it came from is not there";
        case UndoItemState::SourceNotThere:
            return "its source is gone or changed, so this copy is kept";
        case UndoItemState::ReplacedArchiveFile:
            return "it replaced a file of the archive, which is gone, so this copy is kept";
    }
    return "";
}

}  // namespace norvane
