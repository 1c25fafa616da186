/*
 * Measures what an import would place by running the sort's folder walk with actions that only add
 * up sizes. SizeOfImport adapts its own copy of the settings, hands a SizeWalk to WalkWithRules
 * and returns the totals; BytesToImport passes on just the bytes. The actions that place files
 * lead to Add, which leaves out a file when the archive's group folder already holds one of its
 * size.
 */
#include "engine/import/import_size.h"

#include <sys/stat.h>

#include <utility>

#include "engine/sort/placement_target.h"
#include "engine/sort/run_start.h"
#include "engine/sort/walk_actions.h"
#include "engine/sys/clock.h"

namespace norvane {
namespace {

// Walks as an import would, adding up the sizes of the files it would
// place; nothing is moved, copied or written.
class SizeWalk final : public WalkActions {
public:
    SizeWalk(const SortSettings& settings, ArchiveDuplicates* archive)
        : m_settings(settings), m_archive(archive) {}

    ImportSize size() const { return m_size; }

    const SortSettings& settings() const override { return m_settings; }
    // Neither this nor stopped() ever ends the walk early, so the totals cover everything it
    // reaches.
    bool ShouldStop() override { return false; }
    bool stopped() const override { return false; }
    // What cannot be read is passed over silently and adds nothing to the totals.
    void Unreadable(const std::string&, std::error_code) override {}
    void MeetTransferPart(const FolderListing&, std::size_t) override {}
    bool IsOwnFolder(const FolderEntry&, const FileIdentity&) const override { return false; }
    OwnStateRole OwnStateRoleOf(const FileIdentity&) const override { return OwnStateRole::None; }
    void LeaveSortedFolder(const FolderEntry&) override {}
    bool LeavesGroupFolders() const override { return false; }
    void LeaveNewer(const FolderEntry&) override {}
    void LeaveSubfolder(const FolderEntry&) override {}
    void LeaveJunk(const FolderEntry&) override {}

    PlacedFile PlaceFile(const FolderListing&, const FolderEntry& entry, const FileIdentity&,
                         const Grouping&) override {
        Add(entry);
        // The walk is answered as if the file had been moved under its own name, with no renaming
        // for a conflict.
        return {PlacedFile::Fate::Moved, entry.name};
    }
    void PlaceSidecar(const FolderListing&, const FolderEntry& entry, const FileIdentity&,
                      const Grouping&, std::string_view, const PlacedFile&) override {
        Add(entry);
    }
    PlacedFile PlaceMainOfUnit(const FolderListing& holding, const FolderEntry& entry,
                               const FileIdentity& identity, const Grouping& grouping,
                               const std::vector<std::string_view>&) override {
        // The main file is counted once, through PlaceFile; its companions are counted when the
        // walk hands them to PlaceCompanion.
        return PlaceFile(holding, entry, identity, grouping);
    }
    PlacedFile PlaceCompanion(const FolderListing&, const FolderEntry& entry, const FileIdentity&,
                              const Grouping&, std::string_view, const PlacedFile&) override {
        Add(entry);
        return {PlacedFile::Fate::Moved, entry.name};
    }
    // A subfolder placed whole would add nothing here, which is why SizeOfImport turns
    // SubfolderMode::Move into Recursive before it walks.
    void PlaceSubfolder(const FolderListing&, const FolderEntry&, const FileIdentity&,
                        const Grouping&) override {}
    void SubfolderWalked(const FolderListing&) override {}
    void EntryDone(const FolderEntry&) override {}

private:
    void Add(const FolderEntry& entry) {
        if (m_archive != nullptr) {
            const PlacementTarget target = FileTarget(entry, m_settings);
            // Only the size is compared. A file of 5000 bytes adds nothing when its group folder
            // holds some file of 5000 bytes; otherwise it adds 1 to the files and 5000 to the
            // bytes.
            if (target.kind == PlacementTarget::Kind::IntoGroupFolder &&
                m_archive->HoldsSize(target.groupPath,
                                     static_cast<std::uint64_t>(entry.status.st_size))) {
                return;
            }
        }
        // Links, sockets and other entries that are not regular files add neither to the count nor
        // to the bytes.
        if (S_ISREG(entry.status.st_mode)) {
            ++m_size.files;
            m_size.bytes += static_cast<std::uint64_t>(entry.status.st_size);
        }
    }

    // Held by reference: the settings must outlive the walk.
    const SortSettings& m_settings;
    ArchiveDuplicates* m_archive;
    ImportSize m_size;
};

}  // namespace

std::uint64_t BytesToImport(const std::string& sourcePath, SortSettings settings,
                            ArchiveDuplicates* archive) {
    return SizeOfImport(sourcePath, std::move(settings), archive).bytes;
}

// The settings come in by value, so the changes made to them below do not reach the caller.
ImportSize SizeOfImport(const std::string& sourcePath, SortSettings settings,
                        ArchiveDuplicates* archive) {
    // A folder moved whole is copied with all it holds: walking into it
    // finds every file.
    if (settings.subfolderMode == SubfolderMode::Move) {
        settings.subfolderMode = SubfolderMode::Recursive;
    }
    // The date taken is not needed for a size: no file is read.
    if (settings.timeStampKind == TimeStampKind::DateTaken) {
        settings.timeStampKind = TimeStampKind::LastModified;
    }
    SetRunStart(settings, CurrentInstant());
    std::string folder = sourcePath;
    EnsureTrailingSlash(folder);
    // The walk refers to the local `settings`, so they are finished before it is built and stay
    // alive until its size is returned.
    SizeWalk walk(settings, archive);
    WalkWithRules(folder, walk);
    return walk.size();
}

}  // namespace norvane
