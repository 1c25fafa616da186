#pragma once

// What an import's journal says it did, in the terms its undo needs: the
// files and folders it copied or moved into the archive, the sources it
// removed because the archive held their bytes already, and the group
// folders it made.
//
// As for a sort, only where each item's records begin is kept while the
// journal streams past, and an item is read back when the undo comes to it.
// Every path of the archive must be a plain relative path, and every source
// path a plain path inside one of the sources the run names, or the journal
// is refused as a whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/journal/journal_lines.h"
#include "engine/journal/records.h"
#include "engine/undo/device_move.h"
#include "engine/undo/run_entries.h"

namespace norvane::undo {

enum class ImportedKind {
    Copied,            // a copy in the archive; its source stayed
    Moved,             // moved into the archive
    DuplicateRemoved,  // its source was removed: the archive held the same bytes
};

struct ImportedEntry {
    ImportedKind kind = ImportedKind::Copied;
    std::size_t source = 0;  // which of the run's sources it came from
    // `original`: its path inside that source. `placedAt`: where it is in
    // the archive (for a removed duplicate, the archive's file with its
    // bytes). `identity`: of the item at `placedAt`, when known.
    MovedEntry item;
    bool placedIdentityKnown = true;
    ItemIdentity sourceItem;  // the item at its source, as the run found it
    // A removed duplicate's permission bits; none in journals before they
    // were kept.
    std::optional<std::uint32_t> mode;
};

class ImportEntries {
public:
    std::error_code Read(const std::string& journalPath);
    // After a Read that refused a record: its line, counted from 1.
    std::uint64_t refusedLine() const { return m_refusedLine; }

    std::size_t count() const { return m_items.size(); }
    // Item `index`, counted in the order the run handled them.
    std::error_code At(std::size_t index, ImportedEntry& entry) const;

    journal::RunStart start;
    std::vector<journal::FolderMade> foldersMade;  // in the archive, in the order made

    // The archive's disk was mounted again and has the device number
    // `device` now: what the run journaled on it has that number too.
    void MoveToDevice(std::uint64_t device);

private:
    struct Records {
        std::uint64_t intent = 0;
        std::uint64_t outcome = 0;
        bool outcomeKnown = false;
        bool taken = true;  // false once an outcome says the item stayed
    };

    journal::JournalLines m_lines;
    std::vector<Records> m_items;
    std::uint64_t m_refusedLine = 0;
    DeviceMove m_device;
};

// Splits the full path `from` into the run's source it lies in and the
// plain path inside that source; false when it lies in none.
bool InSource(const std::vector<std::string>& sources, const std::string& from, std::size_t& source,
              std::string& inside);

}  // namespace norvane::undo
