#pragma once

// The one question about a unit of files that travel as one (a raw file and
// its JPEG, a still and its motion, with their sidecars) whose names are
// taken in their group folder, and the answer that holds for all of them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asker/asker.h"
#include "engine/core/folder_entry.h"
#include "engine/sort/placement_target.h"
#include "engine/sort/run_context.h"

namespace norvane {

struct UnitAnswer {
    ConflictDecision decision = ConflictDecision::Skip;
    // After Keep both: the main file's new name, at which every file of the
    // unit has a free name (empty when none was found: each finds its own).
    std::string mainName;
};

// Looks whether the main file `entry` (open folder `holdingFd`) or one of
// `others` (the names the other files take beside it) has its name taken in
// the group folder of `target`; if one has, asks about it once (or takes
// this phase's answer for all) and gives the answer. None when every name
// is free, or the group folder does not exist yet.
std::optional<UnitAnswer> AskAboutUnit(const FolderEntry& entry, int holdingFd,
                                       const PlacementTarget& target,
                                       const std::vector<std::string_view>& others,
                                       RunContext& run);

// A main file left where it is by the unit's Skip: logged and journaled as
// a skipped placement to `destination`. False when the run must stop.
bool JournalUnitSkipped(const FolderEntry& entry, const std::string& destination, RunContext& run);

// The unit's answer given to every taken name while it is held.
class HeldUnitAnswer {
public:
    HeldUnitAnswer(TransferSession& session, std::optional<ConflictDecision> decision)
        : m_session(session) {
        m_session.HoldConflictDecision(decision);
    }
    HeldUnitAnswer(const HeldUnitAnswer&) = delete;
    HeldUnitAnswer& operator=(const HeldUnitAnswer&) = delete;
    ~HeldUnitAnswer() { m_session.HoldConflictDecision(std::nullopt); }

private:
    TransferSession& m_session;
};

}  // namespace norvane
