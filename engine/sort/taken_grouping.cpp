/*
 * Settles the date and group of each entry in a run by date taken. Prepare is the entry point: it
 * tries the entry as a sidecar, then as a companion, and only then reads the entry's own date.
 * Both ways of following another file go through MainGroupOf, which reads a main file on first
 * need and keeps the result by listing index. A group is therefore known whether the main file is
 * reached before or after the files that follow it.
 */
#include "engine/sort/taken_grouping.h"

#include <string>

#include "engine/sort/group_path.h"
#include "engine/sort/template_facts.h"

namespace norvane {

TakenDateGrouping::TakenDateGrouping(const FolderListing& listing, const SortSettings& settings,
                                     const PairMap& pairs)
    : m_listing(listing),
      m_settings(settings),
      m_chain(settings),
      m_sidecars(listing),
      m_pairs(pairs) {}

ChainedDate TakenDateGrouping::DateOf(std::size_t index, const FolderEntry& entry) const {
    const std::vector<std::size_t>& companions = m_pairs.CompanionsOf(index);
    if (companions.empty()) {
        return m_chain.DateOf(m_listing, m_listing.name(index), entry.lastWritten);
    }
    std::vector<std::string_view> names;
    for (const std::size_t companion : companions) {
        names.push_back(m_listing.name(companion));
    }
    // The companions' names go along so that an embedded date in one of them can date a main file
    // that has none.
    return m_chain.DateOfUnit(m_listing, m_listing.name(index), entry.lastWritten, names);
}

// The entry has no place for the clock shift, so it is returned and the caller must pass it on.
std::int64_t TakenDateGrouping::TakeDate(std::size_t index, FolderEntry& entry) const {
    const ChainedDate date = DateOf(index, entry);
    entry.taken = date.clock;
    entry.dateSource = date.source;
    return date.shiftSeconds;
}

TakenDateGrouping::MainGroup& TakenDateGrouping::RememberMainGroup(std::size_t index,
                                                                   const FolderEntry& entry,
                                                                   std::int64_t shiftSeconds) {
    // The clock and the path are worked out from the entry as it stands, so its date must be set
    // before this call.
    MainGroup group{entry.taken,
                    entry.dateSource.value_or(DateSource::Modified),
                    shiftSeconds,
                    GroupingClock(entry, TimeStampKind::DateTaken),
                    BuildGroupPath(entry, m_settings),
                    entry.camera};
    return m_mainGroups.insert_or_assign(index, std::move(group)).first->second;
}

const TakenDateGrouping::MainGroup* TakenDateGrouping::MainGroupOf(std::size_t index) {
    // A companion's sidecar goes where the companion goes: with its main file.
    if (const std::optional<std::size_t> unitMain = m_pairs.MainOf(index)) {
        // From here on the unit's main file is the key, so a whole unit shares one remembered
        // group.
        index = *unitMain;
    }
    // This lookup has to come before the read: a main file that has already moved is no longer in
    // the listed folder, but its group is still here.
    if (const auto known = m_mainGroups.find(index); known != m_mainGroups.end()) {
        return &known->second;
    }
    FolderEntry main;
    FileIdentity identity;
    if (m_listing.ReadEntry(index, main, identity) || main.isFolder) {
        return nullptr;  // gone, or not a file after all
    }
    // Date first, then template facts, then the group path, which is built from both.
    const std::int64_t shift = TakeDate(index, main);
    NoteTemplateFacts(m_listing.fd(), main, m_settings);
    return &RememberMainGroup(index, main, shift);
}

std::optional<Grouping> TakenDateGrouping::FollowMainFile(std::size_t index, FolderEntry& entry) {
    std::optional<Grouping> followed;
    // A view into a remembered group. It stays good while later main files are added, since an
    // unordered_map doesn't move its elements when it grows.
    std::string_view followedGroup;
    // The first main file still there decides; later ones are only compared with it. With groups
    // 2011/3, 2011/3 and 2012/1, the sidecar goes to 2011/3 and the third file is named as
    // otherMainFile.
    for (const std::size_t mainIndex : m_sidecars.MainsOf(index)) {
        const MainGroup* main = MainGroupOf(mainIndex);
        if (main == nullptr) {
            continue;
        }
        if (!followed) {
            // The sidecar's folder is its main file's, by template too.
            entry.taken = main->clock;
            // The main file's grouping clock, not its date taken, which may be empty: the
            // sidecar's own last write must not decide its group.
            entry.dateSource = main->source;
            entry.camera = main->camera;
            entry.kindByContent = {};
            entry.groupsAs = std::string(m_listing.name(mainIndex));
            followed = Grouping{GroupClock::MainFile, m_listing.name(mainIndex), {}, main->source};
            followedGroup = main->groupPath;
        } else if (main->groupPath != followedGroup) {
            followed->otherMainFile = m_listing.name(mainIndex);
            break;
        }
    }
    return followed;
}

std::optional<Grouping> TakenDateGrouping::FollowUnitMain(std::size_t index, FolderEntry& entry) {
    const std::optional<std::size_t> mainIndex = m_pairs.MainOf(index);
    const MainGroup* main = mainIndex ? MainGroupOf(*mainIndex) : nullptr;
    if (main == nullptr) {
        return std::nullopt;  // not a companion, or its main file is gone: its own date
    }
    entry.taken = main->clock;
    entry.dateSource = main->source;
    entry.camera = main->camera;
    entry.kindByContent = {};
    entry.groupsAs = std::string(m_listing.name(*mainIndex));
    // entry.taken is filled here even when the main file is undated, so the kind of clock is
    // chosen by the main file's own date.
    return Grouping{main->taken ? GroupClock::DateTaken : GroupClock::ModifiedTime,
                    {},
                    {},
                    main->source,
                    main->shiftSeconds};
}

Grouping TakenDateGrouping::Prepare(std::size_t index, FolderEntry& entry) {
    entry.taken.reset();
    entry.dateSource.reset();
    entry.groupsAs.reset();
    if (entry.isFolder) {
        return {GroupClock::ModifiedTime, {}, {}, DateSource::Modified};
    }
    if (std::optional<Grouping> followed = FollowMainFile(index, entry)) {
        return *followed;
    }
    if (std::optional<Grouping> followed = FollowUnitMain(index, entry)) {
        return *followed;
    }
    std::int64_t shift = 0;
    // Only files that a sidecar or companion may follow are worth remembering.
    if (!m_sidecars.IsMainFile(index) && m_pairs.CompanionsOf(index).empty()) {
        shift = TakeDate(index, entry);
    } else if (const auto known = m_mainGroups.find(index); known != m_mainGroups.end()) {
        // read already for a sidecar before it
        entry.taken = known->second.taken;
        // Unlike a follower, the main file gets its date taken as it was found, so an undated one
        // still reports ModifiedTime below.
        entry.dateSource = known->second.source;
        shift = known->second.shiftSeconds;
    } else {
        shift = TakeDate(index, entry);
        RememberMainGroup(index, entry, shift);
    }
    const DateSource source = entry.dateSource.value_or(DateSource::Modified);
    return {entry.taken ? GroupClock::DateTaken : GroupClock::ModifiedTime, {}, {}, source, shift};
}

}  // namespace norvane
