#pragma once

// The journal's part in a subfolder merged into a folder already there: an
// intent and an outcome for every item the merge carries in, at every level
// of the merge, and a record for each folder it emptied and removed, so that
// an undo can take the merge back item by item.

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sort/placement_journal.h"
#include "engine/sort/run_context.h"
#include "engine/transfer/transfer.h"

namespace norvane {

class MergeJournal final : public MergeWatcher {
public:
    // Watches the merges of `run`'s session while it lives.
    explicit MergeJournal(RunContext& run);
    ~MergeJournal() override;
    MergeJournal(const MergeJournal&) = delete;
    MergeJournal& operator=(const MergeJournal&) = delete;

    // The item the placement itself moved met a folder and was merged.
    bool merged() const { return m_merged; }

    void MergeBegins(const ItemAt& source, const ItemAt& target) override;
    bool ItemBegins(const ItemAt& source, const struct stat& status, const ItemAt& target) override;
    void ItemEnds(TransferOutcome outcome, const ItemAt& target,
                  const std::string& finalName) override;
    void SourceRemoved(const ItemAt& source) override;

private:
    // One item inside a merge, from its intent to its outcome; a folder
    // that is merged in its turn holds the items below it meanwhile.
    struct Item {
        std::string destination;
        JournaledPlacement placement;
        bool merging = false;
    };

    RunContext& m_run;
    MergeWatcher* m_previous;
    bool m_merged = false;
    std::vector<std::unique_ptr<Item>> m_open;
};

}  // namespace norvane
