#pragma once

// Where a placement puts an entry: worked out once, for the run that moves
// it and for the plan that shows where it would go.

#include <string>
#include <string_view>

#include "engine/core/folder_entry.h"
#include "engine/core/sort_settings.h"

namespace norvane {

struct PlacementTarget {
    enum class Kind {
        Stays,              // no group path: the destination would be the entry itself
        IntoGroupFolder,    // into the group folder `groupPath` of the holding folder
        BesideGroupFolder,  // a joined subfolder: renamed in the holding folder
        IntoItself,         // "2011" into "2011/3/14/2011": refused
    };

    Kind kind = Kind::Stays;
    std::string groupPath;  // the levels to enter or make below the holding folder
    std::string name;       // the entry's name in its destination folder
    std::string path;       // the destination's full path
};

// A file goes into its group folder under its own name, or under `nameThere`.
PlacementTarget FileTarget(const FolderEntry& entry, const SortSettings& settings);
PlacementTarget FileTarget(const FolderEntry& entry, const SortSettings& settings,
                           std::string_view nameThere);

// A subfolder goes whole into its group folder ("2011/3/14/Trip"), or in the
// joined layout beside it with the group in front of its name ("2011314Trip").
PlacementTarget SubfolderTarget(const FolderEntry& entry, const SortSettings& settings);

}  // namespace norvane
