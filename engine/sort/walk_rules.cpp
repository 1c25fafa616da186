#include <algorithm>
#include <deque>
#include <optional>
#include <string_view>

#include "engine/sort/group_path.h"
#include "engine/sort/taken_grouping.h"
#include "engine/sort/walk_actions.h"
#include "engine/sys/deep_levels.h"

namespace norvane {
namespace {

// Group folders have names of digits only ("2011", "3", "2011314"): a folder
// named so is an earlier run's group folder (or one the user made to look
// like it), which a run neither moves nor walks into, so that sorting again
// changes nothing the first sort did.
bool IsGroupFolderName(std::string_view name) {
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A subfolder the joined layout has moved before carries its group in front
// of its name ("2011314Trip"); moving it again would put the group in front
// twice.
bool CarriesItsGroup(const FolderEntry& entry, const SortSettings& settings) {
    if (settings.subfolderMode != SubfolderMode::Move ||
        settings.layout == FolderLayout::MultipleLevel) {
        return false;
    }
    const std::string groupPath = BuildGroupPath(entry, settings);
    return !groupPath.empty() && entry.name.size() > groupPath.size() &&
           entry.name.compare(0, groupPath.size(), groupPath) == 0;
}

bool IsSortedAlready(const FolderEntry& entry, const SortSettings& settings) {
    return IsGroupFolderName(entry.name) || CarriesItsGroup(entry, settings);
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

// One folder of the walk in progress: its listing, how far the walk has
// come in it, and the entry in hand (while a subfolder is walked below,
// that subfolder).
struct WalkLevel {
    WalkLevel(FolderListing opened, const SortSettings& settings) : listing(std::move(opened)) {
        if (settings.timeStampKind == TimeStampKind::DateTaken) {
            byDateTaken.emplace(listing, settings);
        }
    }

    FolderListing listing;
    std::optional<TakenDateGrouping> byDateTaken;
    std::size_t next = 0;
    FolderEntry entry;
    FileIdentity identity;
    // The length of this folder's path while a deeper level holds the path.
    std::size_t pathLength = 0;
};

// Deals with the entries of `level` from where it stands; true when it
// reached a subfolder to walk (then its entry is in hand), false when the
// folder is done or the walk is to stop.
bool WalkUntilSubfolder(WalkLevel& level, WalkActions& actions) {
    const SortSettings& settings = actions.settings();
    const FolderListing& listing = level.listing;
    FolderEntry& entry = level.entry;
    FileIdentity& identity = level.identity;
    const StampsWanted wanted = StampsToRead(settings);
    while (level.next < listing.size()) {
        const std::size_t i = level.next++;
        if (actions.ShouldStop()) {
            return false;
        }
        if (IsTransferPart(listing.name(i))) {
            actions.MeetTransferPart(listing, i);
            continue;
        }
        if (const std::error_code error = listing.ReadEntry(i, entry, identity, wanted)) {
            if (error != std::errc::no_such_file_or_directory) {
                // Gone since the listing is fine; unreadable is worth a word.
                std::string path = listing.folderPath();
                path += listing.name(i);
                actions.Unreadable(path, error);
            }
            continue;
        }
        if (entry.isFolder && actions.IsOwnFolder(entry, identity)) {
            continue;
        }
        if (entry.isFolder && IsSortedAlready(entry, settings)) {
            actions.LeaveSortedFolder(entry);
            continue;
        }
        if (FileTimeToSeconds(entry.created) >= settings.runStartTime) {
            // Still being written, or stamped by a wrong clock: not ours to move.
            actions.LeaveNewer(entry);
            continue;
        }
        const Grouping grouping =
            level.byDateTaken ? level.byDateTaken->Prepare(i, entry) : Grouping{};
        if (entry.isFolder) {
            if (!HandleFolder(listing, entry, identity, grouping, actions)) {
                return true;
            }
        } else {
            actions.PlaceFile(listing, entry, identity, grouping);
        }
        actions.EntryDone(entry);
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

void WalkWithRules(std::string& folderPath, WalkActions& actions) {
    EnsureTrailingSlash(folderPath);
    FolderListing listing = FolderListing::Open(folderPath);
    ReportUnlistable(listing, true, actions);
    DeepWalk(actions).Run(std::move(listing));
}

}  // namespace norvane
