#include "engine/preview/plan_sort.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/sort/group_folder.h"
#include "engine/sort/placement_target.h"
#include "engine/sort/run_start.h"
#include "engine/sort/walk_actions.h"
#include "engine/transfer/fd.h"
#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

// What the plan has changed at a path, as the run would have by the time
// it reaches a later item.
enum class Presence : std::uint8_t {
    Gone,
    File,
    Folder,
};

// Group paths and joined subfolder names start with the year, digits or a
// '-' before the year 1: only a name so made can be met again by a later
// item of the run, as a group folder level or a destination.
bool MayBeMetAgain(std::string_view name) {
    return !name.empty() && ((name.front() >= '0' && name.front() <= '9') || name.front() == '-');
}

// The group folder of one item, as the run would find it.
struct GroupFolderState {
    bool exists = true;               // there now; otherwise the run makes it
    transfer::UniqueFd opened;        // the deepest level there now, when it exists
    std::vector<std::string> toMake;  // full paths of the levels the run would make
    std::error_code failure;          // the run could not enter or make it
};

class Planner final : public WalkActions {
public:
    Planner(const SortSettings& settings, const PlanOptions& options, SortPlan& plan)
        : m_settings(settings),
          m_options(options),
          m_plan(plan),
          m_root(settings.inputPath),
          m_ownState(OwnStatePaths(options.logPath, options.journalFolder)) {}

    const SortSettings& settings() const override { return m_settings; }
    bool ShouldStop() override {
        if (m_plan.stopped()) {
            return true;
        }
        if (m_options.stopRequested && m_options.stopRequested()) {
            m_plan.MarkStopped();
            return true;
        }
        ++m_itemsLookedAt;
        ReportProgress(false);
        return false;
    }
    bool stopped() const override { return m_plan.stopped(); }

    // The entries the walk reached so far; `now` reports even within the
    // interval (at the start and at the end).
    void ReportProgress(bool now) {
        if (!m_options.progress) {
            return;
        }
        const auto time = std::chrono::steady_clock::now();
        if (now || time - m_lastReport >= m_options.progressInterval) {
            m_lastReport = time;
            m_options.progress(m_itemsLookedAt);
        }
    }

    void Unreadable(const std::string& path, std::error_code error) override {
        m_plan.AddLeftAlone(Relative(path), LeftAloneReason::Unreadable, error);
    }
    // The run removes an unfinished copy whose writer is gone; it is no item.
    void MeetTransferPart(const FolderListing&, std::size_t) override {}

    bool IsOwnFolder(const FolderEntry& entry, const FileIdentity&) const override {
        return Find(entry.fullPath) == Presence::Folder;
    }
    // The run leaves the program's own state where it is, and says nothing of it.
    OwnStateRole OwnStateRoleOf(const FileIdentity& identity) const override {
        return m_ownState.RoleOf(identity);
    }

    void LeaveSortedFolder(const FolderEntry& entry) override {
        m_plan.AddLeftAlone(Relative(entry.fullPath), LeftAloneReason::GroupFolder);
    }
    void LeaveNewer(const FolderEntry& entry) override {
        m_plan.AddLeftAlone(Relative(entry.fullPath), LeftAloneReason::Newer);
    }
    void LeaveSubfolder(const FolderEntry& entry) override {
        m_plan.AddLeftAlone(Relative(entry.fullPath), LeftAloneReason::SubfolderMode);
    }

    void PlaceFile(const FolderListing& holding, const FolderEntry& entry, const FileIdentity&,
                   const Grouping&) override {
        PlanMove(holding, entry, FileTarget(entry, m_settings));
    }
    void PlaceSubfolder(const FolderListing& holding, const FolderEntry& entry, const FileIdentity&,
                        const Grouping&) override {
        PlanMove(holding, entry, SubfolderTarget(entry, m_settings));
    }

    void SubfolderWalked(const FolderListing&) override {}
    void EntryDone(const FolderEntry&) override {}

private:
    std::string_view Relative(std::string_view path) const {
        path.remove_prefix(std::min(m_root.size(), path.size()));
        return path.empty() ? std::string_view(".") : path;
    }

    std::optional<Presence> Find(const std::string& path) const {
        if (m_changed.empty()) {
            return std::nullopt;
        }
        const auto found = m_changed.find(path);
        return found == m_changed.end() ? std::nullopt : std::optional<Presence>(found->second);
    }

    void Note(const std::string& path, std::string_view name, Presence presence) {
        if (MayBeMetAgain(name)) {
            m_changed.insert_or_assign(path, presence);
        }
    }

    GroupFolderState ResolveGroupFolder(const FolderListing& holding,
                                        std::string_view groupPath) const {
        GroupFolderState state;
        std::string path = holding.folderPath();
        int parentFd = holding.fd();
        for (const std::string_view level : GroupPathLevels(groupPath)) {
            EnsureTrailingSlash(path);
            path.append(level);
            const std::optional<Presence> changed = Find(path);
            if (changed == Presence::File) {
                state.failure = make_error_code(TransferError::NotAFolderOnPath);
                return state;
            }
            if (changed == Presence::Folder) {
                state.exists = false;  // an earlier item's level
                continue;
            }
            if (changed == Presence::Gone || !state.exists) {
                state.exists = false;
                state.toMake.push_back(path);
                continue;
            }
            int levelFd = -1;
            const std::error_code error = OpenGroupLevel(parentFd, std::string(level), levelFd);
            if (error == std::errc::no_such_file_or_directory) {
                state.exists = false;
                state.toMake.push_back(path);
                continue;
            }
            if (error) {
                state.failure = error;
                return state;
            }
            state.opened.Reset(levelFd);
            parentFd = levelFd;
        }
        return state;
    }

    // Whether the destination's name is taken when the run gets there.
    bool NameTaken(int folderFd, bool folderExists, const PlacementTarget& target,
                   std::error_code& error) const {
        if (const std::optional<Presence> changed = Find(target.path)) {
            return *changed != Presence::Gone;
        }
        if (!folderExists) {
            return false;
        }
        struct stat status {};
        if (::fstatat(folderFd, target.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            return true;
        }
        if (errno != ENOENT) {
            error = {errno, std::generic_category()};
        }
        return false;
    }

    void PlanMove(const FolderListing& holding, const FolderEntry& entry,
                  const PlacementTarget& target) {
        const std::string_view from = Relative(entry.fullPath);
        const std::string_view to = Relative(target.path);
        switch (target.kind) {
            case PlacementTarget::Kind::Stays:
                m_plan.AddLeftAlone(from, LeftAloneReason::NoGroup);
                return;
            case PlacementTarget::Kind::IntoItself:
                m_plan.AddMove(from, to, entry.isFolder, false,
                               make_error_code(TransferError::DestinationInsideSource));
                return;
            case PlacementTarget::Kind::BesideGroupFolder:
            case PlacementTarget::Kind::IntoGroupFolder:
                break;
        }
        GroupFolderState group;
        int folderFd = holding.fd();
        if (target.kind == PlacementTarget::Kind::IntoGroupFolder) {
            group = ResolveGroupFolder(holding, target.groupPath);
            folderFd = group.opened.get();
        }
        std::error_code failure = group.failure;
        const bool taken = !failure && NameTaken(folderFd, group.exists, target, failure);
        m_plan.AddMove(from, to, entry.isFolder, taken, failure);
        if (taken || failure) {
            return;
        }
        for (const std::string& level : group.toMake) {
            m_changed.insert_or_assign(level, Presence::Folder);
            m_plan.AddGroupFolder(Relative(level));
        }
        Note(entry.fullPath, entry.name, Presence::Gone);
        Note(target.path, target.name, entry.isFolder ? Presence::Folder : Presence::File);
    }

    const SortSettings& m_settings;
    const PlanOptions& m_options;
    SortPlan& m_plan;
    std::string m_root;
    OwnStateItems m_ownState;
    std::uint64_t m_itemsLookedAt = 0;
    std::chrono::steady_clock::time_point m_lastReport = std::chrono::steady_clock::now();
    // Full paths (without a trailing '/') the planned moves made, emptied or
    // filled, of the kind a later item can meet.
    std::unordered_map<std::string, Presence> m_changed;
};

}  // namespace

SortPlan PlanSort(SortSettings settings, const PlanOptions& options) {
    SortPlan plan;
    if (settings.inputPath.empty()) {
        return plan;
    }
    ::tzset();
    SetRunStart(settings, options.runStartTime
                              ? TimeStamp{*options.runStartTime, options.runStartNanoseconds}
                              : CurrentInstant());
    EnsureTrailingSlash(settings.inputPath);
    Planner planner(settings, options, plan);
    planner.ReportProgress(true);
    WalkWithRules(settings.inputPath, planner);
    planner.ReportProgress(true);
    return plan;
}

}  // namespace norvane
