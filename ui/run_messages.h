#pragma once

#include <QString>
#include <string>
#include <system_error>

namespace norvane {

inline constexpr const char* kAllDoneText =
    QT_TRANSLATE_NOOP("Norvane", "All done, Click Ok to open output.");
inline constexpr const char* kStoppedText =
    QT_TRANSLATE_NOOP("Norvane", "Stopped. Items already placed stay where they are.");

// The text of the box that ends a run whose log could not be written:
// "Disk full while accessing <path>." when the disk or the quota is full,
// "<cause> while accessing <path>." otherwise.
QString LogFailureText(std::error_code cause, const std::string& logPath);

}  // namespace norvane
