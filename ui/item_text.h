#pragma once

#include <QString>
#include <optional>
#include <string>

#include "engine/core/folder_entry.h"
#include "ui/path_text.h"

namespace norvane {

// How items are described in the run's dialogs (paths: PathText).
QString SizeText(std::uint64_t bytes);
// Local date and time, or "unknown" for a stamp that could not be read.
QString TimeText(const std::optional<TimeStamp>& stamp);

}  // namespace norvane
