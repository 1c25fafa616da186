#pragma once

#include <string_view>

namespace norvane {

// The transfer layer writes an unfinished copy under a name that starts with
// this and publishes it under its real name only when it is complete; the
// walk and the sweep leave such entries alone.
inline constexpr std::string_view kTransferPartPrefix = ".norvane-part-";

constexpr bool IsTransferPart(std::string_view name) {
    return name.substr(0, kTransferPartPrefix.size()) == kTransferPartPrefix;
}

}  // namespace norvane
