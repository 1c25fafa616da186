#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>

#include "engine/journal/journal_files.h"
#include "engine/journal/journal_writer.h"
#include "engine/journal/run_folder.h"
#include "engine/log/run_log.h"
#include "engine/sys/folder_listing.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/folders.h"
#include "engine/transfer/item.h"
#include "engine/transfer/paths.h"
#include "engine/transfer/publish.h"
#include "engine/transfer/transfer.h"
#include "engine/undo/copy_remnant.h"
#include "engine/undo/item_check.h"
#include "engine/undo/never_replace_asker.h"
#include "engine/undo/run_entries.h"
#include "engine/undo/run_still_going.h"
#include "engine/undo/undo.h"

namespace norvane {
namespace {

using journal::Result;
using transfer::UniqueFd;
using undo::ItemCheck;
using undo::MovedEntry;
using undo::RunEntries;

constexpr mode_t kNewFolderMode = 0777;  // narrowed by the umask, as mkdir does

std::string FullPath(const std::string& folder, const std::string& relative) {
    return transfer::ChildPath(folder, relative);
}

UndoItem ItemOf(const MovedEntry& entry) {
    UndoItem item;
    item.placedAt = entry.placedAt;
    item.original = entry.original;
    item.isFolder = entry.identity.isFolder;
    item.replacedAFile = entry.replacedAFile;
    return item;
}

// The items an earlier undo began to move back, and those the run itself
// was cut off moving: each may be in both places, or back as a copy.
class HalfMoved {
public:
    explicit HalfMoved(const journal::RunSummary& run)
        : m_begun(run.movesBackBegun.begin(), run.movesBackBegun.end()) {}
    bool operator()(const MovedEntry& entry) const {
        return !entry.outcomeKnown || m_begun.count(entry.placedAt) > 0;
    }

private:
    std::unordered_set<std::string> m_begun;
};

bool Stays(UndoItemState state) {
    return state != UndoItemState::GoesBack && state != UndoItemState::MovedBack &&
           state != UndoItemState::AlreadyBack;
}

// Reads the run's journal and opens the folder it sorted: the folder named
// now, or else the one the journal names, which must be the same folder.
UndoPlan Prepare(const journal::RunSummary& run, const std::string& folder, RunEntries& entries,
                 UniqueFd& root) {
    UndoPlan plan;
    if (run.undone) {
        plan.refusal = UndoRefusal::AlreadyUndone;
        return plan;
    }
    if (undo::RunMayStillBeGoing(run)) {
        plan.refusal = UndoRefusal::StillGoing;
        return plan;
    }
    if (auto error = undo::ReadRunEntries(run.path, entries)) {
        plan.refusal = UndoRefusal::JournalUnreadable;
        plan.error = error;
        return plan;
    }
    plan.folder = folder.empty() ? entries.start.input : folder;
    struct stat status {};
    std::error_code error = transfer::OpenGivenFolder(plan.folder, root);
    if (!error && ::fstat(root.get(), &status) != 0) {
        error = transfer::LastError();
    }
    if (!error &&
        !journal::IsFolderOfRun(entries.start, run.path, plan.folder, root.get(), status)) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (error) {
        plan.refusal = UndoRefusal::FolderNotFound;
        plan.error = error;
        return plan;
    }
    undo::MoveToDevice(entries, static_cast<std::uint64_t>(status.st_dev));
    plan.merged = entries.merged;
    for (auto it = entries.moved.rbegin(); it != entries.moved.rend(); ++it) {
        plan.items.push_back(ItemOf(*it));
        plan.filesReplaced += it->replacedAFile ? 1u : 0u;
    }
    return plan;
}

class Undoer {
public:
    Undoer(const journal::RunSummary& run, const RunEntries& entries, UniqueFd root, Asker& asker,
           const UndoOptions& options, UndoReport& report)
        : m_run(run),
          m_entries(entries),
          m_root(std::move(root)),
          m_neverReplace(asker),
          m_session(m_neverReplace, RunPhase::Sort),
          m_halfMoved(run),
          m_options(options),
          m_report(report) {}

    void Run() {
        if (!Begin()) {
            return;
        }
        RemakeSweptFolders();
        RemoveStaleTemporaries();
        for (std::size_t i = 0; i < m_entries.moved.size() && !Stopped(); ++i) {
            const std::size_t newestFirst = m_entries.moved.size() - 1 - i;
            MoveBack(m_entries.moved[newestFirst], m_report.plan.items[i]);
        }
        if (!Stopped()) {
            RemoveMadeFolders();
        }
        End();
    }

private:
    const std::string& folder() const { return m_report.plan.folder; }

    bool Stopped() {
        if (m_report.ending == UndoEnding::Completed && m_session.CancelPending()) {
            m_report.ending = UndoEnding::Stopped;
        }
        return m_report.ending != UndoEnding::Completed;
    }

    bool Record(const journal::Record& record) {
        if (auto error = m_journal.Append(record)) {
            if (m_report.ending == UndoEnding::Completed) {
                m_report.ending = UndoEnding::JournalFailure;
                m_report.error = error;
            }
            return false;
        }
        return true;
    }

    bool Log(const std::string& line) {
        if (!m_log) {
            m_log.emplace(m_options.logPath.empty() ? LogFilePath() : m_options.logPath);
        }
        if (auto error = m_log->WriteLine(line)) {
            m_report.ending = UndoEnding::LogFailure;
            m_report.error = error;
            return false;
        }
        return true;
    }

    bool Begin() {
        const journal::RunId id = journal::NewRunId();
        const std::string journalFolder =
            m_options.journalFolder.empty() ? journal::JournalFolder() : m_options.journalFolder;
        m_report.journalPath =
            journalFolder + "/" + journal::JournalFileName(id.id, journal::JournalKind::Undo);
        journal::RunStart start = m_entries.start;
        start.kind = journal::JournalKind::Undo;
        start.version = NORVANE_VERSION;
        start.started = id.started;
        start.pid = ::getpid();
        start.input = folder();
        start.backup.clear();
        start.backupComplete = false;
        start.undoes = m_run.id;
        if (auto error = m_journal.Open(m_report.journalPath)) {
            m_report.ending = UndoEnding::JournalFailure;
            m_report.error = error;
            return false;
        }
        return Record(start);
    }

    // Folders the sweep removed are made again, the highest first, so the
    // items that were in them have somewhere to go back to.
    void RemakeSweptFolders() {
        for (auto it = m_entries.sweptFolders.rbegin();
             it != m_entries.sweptFolders.rend() && !Stopped(); ++it) {
            UniqueFd level(::fcntl(m_root.get(), F_DUPFD_CLOEXEC, 0));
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
    void RemoveStaleTemporaries() {
        std::set<std::pair<dev_t, ino_t>> seen;
        for (const MovedEntry& entry : m_entries.moved) {
            if (!m_halfMoved(entry)) {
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
                RemoveStaleTemporariesIn(holder.get());
            }
        }
    }

    static void RemoveStaleTemporariesIn(int folder) {
        const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
        if (dir == nullptr) {
            if (listed >= 0) {
                ::close(listed);
            }
            return;
        }
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            if (IsTransferPart(entry->d_name)) {
                names.emplace_back(entry->d_name);
            }
        }
        ::closedir(dir);
        for (const std::string& name : names) {
            RemoveStaleTemporary(folder, name);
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
            if (!Record(journal::FolderMade{path, static_cast<std::uint64_t>(made.st_dev),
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

    void MoveBack(const MovedEntry& entry, UndoItem& item) {
        ItemCheck check = undo::CheckItem(m_root.get(), entry, m_halfMoved(entry));
        const std::uint64_t seq = ++m_seq;
        if (check.state != UndoItemState::GoesBack) {
            Settle(entry, item, seq, check.state, check.cause);
            return;
        }
        const std::string from = FullPath(folder(), entry.placedAt);
        const std::string to = FullPath(folder(), entry.original);
        if (!Record(journal::Intent{seq, journal::Action::MoveBack, entry.placedAt, entry.original,
                                    entry.identity}) ||
            !Log(from + " to  " + to)) {
            item.state = UndoItemState::Stopped;
            return;
        }
        Settle(entry, item, seq, Carry(check, from, to), m_cause);
    }

    // Moves the checked item to its old name and says what became of it.
    UndoItemState Carry(ItemCheck& check, const std::string& from, const std::string& to) {
        m_cause = {};
        const bool isFolder = S_ISDIR(check.status.st_mode);
        if (check.copyAlreadyBack && isFolder) {
            return undo::RemoveCopiedRemnant(check.placedFolder.get(), check.placedName,
                                             check.originalFolder.get(), check.originalName)
                       ? UndoItemState::MovedBack
                       : UndoItemState::NameTaken;
        }
        if (check.sourceLeftBehind && !isFolder) {
            // The file never left its old name: the run's copy goes.
            if (sys::UnlinkAt(check.placedFolder.get(), check.placedName.c_str(), 0) != 0) {
                return Failure(from, to, transfer::LastError());
            }
            return UndoItemState::MovedBack;
        }
        if (check.sourceLeftBehind &&
            !undo::RemoveCopiedRemnant(check.originalFolder.get(), check.originalName,
                                       check.placedFolder.get(), check.placedName)) {
            return UndoItemState::NameTaken;
        }
        if (check.copyAlreadyBack) {
            if (sys::UnlinkAt(check.placedFolder.get(), check.placedName.c_str(), 0) != 0) {
                return Failure(from, to, transfer::LastError());
            }
            return UndoItemState::MovedBack;
        }
        const std::error_code error =
            transfer::RenameNoReplace(check.placedFolder.get(), check.placedName,
                                      check.originalFolder.get(), check.originalName, isFolder);
        if (!error) {
            m_session.AddProgress(1, 0, from);
            return UndoItemState::MovedBack;
        }
        if (error == std::errc::file_exists) {
            return UndoItemState::NameTaken;
        }
        if (error != std::errc::cross_device_link) {
            return Failure(from, to, error);
        }
        const ItemAt source{check.placedFolder.get(), check.placedName, from};
        const ItemAt target{check.originalFolder.get(), check.originalName, to};
        switch (
            transfer::TransferItem(transfer::Mode::Move, source, check.status, target, m_session)) {
            case TransferOutcome::Done:
                return UndoItemState::MovedBack;
            case TransferOutcome::Skipped:
                return UndoItemState::NameTaken;
            case TransferOutcome::Failed:
                m_cause = m_session.lastError();
                return UndoItemState::Failed;
            case TransferOutcome::Cancelled:
                break;
        }
        m_report.ending = UndoEnding::Stopped;
        return UndoItemState::Stopped;
    }

    UndoItemState Failure(const std::string& from, const std::string& to, std::error_code cause) {
        m_cause = cause;
        if (m_session.ReportError(from, to, cause) == ErrorDecision::Stop) {
            m_report.ending = UndoEnding::Stopped;
        }
        return UndoItemState::Failed;
    }

    void Settle(const MovedEntry& entry, UndoItem& item, std::uint64_t seq, UndoItemState state,
                std::error_code cause) {
        item.state = state;
        item.cause = cause;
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
                ++m_report.stayed;
                outcome.cause = UndoStateText(state);
                break;
        }
        Record(outcome);
    }

    // The run's own group folders go, the deepest first, when nothing is
    // left in them and they are still the folders it made.
    void RemoveMadeFolders() {
        for (auto it = m_entries.foldersMade.rbegin(); it != m_entries.foldersMade.rend(); ++it) {
            UniqueFd holder;
            std::string name;
            struct stat status {};
            if (undo::OpenHolder(m_root.get(), it->path, holder, name) ||
                ::fstatat(holder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISDIR(status.st_mode) ||
                static_cast<std::uint64_t>(status.st_dev) != it->device ||
                static_cast<std::uint64_t>(status.st_ino) != it->inode) {
                continue;
            }
            if (sys::UnlinkAt(holder.get(), name.c_str(), AT_REMOVEDIR) != 0) {
                continue;  // not empty: it holds items that stayed, or new ones
            }
            ++m_report.foldersRemoved;
            if (!Record(journal::FolderRemoved{it->path})) {
                return;
            }
        }
    }

    void End() {
        if (m_log) {
            if (auto error = m_log->Close(); error && m_report.ending == UndoEnding::Completed) {
                m_report.ending = UndoEnding::LogFailure;
                m_report.error = error;
            }
        }
        const bool completed = m_report.ending == UndoEnding::Completed;
        const journal::RunEnd end{completed ? "completed" : "stopped",
                                  {{"movedBack", m_report.movedBack},
                                   {"alreadyBack", m_report.alreadyBack},
                                   {"stayed", m_report.stayed},
                                   {"failed", m_report.failed},
                                   {"foldersRemoved", m_report.foldersRemoved},
                                   {"foldersMade", m_report.foldersMade}}};
        if (auto error = m_journal.CloseWith(end);
            error && m_report.ending == UndoEnding::Completed) {
            m_report.ending = UndoEnding::JournalFailure;
            m_report.error = error;
        }
    }

    const journal::RunSummary& m_run;
    const RunEntries& m_entries;
    UniqueFd m_root;
    undo::NeverReplaceAsker m_neverReplace;
    TransferSession m_session;
    HalfMoved m_halfMoved;
    const UndoOptions& m_options;
    UndoReport& m_report;
    journal::JournalWriter m_journal;
    std::optional<RunLog> m_log;
    std::uint64_t m_seq = 0;
    std::error_code m_cause;
};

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

}  // namespace

UndoPlan PlanUndo(const journal::RunSummary& run, const std::string& folder) {
    RunEntries entries;
    UniqueFd root;
    UndoPlan plan = Prepare(run, folder, entries, root);
    if (plan.refusal != UndoRefusal::None) {
        return plan;
    }
    const HalfMoved halfMoved(run);
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
        const MovedEntry& entry = entries.moved[entries.moved.size() - 1 - i];
        const ItemCheck check = undo::CheckItem(root.get(), entry, halfMoved(entry));
        const bool goesBack = HolderMadeAgain(entries, entry, check);
        plan.items[i].state = goesBack ? UndoItemState::GoesBack : check.state;
        plan.items[i].cause = goesBack ? std::error_code{} : check.cause;
        plan.goingBack += plan.items[i].state == UndoItemState::GoesBack ? 1u : 0u;
        plan.staying += Stays(plan.items[i].state) ? 1u : 0u;
    }
    return plan;
}

UndoReport UndoRun(const journal::RunSummary& run, Asker& asker, const UndoOptions& options) {
    UndoReport report;
    RunEntries entries;
    UniqueFd root;
    report.plan = Prepare(run, options.folder, entries, root);
    if (report.plan.refusal != UndoRefusal::None) {
        report.ending = UndoEnding::Refused;
        return report;
    }
    Undoer(run, entries, std::move(root), asker, options, report).Run();
    for (const UndoItem& item : report.plan.items) {
        report.plan.goingBack += item.state == UndoItemState::MovedBack ? 1u : 0u;
        report.plan.staying += Stays(item.state) && item.state != UndoItemState::Stopped ? 1u : 0u;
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
    }
    return "";
}

}  // namespace norvane
