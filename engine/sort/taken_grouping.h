#pragma once

// What the walk does for a run by date taken: each file's date taken is read
// as the walk reaches it, and a sidecar groups with its main file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/calendar_time.h"
#include "engine/core/folder_entry.h"
#include "engine/core/sort_settings.h"
#include "engine/sort/date_chain.h"
#include "engine/sort/grouped_item.h"
#include "engine/sort/pairs.h"
#include "engine/sort/sidecars.h"
#include "engine/sys/folder_listing.h"

namespace norvane {

class TakenDateGrouping {
public:
    // `pairs`, the units of the listing, must outlive the grouping.
    TakenDateGrouping(const FolderListing& listing, const SortSettings& settings,
                      const PairMap& pairs);

    // Sets `entry.taken` and `entry.dateSource` for the entry at `index` of
    // the listing: its own date by the settings' chain of sources; for a
    // sidecar the clock of its main file (the first in name order, whatever
    // group the others go to); for a companion (a raw file's JPEG) the date
    // of its main file, which is the main file's own or, where that has no
    // embedded date, the first companion's embedded one. A folder, or a file no source dates, keeps
    // no date and groups by its last write.
    Grouping Prepare(std::size_t index, FolderEntry& entry);

    // Which entries are sidecars of which main files.
    const SidecarMap& sidecars() const { return m_sidecars; }

private:
    // Where a main file goes, kept for its sidecars whether they come before
    // it in the listing or after it has moved.
    struct MainGroup {
        std::optional<CalendarTime> taken;
        DateSource source = DateSource::Modified;
        std::int64_t shiftSeconds = 0;
        CalendarTime clock;
        std::string groupPath;
        std::optional<std::string> camera;
    };

    ChainedDate DateOf(std::size_t index, const FolderEntry& entry) const;
    // Sets the entry's date and its source; the clock shift it got.
    std::int64_t TakeDate(std::size_t index, FolderEntry& entry) const;
    MainGroup& RememberMainGroup(std::size_t index, const FolderEntry& entry,
                                 std::int64_t shiftSeconds);
    const MainGroup* MainGroupOf(std::size_t index);
    std::optional<Grouping> FollowMainFile(std::size_t index, FolderEntry& entry);
    std::optional<Grouping> FollowUnitMain(std::size_t index, FolderEntry& entry);

    const FolderListing& m_listing;
    const SortSettings& m_settings;
    DateChain m_chain;
    SidecarMap m_sidecars;
    const PairMap& m_pairs;
    std::unordered_map<std::size_t, MainGroup> m_mainGroups;
};

}  // namespace norvane
