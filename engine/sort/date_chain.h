#pragma once

// An item's date in a run by date taken: the sources the settings name, in
// their order, each giving a date or not; the first date within bounds wins.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/calendar_time.h"
#include "engine/core/sort_settings.h"
#include "engine/sys/clock.h"
#include "engine/sys/folder_listing.h"

namespace norvane {

// The clock times a date may have and still be believed: none before
// 1900-01-01 (old scans carry such dates; a reset clock writes earlier
// ones), none after the day after the run's own (a day more for the zones
// east of here).
struct DateBounds {
    CalendarTime earliest;
    CalendarTime latest;

    bool Holds(const CalendarTime& clock) const;
};
DateBounds BoundsOfRun(std::int64_t runStartTime);

struct ChainedDate {
    // The clock time to group by; none for the last write, which the walk
    // takes from the entry.
    std::optional<CalendarTime> clock;
    DateSource source = DateSource::Modified;
    // The clock shift an embedded date got for its camera, in seconds.
    std::int64_t shiftSeconds = 0;
};

class DateChain {
public:
    explicit DateChain(const SortSettings& settings);

    // The date of the file `name` of `listing`, whose last write is
    // `lastWritten`. Only photos and videos are looked at for a date of
    // their own, beside them (among the listed names) or in their names;
    // any other file, and one no source dates within bounds, goes by its
    // last write.
    ChainedDate DateOf(const FolderListing& listing, std::string_view name,
                       const std::optional<TimeStamp>& lastWritten) const;

    // The date of the main file `name` of a unit (a raw file and its JPEG, a
    // still and its motion), which its `companions` share: its own, except
    // where it has no embedded date and one of them has (the first in name
    // order) and the embedded date comes first in the chain.
    ChainedDate DateOfUnit(const FolderListing& listing, std::string_view name,
                           const std::optional<TimeStamp>& lastWritten,
                           const std::vector<std::string_view>& companions) const;

private:
    std::optional<CalendarTime> DateFrom(DateSource source, const FolderListing& listing,
                                         std::string_view name,
                                         const std::optional<TimeStamp>& lastWritten,
                                         std::int64_t& shiftSeconds) const;

    std::vector<DateSource> m_sources;
    std::vector<ClockShift> m_shifts;
    DateBounds m_bounds;
};

}  // namespace norvane
