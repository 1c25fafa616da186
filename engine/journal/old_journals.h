#pragma once

// Forgetting old runs, so that journals do not pile up: a run's journals
// (its own and its undos', in either form) go once they are older than a
// limit, unless the run is its folder's newest, an undo of it was cut off
// (it may be run again), or it may still be going. What a killed
// compression of a journal left behind goes too.

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "engine/journal/journal_reader.h"

namespace norvane::journal {

// How long a run's journals are kept at the start of every run.
inline constexpr std::int64_t kJournalKeepDays = 365;

struct ForgetRequest {
    std::string journalFolder;
    // Runs last written to before this (seconds since 1970, UTC) are old.
    std::int64_t olderThanSeconds = 0;
    // Empty: every folder's runs; otherwise only the runs of this folder, as
    // RunsOfFolder finds them.
    std::string inputFolder;
};

struct ForgetResult {
    std::vector<RunSummary> removed;  // oldest first
    // The first removal that failed; the runs after it were still tried.
    std::error_code error;
};

ForgetResult ForgetOldRuns(const ForgetRequest& request);

// The limit for runs older than `days` days before `nowSeconds`.
std::int64_t DaysBefore(std::int64_t nowSeconds, std::int64_t days);

}  // namespace norvane::journal
