#include "engine/metadata/camera_name.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace norvane {
namespace {

constexpr std::size_t kLongestCameraName = 64;

// One line of text for a folder name: no control character, no '/', no
// space at either end or twice in a row.
std::string Tidied(std::string_view text) {
    std::string tidy;
    bool spaceDue = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            spaceDue = !tidy.empty();
            continue;
        }
        if (spaceDue) {
            tidy += ' ';
            spaceDue = false;
        }
        tidy += c == '/' ? '-' : c;
    }
    return tidy;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
               return lower(a) == lower(b);
           });
}

// Cut at a character's start, never inside one.
std::string Shortened(std::string name) {
    if (name.size() <= kLongestCameraName) {
        return name;
    }
    std::size_t end = kLongestCameraName;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    name.resize(end);
    while (!name.empty() && name.back() == ' ') {
        name.pop_back();
    }
    return name;
}

}  // namespace

std::string CameraFolderName(const std::optional<CameraModel>& camera) {
    if (!camera) {
        return kUnknownCamera;
    }
    const std::string make = Tidied(camera->make);
    const std::string model = Tidied(camera->model);
    const std::string_view makerWord = std::string_view(make).substr(0, make.find(' '));
    std::string name;
    if (model.empty()) {
        name = make;
    } else if (make.empty() || StartsWithIgnoringCase(model, makerWord)) {
        name = model;
    } else {
        name = make + " " + model;
    }
    name = Shortened(std::move(name));
    // Dots alone would name the folder itself or the one above it.
    if (std::all_of(name.begin(), name.end(), [](char c) { return c == '.'; })) {
        return kUnknownCamera;
    }
    return name;
}

}  // namespace norvane
