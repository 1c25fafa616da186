#pragma once

#include <QString>
#include <string>
#include <system_error>

#include "engine/sort/sort_run.h"

namespace norvane {

inline constexpr const char* kAllDoneText =
    QT_TRANSLATE_NOOP("Norvane", "All done, Click Ok to open output.");
inline constexpr const char* kStoppedText =
    QT_TRANSLATE_NOOP("Norvane", "Stopped. Items already placed stay where they are.");
inline constexpr const char* kShowLogText = QT_TRANSLATE_NOOP("Norvane", "Show &Log");

// True when the run ended by itself with every item placed: only then does
// it end with "All done".
bool EveryItemPlaced(const RunReport& report);

// The end box of a run that stopped or did not place every item: what
// happened first, then the counts (in a run by date taken, which clock
// grouped the placed items too), the backup as it really is, and what the
// buttons do.
QString RunSummaryText(const RunReport& report);

// What an ended run rightly left where it was, for the end box: the files
// already in the archive and the junk left behind (with the first of their
// paths), each on its own line after a blank one; empty when there is none.
QString ExpectedLeftText(const RunReport& report);

// The text of the box that ends a run whose log could not be written:
// "Disk full while accessing <path>." when the disk or the quota is full,
// "<cause> while accessing <path>." otherwise.
QString LogFailureText(std::error_code cause, const std::string& logPath);

}  // namespace norvane
