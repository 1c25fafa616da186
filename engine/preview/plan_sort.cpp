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

#include "engine/core/unique_fd.h"
#include "engine/sort/group_folder.h"
#include "engine/sort/group_path.h"
#include "engine/sort/pairs.h"
#include "engine/sort/placement_target.h"
#include "engine/sort/run_start.h"
#include "engine/sort/sidecars.h"
#include "engine/sort/walk_actions.h"
#include "engine/sys/clock.h"
#include "engine/sys/deep_levels.h"
#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

// What the plan has changed at a path, as the run would have by the time
// it reaches a later item.
enum class Presence : std::uint8_t {
    Gone,
    File,
    Folder,      // moved there whole, or a group folder level the run makes
    MergedInto,  // a folder there now, which merges put items into
};

// Keep both tries "name (2)" up to "name (kLastKeepBothNumber)", as the run does.
constexpr int kLastKeepBothNumber = 9999;

// What the answer to a taken name does with the item.
enum class Answer : std::uint8_t {
    Stays,
    Replaces,
    KeepsBoth,
};

Answer AnswerFor(const std::optional<ConflictDecision>& onConflict, bool canReplace) {
    if (!onConflict) {
        return Answer::Stays;  // asked: planned as a Skip
    }
    switch (*onConflict) {
        case ConflictDecision::Replace:
            // A file meeting a folder, or a folder a file, is never replaced.
            return canReplace ? Answer::Replaces : Answer::Stays;
        case ConflictDecision::KeepBoth:
            return Answer::KeepsBoth;
        case ConflictDecision::Skip:
        case ConflictDecision::Cancel:
            break;
    }
    return Answer::Stays;
}

// Group paths and joined subfolder names start with the year, digits or a
// '-' before the year 1: only a name so made can be met again by a later
// item of the run, as a group folder level or a destination.
bool MayBeMetAgain(std::string_view name) {
    return !name.empty() && ((name.front() >= '0' && name.front() <= '9') || name.front() == '-');
}

// The group folder of one item, as the run would find it.
struct GroupFolderState {
    bool exists = true;               // there now; otherwise the run makes it
    UniqueFd opened;                  // the deepest level there now, when it exists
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
          m_ownState(OwnStatePaths(options.logPath, options.journalFolder)),
          m_import(!options.importSources.empty()) {
        transfer::OpenGivenFolder(m_root, m_rootFd);
        if (m_import && options.importDuplicates && m_rootFd.valid()) {
            m_duplicates.emplace(m_rootFd.get(), *options.importDuplicates);
        }
    }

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
        // A folder that could not be listed is named without its '/'.
        std::string_view item = Relative(path);
        if (item.size() > 1 && item.back() == '/') {
            item.remove_suffix(1);
        }
        m_plan.AddLeftAlone(item, LeftAloneReason::Unreadable, error);
    }
    // The run removes an unfinished copy whose writer is gone; it is no item.
    void MeetTransferPart(const FolderListing&, std::size_t) override {}

    bool IsOwnFolder(const FolderEntry& entry, const FileIdentity&) const override {
        const std::optional<Presence> changed = Find(entry.fullPath);
        return changed == Presence::Folder || changed == Presence::MergedInto;
    }
    // The run leaves the program's own state where it is, and says nothing of it.
    OwnStateRole OwnStateRoleOf(const FileIdentity& identity) const override {
        return m_ownState.RoleOf(identity);
    }

    void LeaveSortedFolder(const FolderEntry& entry) override {
        m_plan.AddLeftAlone(Relative(entry.fullPath), LeftAloneReason::GroupFolder);
    }
    // A source's folders are no group folders of the archive's.
    bool LeavesGroupFolders() const override { return !m_import; }
    void LeaveNewer(const FolderEntry& entry) override {
        m_plan.AddLeftAlone(Relative(entry.fullPath), LeftAloneReason::Newer);
    }
    void LeaveSubfolder(const FolderEntry& entry) override {
        m_plan.AddLeftAlone(Relative(entry.fullPath), LeftAloneReason::SubfolderMode);
    }
    void LeaveJunk(const FolderEntry& entry) override {
        m_plan.AddLeftAlone(Relative(entry.fullPath), LeftAloneReason::Junk);
    }

    PlacedFile PlaceFile(const FolderListing& holding, const FolderEntry& entry,
                         const FileIdentity&, const Grouping& grouping) override {
        const PlacementTarget target = Rebased(entry, FileTarget(entry, m_settings));
        if (std::optional<PlacedFile> there = AlreadyThere(holding, entry, target)) {
            return *there;
        }
        const std::size_t movesBefore = m_plan.moveCount();
        // A counter in the name counts past the names taken by then, the
        // plan's own arrivals included, as the run does.
        // A loose file beside it that keeps the name counts too, sorting in
        // place.
        const std::string_view holdingPath =
            std::string_view(entry.fullPath).substr(0, entry.fullPath.size() - entry.name.size());
        const auto taken = [this, &entry, holdingPath](const std::string& name) {
            return Lookup(Rebased(entry, FileTarget(entry, m_settings, name)).path) !=
                       Presence::Gone ||
                   (!m_import && Lookup(std::string(holdingPath) + name) != Presence::Gone);
        };
        PlacedFile placed = PlanDatedMove(
            holding, entry,
            Rebased(entry,
                    FileTarget(entry, m_settings, RenamedFileName(entry, m_settings, taken))));
        if (grouping.clockShiftSeconds != 0 && m_plan.moveCount() > movesBefore) {
            m_plan.ShiftLastMove(grouping.clockShiftSeconds);
        }
        return placed;
    }
    // As the run does: with its main file, and where that stays, so does
    // the sidecar. A main file whose name is taken will be asked about, and
    // the sidecar stays with it unless the answer moves it.
    void PlaceSidecar(const FolderListing& holding, const FolderEntry& entry, const FileIdentity&,
                      const Grouping&, std::string_view mainName, const PlacedFile& main) override {
        switch (main.fate) {
            case PlacedFile::Fate::Moved:
                PlanSidecar(
                    holding, entry,
                    Rebased(entry, FileTarget(entry, m_settings,
                                              SidecarNameBeside(entry.name, mainName, main.name))));
                return;
            case PlacedFile::Fate::Asked:
                PlanDatedMove(holding, entry, Rebased(entry, FileTarget(entry, m_settings)),
                              /*mainAsked=*/true);
                return;
            case PlacedFile::Fate::Stays:
                break;
        }
        m_plan.AddLeftAlone(Relative(entry.fullPath), LeftAloneReason::WithMainFile);
    }
    // As the run does: a name taken by any file of the unit is one question,
    // whose answer holds for all of them.
    PlacedFile PlaceMainOfUnit(const FolderListing& holding, const FolderEntry& entry,
                               const FileIdentity& identity, const Grouping& grouping,
                               const std::vector<std::string_view>& others) override {
        const PlacementTarget target = Rebased(entry, FileTarget(entry, m_settings));
        if (target.kind != PlacementTarget::Kind::IntoGroupFolder ||
            !UnitNameTaken(holding, entry, target, others)) {
            return PlaceFile(holding, entry, identity, grouping);
        }
        const std::size_t movesBefore = m_plan.moveCount();
        PlacedFile placed;
        if (m_options.onConflict == ConflictDecision::KeepBoth) {
            const std::optional<std::string> free =
                FreeNameForUnit(entry.name, others, [&](const std::string& name) {
                    return !UnitNameTaken(holding, entry,
                                          Rebased(entry, FileTarget(entry, m_settings, name)), {});
                });
            placed =
                PlanDatedMove(holding, entry,
                              free ? Rebased(entry, FileTarget(entry, m_settings, *free)) : target);
        } else if (m_options.onConflict == ConflictDecision::Replace) {
            placed = PlanDatedMove(holding, entry, target);
        } else {
            // Waits for the one answer about the unit, as if its own name
            // were taken; Skip leaves it, and so the unit, where it is.
            placed = PlanDatedMove(holding, entry, target, /*mainAsked=*/true);
            if (m_options.onConflict && placed.fate == PlacedFile::Fate::Asked) {
                placed.fate = PlacedFile::Fate::Stays;
            }
        }
        if (grouping.clockShiftSeconds != 0 && m_plan.moveCount() > movesBefore) {
            m_plan.ShiftLastMove(grouping.clockShiftSeconds);
        }
        return placed;
    }
    // As a sidecar, returning what became of it for its own sidecars.
    PlacedFile PlaceCompanion(const FolderListing& holding, const FolderEntry& entry,
                              const FileIdentity&, const Grouping&, std::string_view mainName,
                              const PlacedFile& main) override {
        switch (main.fate) {
            case PlacedFile::Fate::Moved:
                return PlanDatedMove(
                    holding, entry,
                    Rebased(entry, FileTarget(entry, m_settings,
                                              SidecarNameBeside(entry.name, mainName, main.name))));
            case PlacedFile::Fate::Asked:
                return PlanDatedMove(holding, entry, Rebased(entry, FileTarget(entry, m_settings)),
                                     /*mainAsked=*/true);
            case PlacedFile::Fate::Stays:
                break;
        }
        m_plan.AddLeftAlone(Relative(entry.fullPath), LeftAloneReason::WithMainFile);
        return {};
    }
    void PlaceSubfolder(const FolderListing& holding, const FolderEntry& entry, const FileIdentity&,
                        const Grouping&) override {
        PlanDatedMove(holding, entry, Rebased(entry, SubfolderTarget(entry, m_settings)));
    }

    void SubfolderWalked(const FolderListing&) override {}
    void EntryDone(const FolderEntry&) override {}

private:
    // A sidecar of an import may be in the archive already, as any file.
    void PlanSidecar(const FolderListing& holding, const FolderEntry& entry,
                     const PlacementTarget& target) {
        if (!AlreadyThere(holding, entry, target)) {
            PlanDatedMove(holding, entry, target);
        }
    }

    // An import's item goes below the archive, where the sort's would go
    // below the folder holding it.
    PlacementTarget Rebased(const FolderEntry& entry, PlacementTarget target) const {
        if (m_import) {
            const std::size_t holding = entry.fullPath.size() - entry.name.size();
            target.path = m_root + target.path.substr(std::min(holding, target.path.size()));
        }
        return target;
    }

    // A file of an import whose bytes are in the archive already, looked
    // for as the run looks: planned as not carried.
    std::optional<PlacedFile> AlreadyThere(const FolderListing& holding, const FolderEntry& entry,
                                           const PlacementTarget& target) {
        if (!m_duplicates || target.kind != PlacementTarget::Kind::IntoGroupFolder) {
            return std::nullopt;
        }
        std::error_code error;
        const std::optional<std::string> same =
            m_duplicates->FindSame(target.groupPath, holding.fd(), entry.name, entry.status, error);
        if (error) {
            m_plan.AddMove(Relative(entry.fullPath), Relative(target.path), false, false, error);
            return PlacedFile{};
        }
        if (!same) {
            return std::nullopt;
        }
        const std::string there =
            *options().importDuplicates == ArchiveDuplicates::Scope::WholeArchive
                ? m_root + *same
                : m_root + target.groupPath + (target.groupPath.back() == '/' ? "" : "/") + *same;
        m_plan.AddMove(Relative(entry.fullPath), Relative(there), false, false, {},
                       Arrival::AlreadyThere);
        return PlacedFile{PlacedFile::Fate::Moved, there.substr(there.rfind('/') + 1)};
    }

    const PlanOptions& options() const { return m_options; }

    std::string_view Relative(std::string_view path) const {
        if (m_import) {
            return path;  // sources and archive are apart: named in full
        }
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

    // Files renamed by a template may be given one name between them (two
    // photos of the same second): a later one finds the name taken.
    bool MayBeRenamedAlike(std::string_view name) const {
        return m_settings.renameTemplate != nullptr && !name.empty();
    }

    void Note(const std::string& path, std::string_view name, Presence presence) {
        if (MayBeMetAgain(name)) {
            m_changed.insert_or_assign(path, presence);
        }
    }

    GroupFolderState ResolveGroupFolder(const FolderListing& holding,
                                        std::string_view groupPath) const {
        GroupFolderState state;
        // An import's group folders are in the archive, which a dry run
        // may find still to make.
        std::string path = m_import ? m_root : holding.folderPath();
        int parentFd = m_import ? m_rootFd.get() : holding.fd();
        state.exists = parentFd >= 0;
        for (const std::string_view level : GroupPathLevels(groupPath)) {
            EnsureTrailingSlash(path);
            path.append(level);
            std::optional<Presence> changed = Find(path);
            if (changed == Presence::MergedInto) {
                changed.reset();  // still the folder that is there now
            }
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

    // What has the destination's name when the run gets there: Gone when
    // the name is free.
    Presence TakenBy(int folderFd, bool folderExists, const PlacementTarget& target,
                     std::error_code& error) const {
        if (const std::optional<Presence> changed = Find(target.path)) {
            return *changed == Presence::MergedInto ? Presence::Folder : *changed;
        }
        if (!folderExists) {
            return Presence::Gone;
        }
        struct stat status {};
        if (::fstatat(folderFd, target.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            return S_ISDIR(status.st_mode) ? Presence::Folder : Presence::File;
        }
        if (errno != ENOENT) {
            error = {errno, std::generic_category()};
        }
        return Presence::Gone;
    }

    // What is at the full path `path` on disk, never through a link.
    Presence OnDisk(std::string_view path) const {
        if (!m_rootFd.valid() || path.size() <= m_root.size()) {
            return Presence::Gone;
        }
        const transfer::SplitPath split = transfer::Split(std::string(path.substr(m_root.size())));
        if (split.levels.empty()) {
            return Presence::Gone;
        }
        UniqueFd folder(::fcntl(m_rootFd.get(), F_DUPFD_CLOEXEC, 0));
        for (std::size_t level = 0; level + 1 < split.levels.size() && folder.valid(); ++level) {
            UniqueFd next;
            if (transfer::EnterLevel(folder.get(), split.levels[level], false, next)) {
                return Presence::Gone;
            }
            folder = std::move(next);
        }
        struct stat status {};
        if (!folder.valid() || ::fstatat(folder.get(), split.levels.back().c_str(), &status,
                                         AT_SYMLINK_NOFOLLOW) != 0) {
            return Presence::Gone;
        }
        return S_ISDIR(status.st_mode) ? Presence::Folder : Presence::File;
    }

    // What the run finds at the full path `path` when it gets there: the
    // plan's own changes first; inside a folder the plan moved there whole,
    // what is in that folder now where it still is.
    Presence Lookup(const std::string& path) const {
        if (const std::optional<Presence> changed = Find(path)) {
            return *changed == Presence::MergedInto ? Presence::Folder : *changed;
        }
        for (std::size_t slash = path.rfind('/');
             slash != std::string::npos && slash >= m_root.size();
             slash = path.rfind('/', slash - 1)) {
            const std::string above = path.substr(0, slash);
            const std::optional<Presence> changed = Find(above);
            if (!changed || changed == Presence::MergedInto) {
                continue;
            }
            if (changed != Presence::Folder) {
                return Presence::Gone;
            }
            const auto moved = m_movedFolders.find(above);
            if (moved == m_movedFolders.end()) {
                // A level the plan makes holds only what the plan puts there.
                return Presence::Gone;
            }
            return OnDisk(moved->second + path.substr(slash));
        }
        return OnDisk(path);
    }

    // Whether the name of `target`, or one of `others` beside it, is taken
    // in the group folder of `target` as the plan has it so far.
    bool UnitNameTaken(const FolderListing& holding, const FolderEntry& entry,
                       const PlacementTarget& target,
                       const std::vector<std::string_view>& others) const {
        const GroupFolderState group = ResolveGroupFolder(holding, target.groupPath);
        if (group.failure) {
            return false;  // the main file's move shows the failure
        }
        std::error_code error;
        if (TakenBy(group.opened.get(), group.exists, target, error) != Presence::Gone) {
            return true;
        }
        for (const std::string_view other : others) {
            if (TakenBy(group.opened.get(), group.exists, FileTarget(entry, m_settings, other),
                        error) != Presence::Gone) {
                return true;
            }
        }
        return false;
    }

    // PlanMove, noting on the entry's move the month of the clock time that
    // names the group it goes to and, in a run by date taken, where its date
    // came from (the moves a merge adds after it are the merge's).
    PlacedFile PlanDatedMove(const FolderListing& holding, const FolderEntry& entry,
                             const PlacementTarget& target, bool mainAsked = false) {
        const std::size_t first = m_plan.moveCount();
        PlacedFile placed = PlanMove(holding, entry, target, mainAsked);
        if (m_plan.moveCount() > first) {
            const CalendarTime clock = GroupingClock(entry, m_settings.timeStampKind);
            m_plan.DateMove(first, clock.year, clock.month, entry.dateSource);
        }
        return placed;
    }

    // Plans the move of `entry` to `target`; `mainAsked` for a sidecar whose
    // main file the run will ask about, which it waits for as if its own
    // name were taken.
    PlacedFile PlanMove(const FolderListing& holding, const FolderEntry& entry,
                        const PlacementTarget& target, bool mainAsked = false) {
        const std::string_view from = Relative(entry.fullPath);
        const std::string_view to = Relative(target.path);
        switch (target.kind) {
            case PlacementTarget::Kind::Stays:
                m_plan.AddLeftAlone(from, LeftAloneReason::NoGroup);
                return {};
            case PlacementTarget::Kind::IntoItself:
                m_plan.AddMove(from, to, entry.isFolder, false,
                               make_error_code(TransferError::DestinationInsideSource));
                return {};
            case PlacementTarget::Kind::BesideGroupFolder:
            case PlacementTarget::Kind::IntoGroupFolder:
                break;
        }
        GroupFolderState group;
        int folderFd = m_import ? m_rootFd.get() : holding.fd();
        if (target.kind == PlacementTarget::Kind::IntoGroupFolder) {
            group = ResolveGroupFolder(holding, target.groupPath);
            folderFd = group.opened.get();
        }
        std::error_code failure = group.failure;
        const Presence taken =
            failure ? Presence::Gone : TakenBy(folderFd, group.exists, target, failure);
        if (failure) {
            m_plan.AddMove(from, to, entry.isFolder, false, failure);
            return {};
        }
        if (taken == Presence::Folder && entry.isFolder) {
            PlanMerge(holding, entry, target.path);
            return {};
        }
        if (taken == Presence::Gone && mainAsked) {
            // Waits for its main file's answer, as if its own name were taken.
            m_plan.AddMove(from, to, entry.isFolder, true, {});
            return {PlacedFile::Fate::Asked, target.name};
        }
        if (taken != Presence::Gone) {
            const Answer answer =
                AnswerFor(m_options.onConflict, !entry.isFolder && taken == Presence::File);
            if (answer == Answer::Stays) {
                m_plan.AddMove(from, to, entry.isFolder, true, {});
                return {m_options.onConflict ? PlacedFile::Fate::Stays : PlacedFile::Fate::Asked,
                        target.name};
            }
            const std::string arrival = answer == Answer::Replaces
                                            ? target.path
                                            : FreeKeepBothName(target.path, entry.isFolder);
            m_plan.AddMove(from, Relative(arrival), entry.isFolder, false, {},
                           answer == Answer::Replaces ? Arrival::Replaces : Arrival::KeptBoth);
            Note(entry.fullPath, entry.name, Presence::Gone);
            NoteArrival(entry.fullPath, arrival, entry.isFolder);
            return {PlacedFile::Fate::Moved, arrival.substr(arrival.rfind('/') + 1)};
        }
        m_plan.AddMove(from, to, entry.isFolder, false, failure);
        for (const std::string& level : group.toMake) {
            m_changed.insert_or_assign(level, Presence::Folder);
            m_plan.AddGroupFolder(Relative(level));
        }
        Note(entry.fullPath, entry.name, Presence::Gone);
        if (MayBeMetAgain(target.name) || MayBeRenamedAlike(target.name)) {
            NoteArrival(entry.fullPath, target.path, entry.isFolder);
        }
        return {PlacedFile::Fate::Moved, target.name};
    }

    // The first name Keep both finds free beside `path`, as the run looks
    // for it: "name (2)", "name (3)", ...
    std::string FreeKeepBothName(const std::string& path, bool isFolder) const {
        const std::size_t slash = path.rfind('/');
        const std::string folder = path.substr(0, slash + 1);
        const std::string name = path.substr(slash + 1);
        for (int attempt = 2; attempt <= kLastKeepBothNumber; ++attempt) {
            std::string candidate = folder + KeepBothName(name, isFolder, attempt);
            if (Lookup(candidate) == Presence::Gone) {
                return candidate;
            }
        }
        return path;
    }

    // An item planned to arrive at the full path `arrival` from `source`:
    // a later look at that name, or inside it, finds it.
    void NoteArrival(const std::string& source, const std::string& arrival, bool isFolder) {
        m_changed.insert_or_assign(arrival, isFolder ? Presence::Folder : Presence::File);
        if (isFolder) {
            m_movedFolders.insert_or_assign(arrival, source);
        }
    }

    // One folder of a merge: its items, in the order the run carries them.
    // The levels far above the deepest are closed, as the run closes them.
    struct MergeLevel {
        LevelFolder source;
        std::vector<std::string> names;
        std::size_t next = 0;
        // The lengths of the paths of the folders holding it, to go back to.
        std::size_t holderSourceLength = 0;
        std::size_t holderTargetLength = 0;
    };

    // Lists the folder `name` in `parentFd` for a merge; false when the run
    // could not list it either.
    static bool OpenMergeLevel(int parentFd, const std::string& name, MergeLevel& level,
                               std::error_code& error) {
        UniqueFd folder;
        error = transfer::EnterLevel(parentFd, name, false, folder);
        if (!error) {
            error = transfer::ListFolder(folder.get(), level.names);
        }
        if (!error) {
            level.source = LevelFolder(std::move(folder));
        }
        return !error;
    }

    // The subfolder `entry` meets the folder at `targetPath`: the run merges
    // it, carrying each item in where its name is free, merging a folder
    // into a folder in its turn, and asking where a name is taken. Walked
    // with a stack of levels, depth first, as the run walks it; the levels
    // share one path each for the source and the target.
    void PlanMerge(const FolderListing& holding, const FolderEntry& entry,
                   const std::string& targetPath) {
        MergeLevel top;
        std::error_code error;
        if (!OpenMergeLevel(holding.fd(), entry.name, top, error)) {
            m_plan.AddMove(Relative(entry.fullPath), Relative(targetPath), true, false, error);
            return;
        }
        m_plan.AddMove(Relative(entry.fullPath), Relative(targetPath), true, false, {},
                       Arrival::Merge);
        if (!Find(targetPath)) {
            m_changed.insert_or_assign(targetPath, Presence::MergedInto);
        }
        bool someStay = false;
        bool someFail = false;
        std::string sourcePath = entry.fullPath;
        std::string targetLevelPath = targetPath;
        const std::size_t keptOpen = LevelsKeptOpen();
        std::vector<MergeLevel> levels;
        levels.push_back(std::move(top));
        while (!levels.empty()) {
            MergeLevel& level = levels.back();
            if (level.next == level.names.size()) {
                if (levels.size() > 1 && levels[levels.size() - 2].source.Restore(
                                             level.source.get(), transfer::kFolderOpenFlags)) {
                    // A folder above was moved or replaced meanwhile: the
                    // run cannot go back up through it either.
                    someFail = true;
                    break;
                }
                sourcePath.resize(level.holderSourceLength);
                targetLevelPath.resize(level.holderTargetLength);
                levels.pop_back();
                continue;
            }
            // A copy: the level may move when a level below it is pushed.
            const std::string name = level.names[level.next++];
            const std::string source = sourcePath + "/" + name;
            const std::string target = targetLevelPath + "/" + name;
            struct stat status {};
            if (::fstatat(level.source.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;  // gone since the listing, as the run finds it
            }
            const bool isFolder = S_ISDIR(status.st_mode);
            const Presence taken = Lookup(target);
            if (taken == Presence::Folder && isFolder) {
                MergeLevel inner;
                if (!OpenMergeLevel(level.source.get(), name, inner, error)) {
                    m_plan.AddMove(Relative(source), Relative(target), true, false, error,
                                   Arrival::Plain, true);
                    someFail = true;
                    continue;
                }
                m_plan.AddMove(Relative(source), Relative(target), true, false, {}, Arrival::Merge,
                               true);
                if (!Find(target)) {
                    m_changed.insert_or_assign(target, Presence::MergedInto);
                }
                inner.holderSourceLength = sourcePath.size();
                inner.holderTargetLength = targetLevelPath.size();
                sourcePath = source;
                targetLevelPath = target;
                levels.push_back(std::move(inner));
                KeepOpenLevelsBounded(levels, keptOpen,
                                      [](MergeLevel& far) { far.source.SetAside(); });
                continue;
            }
            if (taken == Presence::Gone) {
                m_plan.AddMove(Relative(source), Relative(target), isFolder, false, {},
                               Arrival::Plain, true);
                m_changed.insert_or_assign(source, Presence::Gone);
                NoteArrival(source, target, isFolder);
                continue;
            }
            const Answer answer =
                AnswerFor(m_options.onConflict, !isFolder && taken == Presence::File);
            if (answer == Answer::Stays) {
                m_plan.AddMove(Relative(source), Relative(target), isFolder, true, {},
                               Arrival::Plain, true);
                someStay = true;
                continue;
            }
            const std::string arrival =
                answer == Answer::Replaces ? target : FreeKeepBothName(target, isFolder);
            m_plan.AddMove(Relative(source), Relative(arrival), isFolder, false, {},
                           answer == Answer::Replaces ? Arrival::Replaces : Arrival::KeptBoth,
                           true);
            m_changed.insert_or_assign(source, Presence::Gone);
            NoteArrival(source, arrival, isFolder);
        }
        m_plan.CountMerge(someStay, someFail);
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
    // Folders planned to move whole, by where they go: where their items
    // are now, for a merge into one of them.
    std::unordered_map<std::string, std::string> m_movedFolders;
    UniqueFd m_rootFd;
    bool m_import;
    std::optional<ArchiveDuplicates> m_duplicates;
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
    if (options.importSources.empty()) {
        WalkWithRules(settings.inputPath, planner);
    }
    for (std::string source : options.importSources) {
        if (planner.stopped()) {
            break;
        }
        EnsureTrailingSlash(source);
        WalkWithRules(source, planner);
    }
    planner.ReportProgress(true);
    return plan;
}

}  // namespace norvane
