/*
 * Counts a plan's moves by year and by month in one pass, then returns the months if a single year
 * turned up, otherwise the years.
 */
#include "engine/preview/items_per_period.h"

#include <map>

namespace norvane {
namespace {

std::vector<PeriodCount> PerMonth(std::int64_t year, const std::map<int, std::uint64_t>& months) {
    std::vector<PeriodCount> periods;
    for (int month = 1; month <= 12; ++month) {
        const auto found = months.find(month);
        periods.push_back({year, month, found == months.end() ? 0 : found->second});
    }
    return periods;
}

// `years` must not be empty, as its first and last keys are read.
std::vector<PeriodCount> PerYear(const std::map<std::int64_t, std::uint64_t>& years) {
    std::vector<PeriodCount> periods;
    const std::int64_t first = years.begin()->first;
    const std::int64_t last = years.rbegin()->first;
    // 1970 to 2019 differ by 49 and give 50 entries, gaps included; 1970 to 2020 differ by 50 and
    // list only years with items.
    if (last - first >= kMostYearsWithGaps) {
        for (const auto& [year, items] : years) {
            periods.push_back({year, 0, items});
        }
        return periods;
    }
    for (std::int64_t year = first; year <= last; ++year) {
        const auto found = years.find(year);
        periods.push_back({year, 0, found == years.end() ? 0 : found->second});
    }
    return periods;
}

}  // namespace

std::vector<PeriodCount> ItemsPerPeriod(const SortPlan& plan) {
    std::map<std::int64_t, std::uint64_t> years;
    std::map<int, std::uint64_t> months;
    for (std::size_t index = 0; index < plan.moveCount(); ++index) {
        const PlannedMove move = plan.move(index);
        // Items inside a merge are covered by the merge's own move; a month outside 1 to 12 means
        // no usable group date.
        if (move.insideMerge || move.groupMonth < 1 || move.groupMonth > 12) {
            continue;
        }
        ++years[move.groupYear];
        // Months of different years add up together here, so they are used only when there is one
        // year.
        ++months[move.groupMonth];
    }
    if (years.empty()) {
        return {};
    }
    return years.size() == 1 ? PerMonth(years.begin()->first, months) : PerYear(years);
}

}  // namespace norvane
