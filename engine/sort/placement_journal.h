#pragma once

// The journal's part in one placement: the intent, with the item's identity
// and what already had the destination's name, written before the item
// moves; the outcome, with where the item is now, written after.

#include <cstdint>
#include <string>

#include "engine/journal/records.h"
#include "engine/sort/folder_entry.h"
#include "engine/sort/run_context.h"

namespace norvane {

class JournaledPlacement {
public:
    // Writes the intent to move `entry` (in the open `holdingFd`) to
    // `destination`, the name `destinationName` in the open
    // `destinationFd`. False when it could not be written: the item must
    // stay where it is, and the run stops.
    bool Begin(RunContext& run, journal::Action action, const FolderEntry& entry, int holdingFd,
               const std::string& destination, int destinationFd,
               const std::string& destinationName);
    // Writes what became of the item; `arrivedAt` is where a placed item is
    // now (the destination, or the name Keep both gave it), `arrivedName`
    // its name in the destination's folder.
    void Finish(RunContext& run, PlacementOutcome outcome, const std::string& arrivedAt,
                const std::string& arrivedName = {});

private:
    enum class Taken {
        Free,
        ByFile,
        ByFolder,
    };

    bool m_begun = false;
    std::uint64_t m_seq = 0;
    bool m_isFolder = false;
    Taken m_taken = Taken::Free;
    std::string m_destination;
    int m_destinationFd = -1;
};

}  // namespace norvane
