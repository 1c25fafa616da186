#include "engine/sort/taken_grouping.h"

#include <string>

#include "engine/metadata/date_taken.h"
#include "engine/sort/group_path.h"
#include "engine/sort/template_facts.h"

namespace norvane {

TakenDateGrouping::TakenDateGrouping(const FolderListing& listing, const SortSettings& settings)
    : m_listing(listing), m_settings(settings), m_sidecars(listing) {}

std::optional<CalendarTime> TakenDateGrouping::DateTakenOf(std::size_t index) const {
    const std::string_view name = m_listing.name(index);
    if (!MayHoldDateTaken(name)) {
        return std::nullopt;
    }
    const std::optional<TakenDate> taken =
        ReadDateTakenAt(m_listing.fd(), std::string(name).c_str());
    return taken ? std::optional<CalendarTime>(taken->clock) : std::nullopt;
}

TakenDateGrouping::MainGroup& TakenDateGrouping::RememberMainGroup(std::size_t index,
                                                                   const FolderEntry& entry) {
    MainGroup group{entry.taken, GroupingClock(entry, TimeStampKind::DateTaken),
                    BuildGroupPath(entry, m_settings), entry.camera};
    return m_mainGroups.insert_or_assign(index, std::move(group)).first->second;
}

const TakenDateGrouping::MainGroup* TakenDateGrouping::MainGroupOf(std::size_t index) {
    if (const auto known = m_mainGroups.find(index); known != m_mainGroups.end()) {
        return &known->second;
    }
    FolderEntry main;
    FileIdentity identity;
    if (m_listing.ReadEntry(index, main, identity) || main.isFolder) {
        return nullptr;  // gone, or not a file after all
    }
    main.taken = DateTakenOf(index);
    NoteTemplateFacts(m_listing.fd(), main, m_settings);
    return &RememberMainGroup(index, main);
}

std::optional<Grouping> TakenDateGrouping::FollowMainFile(std::size_t index, FolderEntry& entry) {
    std::optional<Grouping> followed;
    std::string_view followedGroup;
    for (const std::size_t mainIndex : m_sidecars.MainsOf(index)) {
        const MainGroup* main = MainGroupOf(mainIndex);
        if (main == nullptr) {
            continue;
        }
        if (!followed) {
            // The sidecar's folder is its main file's, by template too.
            entry.taken = main->clock;
            entry.camera = main->camera;
            entry.kindByContent = {};
            entry.groupsAs = std::string(m_listing.name(mainIndex));
            followed = Grouping{GroupClock::MainFile, m_listing.name(mainIndex), {}};
            followedGroup = main->groupPath;
        } else if (main->groupPath != followedGroup) {
            followed->otherMainFile = m_listing.name(mainIndex);
            break;
        }
    }
    return followed;
}

Grouping TakenDateGrouping::Prepare(std::size_t index, FolderEntry& entry) {
    entry.taken.reset();
    entry.groupsAs.reset();
    if (entry.isFolder) {
        return {GroupClock::ModifiedTime, {}, {}};
    }
    if (std::optional<Grouping> followed = FollowMainFile(index, entry)) {
        return *followed;
    }
    if (!m_sidecars.IsMainFile(index)) {
        entry.taken = DateTakenOf(index);
    } else if (const auto known = m_mainGroups.find(index); known != m_mainGroups.end()) {
        entry.taken = known->second.taken;  // read already for a sidecar before it
    } else {
        entry.taken = DateTakenOf(index);
        RememberMainGroup(index, entry);
    }
    return {entry.taken ? GroupClock::DateTaken : GroupClock::ModifiedTime, {}, {}};
}

}  // namespace norvane
