#pragma once

// The shape of a plan at a glance: how many items go into the groups of each
// year, or of each month when they all fall in one year.

#include <cstdint>
#include <vector>

#include "engine/preview/sort_plan.h"

namespace norvane {

struct PeriodCount {
    std::int64_t year = 0;
    int month = 0;  // from 1; 0 when the period is the whole year
    std::uint64_t items = 0;
};

// Years in between without items are shown as empty up to this many years,
// so gaps in the archive show; a wider span lists only the years with items.
inline constexpr std::int64_t kMostYearsWithGaps = 50;

// The items the plan sends into groups (a merge as one item; what is left
// where it is not at all), in calendar order: one entry per year from the
// first to the last, or, when every item falls in one year, one per month
// of that year, January to December. Empty when no item goes anywhere.
std::vector<PeriodCount> ItemsPerPeriod(const SortPlan& plan);

}  // namespace norvane
