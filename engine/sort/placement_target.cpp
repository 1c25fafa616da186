/*
 * Works out an entry's destination from its own path, the settings and the result of
 * BuildGroupPath, without touching the disk. An empty group path ends either function early with
 * the default Stays target, its strings empty. Otherwise the full path is the holding folder, the
 * group path and the name joined.
 */
#include "engine/sort/placement_target.h"

#include <string_view>

#include "engine/sort/group_path.h"
#include "engine/sys/folder_listing.h"

namespace norvane {
namespace {

// Relies on `fullPath` ending in `name`: "/in/a.jpg" gives "/in/", slash kept. The view points
// into the entry and must not outlive it.
std::string_view HoldingFolder(const FolderEntry& entry) {
    return std::string_view(entry.fullPath).substr(0, entry.fullPath.size() - entry.name.size());
}

}  // namespace

PlacementTarget FileTarget(const FolderEntry& entry, const SortSettings& settings) {
    return FileTarget(entry, settings, entry.name);
}

PlacementTarget FileTarget(const FolderEntry& entry, const SortSettings& settings,
                           std::string_view nameThere) {
    PlacementTarget target;
    target.groupPath = BuildGroupPath(entry, settings);
    if (target.groupPath.empty()) {
        return target;
    }
    target.kind = PlacementTarget::Kind::IntoGroupFolder;
    target.name = nameThere;
    const std::string_view holding = HoldingFolder(entry);
    target.path.reserve(holding.size() + target.groupPath.size() + 1 + nameThere.size());
    target.path.assign(holding).append(target.groupPath);
    EnsureTrailingSlash(target.path);
    target.path += nameThere;
    return target;
}

PlacementTarget SubfolderTarget(const FolderEntry& entry, const SortSettings& settings) {
    PlacementTarget target;
    std::string groupPath = BuildGroupPath(entry, settings);
    if (groupPath.empty()) {
        return target;
    }
    // One join serves both layouts: "2011/3/14/" gives "/in/2011/3/14/Trip", "2011314" gives
    // "/in/2011314Trip".
    target.path.assign(HoldingFolder(entry)).append(groupPath).append(entry.name);
    if (groupPath.back() != '/') {
        // `groupPath` stays empty here, as there are no levels to make.
        target.kind = PlacementTarget::Kind::BesideGroupFolder;
        target.name = groupPath + entry.name;
        return target;
    }
    // The levels would be made inside the subfolder itself.
    target.kind = groupPath.substr(0, groupPath.find('/')) == entry.name
                      ? PlacementTarget::Kind::IntoItself
                      : PlacementTarget::Kind::IntoGroupFolder;
    // Moved only now, since the path and the kind are read from it above.
    target.groupPath = std::move(groupPath);
    target.name = entry.name;
    return target;
}

}  // namespace norvane
