#pragma once

// Files of one shot that travel as one: a raw file and the JPEG the camera
// wrote beside it (IMG_1234.CR2 + IMG_1234.JPG), and a Live Photo's still
// and its motion (IMG_1234.HEIC + IMG_1234.MOV). The main file (the raw
// over the JPEG, the still over the motion) decides the group; the others,
// its companions, go where it goes, under its name, and a taken name is
// asked about once for all of them.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/sys/folder_listing.h"

namespace norvane {

class PairMap {
public:
    // Whether two files' content identifiers (Apple's, in the still and in
    // the motion) say they belong together: false only when both carry one
    // and the two differ.
    using SameShot = std::function<bool(std::string_view still, std::string_view motion)>;

    // The pairs of one listing, matched by their names; `sameShot` is asked
    // about every still and motion that the names match.
    PairMap(const FolderListing& listing, const SameShot& sameShot);

    // The main file of the companion at `index`; none when it is none.
    std::optional<std::size_t> MainOf(std::size_t index) const;
    // The companions of the main file at `index`, in name order.
    const std::vector<std::size_t>& CompanionsOf(std::size_t index) const;

private:
    std::unordered_map<std::size_t, std::size_t> m_mainOf;
    std::unordered_map<std::size_t, std::vector<std::size_t>> m_companions;
};

// Whether the still and the motion of the open folder `folderFd` are of one
// shot by the content identifiers they carry (read bounded): false only when
// both carry one and the two differ.
PairMap::SameShot ContentIdentifiersAgreeIn(int folderFd);

// The name Keep both gives each file of a unit whose main file `main` takes
// the free name "name (N).ext" for the first N at which every name the unit
// would take in its group folder (`others`, named after the main file) is
// free by `isFree`; none when no such N is found within the transfer's
// own limit.
std::optional<std::string> FreeNameForUnit(std::string_view main,
                                           const std::vector<std::string_view>& others,
                                           const std::function<bool(const std::string&)>& isFree);

}  // namespace norvane
