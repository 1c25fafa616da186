#include "engine/sort/walk.h"

#include <string>
#include <string_view>

#include "engine/sort/placement.h"
#include "engine/sort/placement_target.h"
#include "engine/sort/sidecars.h"
#include "engine/sort/unit_placement.h"
#include "engine/sort/walk_actions.h"
#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

// What a sort run does with what the walk hands it: it moves the items,
// writes the walk's log lines and counts what became of each.
class RunWalk final : public WalkActions {
public:
    explicit RunWalk(RunContext& run) : m_run(run) {}

    const SortSettings& settings() const override { return m_run.settings(); }
    bool ShouldStop() override { return m_run.ShouldStop(); }
    bool stopped() const override { return m_run.stopped(); }

    void Unreadable(const std::string& path, std::error_code error) override {
        m_run.session().ReportError(path, {}, error);
        m_run.Count(PlacementOutcome::Failed);
    }

    void MeetTransferPart(const FolderListing& listing, std::size_t index) override {
        // Another writer's unfinished copy, left alone while that writer
        // lives; one whose writer is gone (a run killed outright) is only
        // a partial copy of something still whole elsewhere.
        if (RemoveStaleTemporary(listing.fd(), std::string(listing.name(index)))) {
            ++m_run.counts().temporariesRemoved;
        }
    }

    bool IsOwnFolder(const FolderEntry&, const FileIdentity& identity) const override {
        return m_run.IsOwnFolder(identity);
    }
    OwnStateRole OwnStateRoleOf(const FileIdentity& identity) const override {
        return m_run.ownState().RoleOf(identity);
    }

    void LeaveSortedFolder(const FolderEntry&) override {}
    void LeaveSubfolder(const FolderEntry&) override {}

    void LeaveNewer(const FolderEntry& entry) override {
        ++m_run.counts().leftNewer;
        m_run.JournalLeftNewer(entry.fullPath);
    }

    PlacedFile PlaceFile(const FolderListing& holding, const FolderEntry& entry,
                         const FileIdentity& identity, const Grouping& grouping) override {
        return Place(holding, entry, identity, grouping, entry.name);
    }

    void PlaceSidecar(const FolderListing& holding, const FolderEntry& entry,
                      const FileIdentity& identity, const Grouping& grouping,
                      std::string_view mainName, const PlacedFile& main) override {
        if (main.fate != PlacedFile::Fate::Moved) {
            // Moved without its main file, it would sit beside another
            // photo of that name, or in a group its photo never reached.
            m_run.Count(PlacementOutcome::Skipped);
            return;
        }
        // The answer given for the unit of its main file holds for it too.
        const HeldUnitAnswer held(m_run.session(), main.unitAnswer);
        Place(holding, entry, identity, grouping,
              SidecarNameBeside(entry.name, mainName, main.name));
    }

    PlacedFile PlaceMainOfUnit(const FolderListing& holding, const FolderEntry& entry,
                               const FileIdentity& identity, const Grouping& grouping,
                               const std::vector<std::string_view>& others) override {
        const PlacementTarget target = FileTarget(entry, m_run.settings());
        const std::optional<UnitAnswer> answer =
            AskAboutUnit(entry, holding.fd(), target, others, m_run);
        if (!answer) {
            return Place(holding, entry, identity, grouping, entry.name);
        }
        switch (answer->decision) {
            case ConflictDecision::Cancel:
                return {PlacedFile::Fate::Stays, entry.name, answer->decision};
            case ConflictDecision::Skip:
                if (JournalUnitSkipped(entry, target.path, m_run)) {
                    m_run.Count(PlacementOutcome::Skipped);
                    m_run.NoteGrouped(grouping, PlacementOutcome::Skipped);
                }
                return {PlacedFile::Fate::Stays, entry.name, answer->decision};
            case ConflictDecision::KeepBoth:
            case ConflictDecision::Replace:
                break;
        }
        const HeldUnitAnswer held(m_run.session(), answer->decision);
        PlacedFile placed = Place(holding, entry, identity, grouping,
                                  answer->mainName.empty() ? entry.name : answer->mainName);
        placed.unitAnswer = answer->decision;
        return placed;
    }

    PlacedFile PlaceCompanion(const FolderListing& holding, const FolderEntry& entry,
                              const FileIdentity& identity, const Grouping& grouping,
                              std::string_view mainName, const PlacedFile& main) override {
        if (main.fate != PlacedFile::Fate::Moved) {
            // One shot stays together.
            m_run.Count(PlacementOutcome::Skipped);
            return {};
        }
        const HeldUnitAnswer held(m_run.session(), main.unitAnswer);
        PlacedFile placed = Place(holding, entry, identity, grouping,
                                  SidecarNameBeside(entry.name, mainName, main.name));
        placed.unitAnswer = main.unitAnswer;
        return placed;
    }

    void PlaceSubfolder(const FolderListing& holding, const FolderEntry& entry,
                        const FileIdentity& identity, const Grouping& grouping) override {
        const PlacementOutcome outcome =
            norvane::PlaceSubfolder(entry, identity, holding.fd(), m_run);
        m_run.Count(outcome);
        m_run.NoteGrouped(grouping, outcome);
    }

    void SubfolderWalked(const FolderListing& holding) override {
        m_run.WriteLogLineLater("NorvaneTree: " + holding.folderPath());
    }

    void EntryDone(const FolderEntry& entry) override {
        // Moves count themselves as items done; this names the entry and
        // lets a cancel request be seen.
        m_run.session().AddProgress(0, 0, entry.fullPath);
    }

    void EntriesListed(std::size_t entries) override { m_run.session().AddToTotal(entries); }
    void EntryHandled() override { m_run.session().NoteEntryHandled(); }
    void EntryLeftOut() override { m_run.session().TakeFromTotal(1); }

private:
    // Moves the file `entry` into its group under the name `nameThere`.
    PlacedFile Place(const FolderListing& holding, const FolderEntry& entry,
                     const FileIdentity& identity, const Grouping& grouping,
                     const std::string& nameThere) {
        std::string finalName;
        const PlacementOutcome outcome =
            norvane::PlaceFile(entry, identity, holding.fd(), m_run, nameThere, &finalName);
        PlacedFile placed;
        if (outcome == PlacementOutcome::Placed) {
            // The file is in the group folder its placement opened last, which
            // the sweep therefore need not look at.
            m_run.groupFolders().NoteLastFilled();
            placed = {PlacedFile::Fate::Moved, finalName.empty() ? nameThere : finalName};
        }
        m_run.Count(outcome);
        m_run.NoteGrouped(grouping, outcome);
        if (!m_run.logError()) {
            m_run.WriteLogLineLater("MoveFileToNorvane: " + holding.folderPath());
        }
        return placed;
    }

    RunContext& m_run;
};

}  // namespace

void WalkFolder(const std::string& folderPath, RunContext& run) {
    RunWalk actions(run);
    // Only a walk into subfolders finds more to do after the top is listed.
    run.session().SetTotalFinal(run.settings().subfolderMode != SubfolderMode::Recursive);
    WalkWithRules(folderPath, actions);
}

}  // namespace norvane
