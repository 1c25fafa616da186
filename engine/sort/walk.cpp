#include "engine/sort/walk.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/sort/archive_duplicates.h"
#include "engine/sort/entry_check.h"
#include "engine/sort/group_folder.h"
#include "engine/sort/group_path.h"
#include "engine/sort/listing_lookahead.h"
#include "engine/sort/placement.h"
#include "engine/sort/placement_journal.h"
#include "engine/sort/placement_target.h"
#include "engine/sort/sidecars.h"
#include "engine/sort/unit_placement.h"
#include "engine/sort/walk_actions.h"
#include "engine/sys/sys_ops.h"
#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

// What a sort run does with what the walk hands it: it moves the items,
// writes the walk's log lines and counts what became of each.
class RunWalk final : public WalkActions {
public:
    explicit RunWalk(RunContext& run, const WalkDestination* destination = nullptr)
        : m_run(run), m_destination(destination) {
        if (destination != nullptr) {
            // An import's copies are made ahead and flushed together.
            m_lookahead.emplace(destination->folderFd, run.settings().leaveJunk);
            m_run.session().setCopyLookahead(&*m_lookahead);
        }
    }
    ~RunWalk() override {
        if (m_lookahead) {
            m_run.session().setCopyLookahead(nullptr);
        }
    }
    RunWalk(const RunWalk&) = delete;
    RunWalk& operator=(const RunWalk&) = delete;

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
    bool LeavesGroupFolders() const override { return m_destination == nullptr; }
    void LeaveSubfolder(const FolderEntry&) override {}
    void LeaveJunk(const FolderEntry& entry) override { m_run.NoteJunk(entry.fullPath); }

    void LeaveNewer(const FolderEntry& entry) override {
        ++m_run.counts().leftNewer;
        m_run.JournalLeftNewer(entry.fullPath);
    }

    PlacedFile PlaceFile(const FolderListing& holding, const FolderEntry& entry,
                         const FileIdentity& identity, const Grouping& grouping) override {
        const std::string groupPath = BuildGroupPath(entry, settings());
        // A counted name is taken in the group folder the file goes to (the
        // archive's, in an import), or, sorting in place, by a loose file
        // beside it that keeps that name (an earlier run's) and may be placed
        // after it.
        const bool inPlace = m_destination == nullptr;
        const int groupsFd = inPlace ? holding.fd() : m_destination->folderFd;
        const auto taken = [&holding, inPlace, groupsFd, &groupPath](const std::string& name) {
            return NameTakenInGroup(groupsFd, groupPath, name) ||
                   (inPlace && NameTakenInGroup(holding.fd(), {}, name));
        };
        return Place(holding, entry, identity, grouping, RenamedFileName(entry, settings(), taken));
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
            norvane::PlaceSubfolder(entry, identity, FoldersFor(holding, entry), m_run);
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
    // From the holding folder into its own group folders, or into the
    // destination's.
    PlacementFolders FoldersFor(const FolderListing& holding, const FolderEntry& entry) const {
        if (m_destination == nullptr) {
            return PlacementFolders::Within(holding.fd(), entry);
        }
        return {holding.fd(), m_destination->folderFd, m_destination->folderPath,
                m_destination->mode};
    }

    // The file whose bytes the entry's group folder in the destination holds
    // already, under any name: it is not carried again. An error comparing
    // them fails the entry (set in `failed`).
    std::optional<PlacedFile> AlreadyThere(const FolderListing& holding, const FolderEntry& entry,
                                           const FileIdentity& identity,
                                           const std::string& nameThere, bool& failed) {
        if (m_destination == nullptr || m_destination->duplicates == nullptr) {
            return std::nullopt;
        }
        const PlacementTarget target = FileTarget(entry, m_run.settings(), nameThere);
        if (target.kind != PlacementTarget::Kind::IntoGroupFolder) {
            return std::nullopt;
        }
        std::error_code error;
        std::optional<std::string> same = m_destination->duplicates->FindSame(
            target.groupPath, holding.fd(), entry.name, entry.status, error);
        if (error) {
            m_run.session().ReportError(entry.fullPath,
                                        m_destination->folderPath + target.groupPath, error);
            failed = true;
            return std::nullopt;
        }
        if (!same) {
            return std::nullopt;
        }
        std::string there = m_destination->folderPath;
        if (m_destination->duplicates->scope() == ArchiveDuplicates::Scope::GroupFolder) {
            there += target.groupPath;
            EnsureTrailingSlash(there);
        }
        there += *same;
        if (m_destination->mode == TransferMode::Move &&
            !RemoveDuplicateSource(holding, entry, identity, there)) {
            // It stays where it is: carried in, it would sit beside its twin.
            m_run.Count(m_run.stopped() ? PlacementOutcome::Stopped : PlacementOutcome::Failed);
            return PlacedFile{};
        }
        ++m_run.counts().alreadyThere;
        return PlacedFile{PlacedFile::Fate::Moved, std::move(*same)};
    }

    // A move whose file the archive holds already (at `there`, compared in
    // full just now) only takes the source away: journaled and logged first
    // as any move, and only while the source is still the file listed.
    bool RemoveDuplicateSource(const FolderListing& holding, const FolderEntry& entry,
                               const FileIdentity& identity, const std::string& there) {
        JournaledPlacement journaled;
        if (!journaled.Begin(m_run, journal::Action::RemoveDuplicate, entry, there)) {
            return false;
        }
        if (!m_run.WriteLogLine({entry.fullPath, " to  ", there})) {
            journaled.Finish(m_run, PlacementOutcome::Stopped, {});
            return false;
        }
        struct stat now {};
        std::error_code error;
        const EntryState state = CheckEntry(holding.fd(), entry.name.c_str(), entry, identity,
                                            m_run.settings().timeStampKind, now, error);
        if (state != EntryState::AsListed) {
            error = error ? error : make_error_code(TransferError::SourceChanged);
        } else if (sys::UnlinkAt(holding.fd(), entry.name.c_str(), 0) != 0 ||
                   sys::Fsync(holding.fd()) != 0) {
            error = {errno, std::generic_category()};
        }
        if (error) {
            m_run.session().ReportError(entry.fullPath, there, error);
            journaled.Finish(m_run, PlacementOutcome::Failed, {});
            return false;
        }
        // The archive's file as it is now: an undo puts the source back
        // from it only while it is still this file.
        struct stat twin {};
        if (::fstatat(m_destination->folderFd, there.c_str() + m_destination->folderPath.size(),
                      &twin, AT_SYMLINK_NOFOLLOW) == 0) {
            journaled.NoteArrived(twin);
        }
        journaled.Finish(m_run, PlacementOutcome::Placed, there);
        m_run.session().AddProgress(1, 0, entry.fullPath);
        return true;
    }

    // Notes a file placed in the destination for the files that follow.
    void NoteArrived(const FolderEntry& entry, const std::string& name) {
        if (m_destination == nullptr || m_destination->duplicates == nullptr) {
            return;
        }
        const PlacementTarget target = FileTarget(entry, m_run.settings(), name);
        m_destination->duplicates->NoteArrived(target.groupPath, name,
                                               static_cast<std::uint64_t>(entry.status.st_size));
    }

    // Moves the file `entry` into its group under the name `nameThere`.
    PlacedFile Place(const FolderListing& holding, const FolderEntry& entry,
                     const FileIdentity& identity, const Grouping& grouping,
                     const std::string& nameThere) {
        bool failed = false;
        if (std::optional<PlacedFile> there =
                AlreadyThere(holding, entry, identity, nameThere, failed)) {
            return *there;
        }
        if (failed) {
            m_run.Count(PlacementOutcome::Failed);
            return {};
        }
        std::string finalName;
        if (m_lookahead) {
            m_lookahead->SetHolding(&holding);
        }
        const PlacementOutcome outcome = norvane::PlaceFile(
            entry, identity, FoldersFor(holding, entry), m_run, nameThere, &finalName);
        if (m_lookahead) {
            m_lookahead->SetHolding(nullptr);
        }
        PlacedFile placed;
        if (outcome == PlacementOutcome::Placed) {
            // The file is in the group folder its placement opened last, which
            // the sweep therefore need not look at.
            m_run.groupFolders().NoteLastFilled();
            placed = {PlacedFile::Fate::Moved, finalName.empty() ? nameThere : finalName};
            NoteArrived(entry, placed.name);
        }
        m_run.Count(outcome);
        m_run.NoteGrouped(grouping, outcome);
        if (!m_run.logError()) {
            m_run.WriteLogLineLater("MoveFileToNorvane: " + holding.folderPath());
        }
        return placed;
    }

    RunContext& m_run;
    const WalkDestination* m_destination;
    std::optional<ListingLookahead> m_lookahead;
};

}  // namespace

void WalkFolder(const std::string& folderPath, RunContext& run) {
    RunWalk actions(run);
    // Only a walk into subfolders finds more to do after the top is listed.
    run.session().SetTotalFinal(run.settings().subfolderMode != SubfolderMode::Recursive);
    WalkWithRules(folderPath, actions);
}

void WalkFolderInto(const std::string& sourcePath, const WalkDestination& destination,
                    RunContext& run) {
    RunWalk actions(run, &destination);
    // Further sources, and their subfolders, are listed later.
    run.session().SetTotalFinal(false);
    WalkWithRules(sourcePath, actions);
}

}  // namespace norvane
