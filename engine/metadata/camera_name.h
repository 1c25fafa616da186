#pragma once

// The camera a photo names, tidied into a folder name: "Canon EOS 80D".

#include <optional>
#include <string>

#include "engine/metadata/photo_date.h"

namespace norvane {

inline constexpr const char* kUnknownCamera = "Unknown camera";

// The maker and the model in one name, the maker left out where the model
// starts with it ("Canon" and "Canon EOS 80D"; "NIKON CORPORATION" and
// "NIKON D750"), control characters and runs of spaces made one space, a
// '/' written as '-', at most 64 bytes. kUnknownCamera when nothing is left.
std::string CameraFolderName(const std::optional<CameraModel>& camera);

}  // namespace norvane
