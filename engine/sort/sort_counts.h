#pragma once

#include <cstdint>

namespace norvane {

// What became of the items of one sort run, counted as it goes.
struct SortCounts {
    std::uint64_t placed = 0;       // items moved into their group
    std::uint64_t skipped = 0;      // conflicts answered Skip, nothing to move
    std::uint64_t failed = 0;       // errors
    std::uint64_t leftNewer = 0;    // entries created at or after the run start
    std::uint64_t leftChanged = 0;  // entries replaced or changed since they were listed
    std::uint64_t leftJunk = 0;     // junk left where it is (see IsJunkName)
    // Files of an import whose group folder in the archive holds the same
    // bytes already: not copied again, and left where they are.
    std::uint64_t alreadyThere = 0;
    // Unfinished copies of earlier runs that were killed, removed in the
    // folders this run walked.
    std::uint64_t temporariesRemoved = 0;
    std::uint64_t foldersRemoved = 0;  // empty folders of this run's own, swept
    // Of the items placed in a run by date taken: by their own embedded
    // date, by an export's JSON file beside them, by the date in their
    // name, by their last write for want of one, and sidecars with their
    // main file (of which some had main files of one name in two groups).
    std::uint64_t byDateTaken = 0;
    std::uint64_t byExportSidecar = 0;
    std::uint64_t byFileName = 0;
    std::uint64_t byModifiedTime = 0;
    std::uint64_t withMainFile = 0;
    std::uint64_t sidecarsWithSplitMainFiles = 0;
};

}  // namespace norvane
