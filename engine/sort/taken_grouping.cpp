#include "engine/sort/taken_grouping.h"

#include <string>

#include "engine/metadata/date_taken.h"
#include "engine/sort/clock_shift.h"
#include "engine/sort/group_path.h"

namespace norvane {

TakenDateGrouping::TakenDateGrouping(const FolderListing& listing, const SortSettings& settings)
    : m_listing(listing), m_settings(settings), m_sidecars(listing) {}

std::optional<TakenDateGrouping::ShiftedDate> TakenDateGrouping::DateTakenOf(
    std::size_t index) const {
    const std::string_view name = m_listing.name(index);
    if (!MayHoldDateTaken(name)) {
        return std::nullopt;
    }
    const std::optional<TakenDate> taken =
        ReadDateTakenAt(m_listing.fd(), std::string(name).c_str());
    if (!taken) {
        return std::nullopt;
    }
    const std::int64_t shift = ClockShiftFor(m_settings.clockShifts, taken->cameraModel);
    return ShiftedDate{ShiftClock(taken->clock, shift), shift};
}

std::int64_t TakenDateGrouping::TakeDate(std::size_t index, FolderEntry& entry) const {
    const std::optional<ShiftedDate> date = DateTakenOf(index);
    if (!date) {
        entry.taken.reset();
        return 0;
    }
    entry.taken = date->clock;
    return date->shiftSeconds;
}

TakenDateGrouping::MainGroup& TakenDateGrouping::RememberMainGroup(std::size_t index,
                                                                   const FolderEntry& entry,
                                                                   std::int64_t shiftSeconds) {
    MainGroup group{entry.taken, shiftSeconds, GroupingClock(entry, TimeStampKind::DateTaken),
                    BuildGroupPath(entry, m_settings)};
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
    const std::int64_t shift = TakeDate(index, main);
    return &RememberMainGroup(index, main, shift);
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
            entry.taken = main->clock;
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
    if (entry.isFolder) {
        return {GroupClock::ModifiedTime, {}, {}};
    }
    if (std::optional<Grouping> followed = FollowMainFile(index, entry)) {
        return *followed;
    }
    std::int64_t shift = 0;
    if (!m_sidecars.IsMainFile(index)) {
        shift = TakeDate(index, entry);
    } else if (const auto known = m_mainGroups.find(index); known != m_mainGroups.end()) {
        entry.taken = known->second.taken;  // read already for a sidecar before it
        shift = known->second.shiftSeconds;
    } else {
        shift = TakeDate(index, entry);
        RememberMainGroup(index, entry, shift);
    }
    Grouping grouping{entry.taken ? GroupClock::DateTaken : GroupClock::ModifiedTime, {}, {}};
    grouping.clockShiftSeconds = shift;
    return grouping;
}

}  // namespace norvane
