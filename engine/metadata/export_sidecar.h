#pragma once

// The JSON file a photo export writes beside each picture it hands out
// (IMG_0003.jpg.json, IMG_0003.jpg.supplemental-metadata.json), whose
// photoTakenTime holds the date the picture was taken, as a Unix time in UTC.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/calendar_time.h"

namespace norvane {

// The names the export's JSON file for the picture `name` may have, most
// likely first: the picture's name with ".json" or
// ".supplemental-metadata.json" added, cut (before ".json") so the whole
// name has at most 51 characters, as exports cut them; and for a copy
// numbered by the export, IMG_0003(1).jpg, the number after the extension:
// IMG_0003.jpg(1).json.
std::vector<std::string> ExportSidecarNames(std::string_view name);

// The photoTakenTime.timestamp of an export's JSON text (seconds since
// 1970-01-01 00:00:00 UTC, written as a number or as a string of digits).
// None for text that is not JSON, nests deeper than a sidecar ever does, or
// lacks the field.
std::optional<std::int64_t> TakenTimeInSidecarText(std::string_view text);

// The date taken that the export's JSON file beside `name` in the open
// folder `folderFd` gives, in local time. Each candidate is opened without
// following a link and read only when it is a regular file of at most a
// sidecar's size. A taken time of 0 is none. Where the folder's names are
// known already, `listed` says whether it has a name, and only those it has
// are opened.
std::optional<TakenDate> ReadExportSidecarDate(
    int folderFd, std::string_view name, const std::function<bool(std::string_view)>& listed = {});

}  // namespace norvane
