#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sort/group_path.h"
#include "engine/sort/junk_names.h"
#include "engine/sort/pairs.h"
#include "engine/sort/run_start.h"
#include "engine/sort/taken_grouping.h"
#include "engine/sort/template_facts.h"
#include "engine/sort/walk_actions.h"
#include "engine/sys/deep_levels.h"

namespace norvane {
namespace {

// A subfolder the joined layout has moved before carries its group in front
// of its name ("2011314Trip"); moving it again would put the group in front
// twice.
bool CarriesItsGroup(const FolderEntry& entry, const SortSettings& settings) {
    if (settings.subfolderMode != SubfolderMode::Move || settings.folderTemplate ||
        settings.layout == FolderLayout::MultipleLevel) {
        return false;
    }
    const std::string groupPath = BuildGroupPath(entry, settings);
    return !groupPath.empty() && entry.name.size() > groupPath.size() &&
           entry.name.compare(0, groupPath.size(), groupPath) == 0;
}

// A folder named as a group folder is an earlier run's (or one the user
// made to look like it): sorting again changes nothing the first sort did.
bool IsSortedAlready(const FolderEntry& entry, const SortSettings& settings) {
    return IsGroupFolderNameFor(entry.name, settings) || CarriesItsGroup(entry, settings);
}

// The program's own state below the folder (its journals, the run log) is
// never sorted away: those items stay where they are, and a folder that
// holds them is never moved whole, though it may be walked.
bool LeavesOwnState(const FileIdentity& identity, const WalkActions& actions) {
    switch (actions.OwnStateRoleOf(identity)) {
        case OwnStateRole::Kept:
            return true;
        case OwnStateRole::Holder:
            return actions.settings().subfolderMode == SubfolderMode::Move;
        case OwnStateRole::None:
            break;
    }
    return false;
}

// A folder that cannot be listed is walked as one without entries. That it
// is gone (or, for the folder the run was given, names no folder) is no
// news; any other cause (no permission, a failing disk) is reported, since
// everything in that folder stays unsorted.
void ReportUnlistable(const FolderListing& listing, bool isInputFolder, WalkActions& actions) {
    const std::error_code error = listing.error();
    if (!error || error == std::errc::no_such_file_or_directory ||
        (isInputFolder && error == std::errc::not_a_directory)) {
        return;
    }
    actions.Unreadable(listing.folderPath(), error);
}

// Moves the subfolder or leaves it, as the subfolder mode says; false when
// it is to be walked in its turn.
bool HandleFolder(const FolderListing& holding, const FolderEntry& entry,
                  const FileIdentity& identity, const Grouping& grouping, WalkActions& actions) {
    switch (actions.settings().subfolderMode) {
        case SubfolderMode::Move:
            actions.PlaceSubfolder(holding, entry, identity, grouping);
            return true;
        case SubfolderMode::DontMove:
            actions.LeaveSubfolder(entry);
            return true;
        case SubfolderMode::Recursive:
            break;
    }
    return false;
}

// The birth time decides what is newer than the run; the chosen stamp
// groups; the last write stands in for a birth time not recorded and for
// a date taken not found.
StampsWanted StampsToRead(const SortSettings& settings) {
    StampsWanted wanted;
    wanted.created = true;
    wanted.lastWritten = settings.timeStampKind != TimeStampKind::LastAccessed;
    wanted.lastAccessed = settings.timeStampKind == TimeStampKind::LastAccessed;
    return wanted;
}

// Whether the listing alone shows that the entry at `index` is no item to
// deal with: an earlier group folder, or a subfolder that is walked or left
// where it is rather than moved. Entries the walk finds otherwise later
// (the listing did not say it is a folder, say) are taken from the total then.
bool LeftOutAtListing(const FolderListing& listing, std::size_t index,
                      const SortSettings& settings) {
    return listing.kind(index) == ListedKind::Folder &&
           (settings.subfolderMode != SubfolderMode::Move ||
            IsGroupFolderNameFor(listing.name(index), settings));
}

// The entries of a freshly listed folder the walk expects to deal with.
std::size_t EntriesToHandle(const FolderListing& listing, const SortSettings& settings) {
    std::size_t entries = 0;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        if (!IsTransferPart(listing.name(i)) && !LeftOutAtListing(listing, i, settings)) {
            ++entries;
        }
    }
    return entries;
}

// Tells the walk's progress what became of one entry when the walk is done
// with it, so the total only ever holds entries dealt with or still to come.
class EntryTally {
public:
    EntryTally(WalkActions& actions, bool counted) : m_actions(actions), m_counted(counted) {}
    EntryTally(const EntryTally&) = delete;
    EntryTally& operator=(const EntryTally&) = delete;
    ~EntryTally() {
        if (m_handled) {
            if (!m_counted) {
                m_actions.EntriesListed(1);
            }
            m_actions.EntryHandled();
        } else if (m_counted) {
            m_actions.EntryLeftOut();
        }
    }

    void Handled() { m_handled = true; }

private:
    WalkActions& m_actions;
    bool m_counted;
    bool m_handled = false;
};

// What a companion takes from its main file in a run by a file clock, where
// no date-taken grouping follows main files: the clock and camera that chose
// the main file's group.
struct MainFileFacts {
    CalendarTime clock;
    std::optional<std::string> camera;
};

// The main file a sidecar or a companion goes with, once the walk has dealt
// with it.
struct MainFileDone {
    std::string_view name;
    const PlacedFile& placed;
    // In a run by a file clock: the main file's grouping clock and camera,
    // which the sidecar takes so it goes into its main file's folder.
    std::optional<CalendarTime> clock = {};
    std::optional<std::string> camera = {};
    // Set for a companion: it is placed as one, and takes these in a run by
    // a file clock.
    const MainFileFacts* companionOf = nullptr;
};

// A companion groups by its main file's clock and camera, and by its name
// where the folder template names a kind.
void FollowMainFacts(const MainFileDone& main, FolderEntry& entry) {
    entry.taken = main.companionOf->clock;
    entry.camera = main.companionOf->camera;
    entry.groupsAs = std::string(main.name);
    entry.kindByContent = {};
}

// A sidecar in a run by a file clock goes where its main file went, by that
// file's clock, as in a run by date taken.
void FollowMainFileClock(const MainFileDone* main, FolderEntry& entry) {
    if (main == nullptr || !main->clock) {
        return;
    }
    entry.mainFileClock = main->clock;
    entry.camera = main->camera;
    entry.kindByContent = {};
    entry.groupsAs = std::string(main->name);
}

// The main file's clock and camera for its sidecars in a run by a file
// clock; nothing in a run by date taken, which follows them by itself.
MainFileDone MainFileDoneOf(std::string_view name, const PlacedFile& placed,
                            const FolderEntry& mainEntry, const SortSettings& settings) {
    if (settings.timeStampKind == TimeStampKind::DateTaken) {
        return {name, placed};
    }
    return {name, placed, GroupingClock(mainEntry, settings.timeStampKind), mainEntry.camera};
}

// Deals with the entry at `index` of the listing (read into `entry`); a
// sidecar or a companion goes with `main` when that is given, and the main
// file of a unit is placed with `unitOthers`, the names of the files that
// travel with it. A subfolder to be walked in its turn sets `descend` and is
// left in hand. What became of the entry when it is a file that sidecars
// may follow; nothing when it is gone, or a folder.
std::optional<PlacedFile> WalkEntry(const FolderListing& listing, std::size_t index,
                                    StampsWanted wanted, TakenDateGrouping* byDateTaken,
                                    const MainFileDone* main, FolderEntry& entry,
                                    FileIdentity& identity, WalkActions& actions,
                                    bool* descend = nullptr,
                                    const std::vector<std::string_view>* unitOthers = nullptr) {
    const SortSettings& settings = actions.settings();
    EntryTally tally(actions, !LeftOutAtListing(listing, index, settings));
    if (const std::error_code error = listing.ReadEntry(index, entry, identity, wanted)) {
        if (error == std::errc::no_such_file_or_directory) {
            return std::nullopt;  // gone since the listing: fine
        }
        // Unreadable is worth a word.
        std::string path = listing.folderPath();
        path += listing.name(index);
        actions.Unreadable(path, error);
        tally.Handled();  // as a failure
        return PlacedFile{};
    }
    if (LeavesOwnState(identity, actions)) {
        return std::nullopt;
    }
    if (entry.isFolder && actions.IsOwnFolder(entry, identity)) {
        return std::nullopt;
    }
    if (settings.leaveJunk && IsJunkName(entry.name, entry.isFolder)) {
        actions.LeaveJunk(entry);
        return std::nullopt;
    }
    if (entry.isFolder && actions.LeavesGroupFolders() && IsSortedAlready(entry, settings)) {
        actions.LeaveSortedFolder(entry);
        return std::nullopt;
    }
    if (IsNewerThanRun(entry, settings)) {
        // Still being written, or stamped by a wrong clock: not ours to move.
        actions.LeaveNewer(entry);
        return PlacedFile{};
    }
    NoteTemplateFacts(listing.fd(), entry, settings);
    entry.groupsAs.reset();
    FollowMainFileClock(main, entry);
    // Under a file clock a sidecar is grouped by its main file's stamp but
    // counted as any file: the summary's date sources are a date taken's.
    const Grouping grouping = byDateTaken ? byDateTaken->Prepare(index, entry) : Grouping{};
    std::optional<PlacedFile> placed;
    if (entry.isFolder) {
        if (!HandleFolder(listing, entry, identity, grouping, actions) && descend != nullptr) {
            // Walked in its turn; the walk deals with it as done on the way back.
            *descend = true;
            return std::nullopt;
        }
    } else if (main != nullptr && main->companionOf != nullptr) {
        if (byDateTaken == nullptr) {
            FollowMainFacts(*main, entry);
        }
        placed =
            actions.PlaceCompanion(listing, entry, identity, grouping, main->name, main->placed);
    } else if (main != nullptr) {
        actions.PlaceSidecar(listing, entry, identity, grouping, main->name, main->placed);
        placed.emplace();
    } else if (unitOthers != nullptr) {
        placed = actions.PlaceMainOfUnit(listing, entry, identity, grouping, *unitOthers);
    } else {
        placed = actions.PlaceFile(listing, entry, identity, grouping);
    }
    if (!entry.isFolder || settings.subfolderMode == SubfolderMode::Move) {
        tally.Handled();
    }
    actions.EntryDone(entry);
    return placed;
}

// The sidecars that wait for the file at `mainIndex`, right after it: with
// it wherever it went, or (when it was gone) each as it would go alone.
void WalkSidecarsAfter(const FolderListing& listing, std::size_t mainIndex,
                       const std::optional<PlacedFile>& placed, StampsWanted wanted,
                       const SidecarMap& sidecarMap, TakenDateGrouping* byDateTaken,
                       FolderEntry& entry, FileIdentity& identity, WalkActions& actions) {
    const std::vector<std::size_t>& sidecars = sidecarMap.SidecarsAfter(mainIndex);
    if (sidecars.empty()) {
        return;
    }
    const std::string mainName(listing.name(mainIndex));
    std::optional<MainFileDone> main;
    if (placed) {
        // `entry` still holds the main file the walk just dealt with.
        main.emplace(MainFileDoneOf(mainName, *placed, entry, actions.settings()));
    }
    for (const std::size_t index : sidecars) {
        if (actions.ShouldStop()) {
            return;
        }
        WalkEntry(listing, index, wanted, byDateTaken, main ? &*main : nullptr, entry, identity,
                  actions);
    }
}

// The companions of the main file at `mainIndex`, right after its sidecars,
// each followed by its own sidecars: with it wherever it went, or (when it
// was gone) each as it would go alone.
void WalkCompanionsAfter(const FolderListing& listing, std::size_t mainIndex,
                         const std::vector<std::size_t>& companions,
                         const std::optional<PlacedFile>& placed, const MainFileFacts& facts,
                         StampsWanted wanted, TakenDateGrouping* byDateTaken,
                         const SidecarMap* sidecars, FolderEntry& entry, FileIdentity& identity,
                         WalkActions& actions) {
    const std::string mainName(listing.name(mainIndex));
    for (const std::size_t index : companions) {
        if (actions.ShouldStop()) {
            return;
        }
        std::optional<PlacedFile> companion;
        if (placed) {
            const MainFileDone main{mainName, *placed, {}, {}, &facts};
            companion =
                WalkEntry(listing, index, wanted, byDateTaken, &main, entry, identity, actions);
        } else {
            companion =
                WalkEntry(listing, index, wanted, byDateTaken, nullptr, entry, identity, actions);
        }
        if (sidecars != nullptr) {
            WalkSidecarsAfter(listing, index, companion, wanted, *sidecars, byDateTaken, entry,
                              identity, actions);
        }
    }
}

// The names the other files of a unit take beside its main file: its
// companions', and the sidecars' of them all where sidecars follow.
std::vector<std::string_view> UnitOthers(const FolderListing& listing, std::size_t mainIndex,
                                         const std::vector<std::size_t>& companions,
                                         const SidecarMap* sidecars) {
    std::vector<std::string_view> others;
    const auto addSidecarsOf = [&](std::size_t index) {
        if (sidecars != nullptr) {
            for (const std::size_t sidecar : sidecars->SidecarsAfter(index)) {
                others.push_back(listing.name(sidecar));
            }
        }
    };
    addSidecarsOf(mainIndex);
    for (const std::size_t companion : companions) {
        others.push_back(listing.name(companion));
        addSidecarsOf(companion);
    }
    return others;
}

// One folder of the walk in progress: its listing, how far the walk has
// come in it, and the entry in hand (while a subfolder is walked below,
// that subfolder).
struct WalkLevel {
    WalkLevel(FolderListing opened, const SortSettings& settings)
        : listing(std::move(opened)), pairs(listing, ContentIdentifiersAgreeIn(listing.fd())) {
        if (settings.timeStampKind == TimeStampKind::DateTaken) {
            byDateTaken.emplace(listing, settings, pairs);
        } else {
            // Under a file clock too a sidecar goes with its main file: its
            // own stamp (written by the program that made it) says nothing
            // of the photo it describes.
            sidecarsByName.emplace(listing);
        }
    }

    // The sidecars of this folder's files, when they follow their main file.
    const SidecarMap* sidecars() const {
        return byDateTaken ? &byDateTaken->sidecars() : sidecarsByName ? &*sidecarsByName : nullptr;
    }

    FolderListing listing;
    PairMap pairs;
    std::optional<TakenDateGrouping> byDateTaken;
    std::optional<SidecarMap> sidecarsByName;
    std::size_t next = 0;
    FolderEntry entry;
    FileIdentity identity;
    // The length of this folder's path while a deeper level holds the path.
    std::size_t pathLength = 0;
};

// Deals with the entries of `level` from where it stands, each sidecar
// right after its main file; true when it reached a subfolder to walk
// (then its entry is in hand), false when the folder is done or the walk is
// to stop.
bool WalkUntilSubfolder(WalkLevel& level, WalkActions& actions) {
    const FolderListing& listing = level.listing;
    const StampsWanted wanted = StampsToRead(actions.settings());
    TakenDateGrouping* grouping = level.byDateTaken ? &*level.byDateTaken : nullptr;
    const SidecarMap* sidecars = level.sidecars();
    if (level.next == 0) {
        actions.EntriesListed(EntriesToHandle(listing, actions.settings()));
    }
    while (level.next < listing.size()) {
        const std::size_t i = level.next++;
        if (actions.ShouldStop()) {
            return false;
        }
        if (IsTransferPart(listing.name(i))) {
            actions.MeetTransferPart(listing, i);
            continue;
        }
        if (sidecars != nullptr && !sidecars->MainsOf(i).empty()) {
            continue;  // a sidecar: placed right after its main file
        }
        if (level.pairs.MainOf(i)) {
            continue;  // a companion: placed right after its main file
        }
        const std::vector<std::size_t>& companions = level.pairs.CompanionsOf(i);
        const std::vector<std::string_view> others =
            companions.empty() ? std::vector<std::string_view>()
                               : UnitOthers(listing, i, companions, sidecars);
        bool descend = false;
        const std::optional<PlacedFile> placed =
            WalkEntry(listing, i, wanted, grouping, nullptr, level.entry, level.identity, actions,
                      &descend, companions.empty() ? nullptr : &others);
        if (descend) {
            return true;  // a folder has no sidecars
        }
        // Taken before the sidecars' entries take its place.
        MainFileFacts facts;
        if (!companions.empty()) {
            facts = {GroupingClock(level.entry, actions.settings().timeStampKind),
                     level.entry.camera};
        }
        if (sidecars != nullptr) {
            WalkSidecarsAfter(listing, i, placed, wanted, *sidecars, grouping, level.entry,
                              level.identity, actions);
        }
        if (!companions.empty()) {
            WalkCompanionsAfter(listing, i, companions, placed, facts, wanted, grouping, sidecars,
                                level.entry, level.identity, actions);
        }
    }
    return false;
}

// The walk goes as deep as the tree with a stack of its own, so that no
// depth of folders can exhaust the program's stack. Each level is walked
// in name order, a subfolder's entries before the entries after it, and
// the lines of a subfolder come before the line of the folder holding it.
class DeepWalk {
public:
    explicit DeepWalk(WalkActions& actions) : m_actions(actions) {}

    void Run(FolderListing top) {
        m_levels.emplace_back(std::move(top), m_actions.settings());
        while (!m_levels.empty()) {
            if (WalkUntilSubfolder(m_levels.back(), m_actions)) {
                Descend();
            } else if (!Ascend()) {
                return;
            }
        }
    }

private:
    void Descend() {
        WalkLevel& holding = m_levels.back();
        std::string path = holding.listing.TakeFolderPath();
        holding.pathLength = path.size();
        path.append(holding.entry.name);
        EnsureTrailingSlash(path);
        // The level's full path is the deeper level's path cut short; it
        // is made again on the way back.
        std::string().swap(holding.entry.fullPath);
        FolderListing subfolder =
            FolderListing::OpenSubfolder(holding.listing.fd(), holding.entry.name, path);
        ReportUnlistable(subfolder, false, m_actions);
        m_levels.emplace_back(std::move(subfolder), m_actions.settings());
        if (m_levels.size() > m_keptOpen) {
            m_levels[m_levels.size() - 1 - m_keptOpen].listing.SetAside();
        }
    }

    // Leaves the deepest level for the one holding it; false when the walk
    // is over (the top was done, or the holding folder is no longer there).
    bool Ascend() {
        if (m_levels.size() == 1) {
            m_levels.pop_back();
            return false;
        }
        WalkLevel& done = m_levels.back();
        WalkLevel& holding = m_levels[m_levels.size() - 2];
        std::string path = done.listing.TakeFolderPath();
        holding.entry.fullPath.assign(path, 0, path.size() - 1);
        path.resize(holding.pathLength);
        holding.listing.GiveFolderPath(std::move(path));
        const std::error_code lost = holding.listing.setAside()
                                         ? holding.listing.Reopen(done.listing.fd())
                                         : std::error_code{};
        m_levels.pop_back();
        if (lost) {
            // Moved or replaced while the walk was below it: what it and
            // the folders above it still hold cannot be reached safely.
            m_actions.Unreadable(holding.listing.folderPath(), lost);
            m_levels.clear();
            return false;
        }
        if (!m_actions.stopped()) {
            m_actions.SubfolderWalked(holding.listing);
        }
        m_actions.EntryDone(holding.entry);
        return true;
    }

    WalkActions& m_actions;
    const std::size_t m_keptOpen = LevelsKeptOpen();
    // A deque: a level's listing stays where it is while deeper ones come
    // and go (its date-taken grouping refers to it).
    std::deque<WalkLevel> m_levels;
};

}  // namespace

void WalkWithRules(const std::string& folderPath, WalkActions& actions) {
    FolderListing listing = FolderListing::Open(folderPath);
    ReportUnlistable(listing, true, actions);
    DeepWalk(actions).Run(std::move(listing));
}

}  // namespace norvane
