/*
 * Dates a file by trying the settings' sources in order and taking the first clock time that lies
 * within the run's bounds. The constructor copies the sources and shifts and works out the bounds
 * once; the lookups after that are const and change no members. DateOf asks DateFrom for one
 * source at a time and does the bounds check itself. DateOfUnit starts from DateOf and turns to
 * the companions' embedded dates only where those would rank above the source that dated the main
 * file. An empty result means the last write decides.
 */
#include "engine/sort/date_chain.h"

#include "engine/sort/clock_shift.h"

#include <time.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "engine/metadata/date_taken.h"
#include "engine/metadata/date_text.h"
#include "engine/metadata/export_sidecar.h"
#include "engine/metadata/name_date.h"
#include "engine/sort/group_path.h"

namespace norvane {
namespace {

// Ties the fields from year down to second, so comparing two ties orders clock times
// chronologically. The tie holds references, so the clock must outlive it.
auto Fields(const CalendarTime& clock) {
    return std::tie(clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second);
}

std::optional<CalendarTime> ClockOf(const std::optional<TakenDate>& taken) {
    return taken ? std::optional<CalendarTime>(taken->clock) : std::nullopt;
}

// Whether `listing` (sorted by name) has an entry `name`.
bool Lists(const FolderListing& listing, std::string_view name) {
    // Finds the first name not less than `name`. The listing must be sorted by the same byte order
    // that < uses here, or an entry that is present can be missed.
    std::size_t low = 0;
    std::size_t high = listing.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (listing.name(middle) < name) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low < listing.size() && listing.name(low) == name;
}

}  // namespace

bool DateBounds::Holds(const CalendarTime& clock) const {
    return Fields(clock) >= Fields(earliest) && Fields(clock) <= Fields(latest);
}

DateBounds BoundsOfRun(std::int64_t runStartTime) {
    DateBounds bounds{{1900, 1, 1, 0, 0, 0}, {}};
    const std::optional<TakenDate> runDay = LocalDateOfInstant(runStartTime);
    if (!runDay) {
        // Without a local date for the run there is no upper limit; the lower one of 1900 still
        // holds.
        bounds.latest = {INT64_MAX, 12, 31, 23, 59, 59};
        return bounds;
    }
    // The day after, by the calendar alone: timegm normalizes the 32nd.
    struct tm next {};
    // struct tm counts years from 1900 and months from 0. A run on 31 December 2024 sets day 32 of
    // month 11, which comes back as 1 January 2025, so the latest time is that day at 23:59:59.
    next.tm_year = static_cast<int>(runDay->clock.year - 1900);
    next.tm_mon = runDay->clock.month - 1;
    next.tm_mday = runDay->clock.day + 1;
    next.tm_hour = 12;
    const time_t noon = ::timegm(&next);
    struct tm fields {};
    ::gmtime_r(&noon, &fields);
    bounds.latest = {
        std::int64_t{fields.tm_year} + 1900, fields.tm_mon + 1, fields.tm_mday, 23, 59, 59};
    return bounds;
}

DateChain::DateChain(const SortSettings& settings)
    : m_sources(settings.dateSources),
      m_shifts(settings.clockShifts),
      m_bounds(BoundsOfRun(settings.runStartTime)) {}

std::optional<CalendarTime> DateChain::DateFrom(DateSource source, const FolderListing& listing,
                                                std::string_view name,
                                                const std::optional<TimeStamp>& lastWritten,
                                                std::int64_t& shiftSeconds) const {
    // Cleared first, so that sources other than Embedded report no shift.
    shiftSeconds = 0;
    switch (source) {
        case DateSource::Embedded: {
            // Only a camera's clock is shifted: a file clock is what the
            // system says.
            const std::optional<TakenDate> taken =
                ReadDateTakenAt(listing.fd(), std::string(name).c_str());
            if (!taken) {
                return std::nullopt;
            }
            shiftSeconds = ClockShiftFor(m_shifts, taken->cameraModel);
            return ShiftClock(taken->clock, shiftSeconds);
        }
        case DateSource::Sidecar:
            return ClockOf(ReadExportSidecarDate(
                listing.fd(), name,
                [&listing](std::string_view other) { return Lists(listing, other); }));
        case DateSource::Name:
            return DateFromName(name);
        case DateSource::Modified:
            return ClockOf(LocalDateOfInstant(FileTimeToSeconds(lastWritten)));
    }
    return std::nullopt;
}

ChainedDate DateChain::DateOf(const FolderListing& listing, std::string_view name,
                              const std::optional<TimeStamp>& lastWritten) const {
    if (!MayHoldDateTaken(name)) {
        return {};
    }
    for (const DateSource source : m_sources) {
        std::int64_t shift = 0;
        const std::optional<CalendarTime> clock =
            DateFrom(source, listing, name, lastWritten, shift);
        // A date out of bounds is dropped like a missing one, and the next source gets its turn.
        if (clock && m_bounds.Holds(*clock)) {
            // A last write within bounds ends the search, so sources listed after it are not
            // tried. The empty result carries no clock, as the walk takes that stamp from the
            // entry.
            if (source == DateSource::Modified) {
                return {};
            }
            return {clock, source, shift};
        }
    }
    return {};
}

ChainedDate DateChain::DateOfUnit(const FolderListing& listing, std::string_view name,
                                  const std::optional<TimeStamp>& lastWritten,
                                  const std::vector<std::string_view>& companions) const {
    ChainedDate own = DateOf(listing, name, lastWritten);
    const auto embedded = std::find(m_sources.begin(), m_sources.end(), DateSource::Embedded);
    const auto ownSource = std::find(m_sources.begin(), m_sources.end(), own.source);
    // Compares places in the chain. With Embedded, Name and a date from the name, 0 is before 1
    // and the companions are asked; with Name, Embedded the file keeps its own. A source not in
    // the list counts as last.
    if (embedded == m_sources.end() || embedded >= ownSource) {
        return own;  // its own embedded date, or one the chain puts first
    }
    for (const std::string_view companion : companions) {
        if (!MayHoldDateTaken(companion)) {
            continue;
        }
        std::int64_t shift = 0;
        // No last write is passed, since the Embedded case does not read it.
        const std::optional<CalendarTime> clock =
            DateFrom(DateSource::Embedded, listing, companion, std::nullopt, shift);
        if (clock && m_bounds.Holds(*clock)) {
            return {clock, DateSource::Embedded, shift};
        }
    }
    return own;
}

}  // namespace norvane
