#pragma once

// Names in the journal: JSON text must be UTF-8, but a file name is any
// bytes. A name that is valid UTF-8 is stored as text under its key; any other
// is stored as base64 under the key with "B64" added, so it comes back
// byte for byte.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace norvane::journal {

bool IsValidUtf8(std::string_view bytes);

std::string EncodeBase64(std::string_view bytes);
// Nothing when `text` is not base64.
std::optional<std::string> DecodeBase64(std::string_view text);

void PutName(nlohmann::json& record, const std::string& key, const std::string& name);
// Nothing when neither form is present or the base64 form is damaged.
std::optional<std::string> TakeName(const nlohmann::json& record, const std::string& key);

}  // namespace norvane::journal
