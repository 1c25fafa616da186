#pragma once

// What a sort run's journal says it changed, in the terms an undo needs: the
// items it moved and where they are, the folders it made, and the folders
// its sweep removed that it had not made.
//
// The journal is read once as a stream and only where each moved item's
// records begin is kept; an item is read back from the journal when the
// undo comes to it, so a run of any size costs a few bytes per item. Every
// path in the journal must be a plain relative path, or the journal is
// refused as a whole before anything is done with it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "engine/journal/journal_lines.h"
#include "engine/journal/records.h"
#include "engine/undo/device_move.h"

namespace norvane::undo {

struct MovedEntry {
    std::string original;  // relative to the sorted folder
    std::string placedAt;
    ItemIdentity identity;  // of the item at placedAt
    bool replacedAFile = false;
    // False when the run was cut off between the intent and the outcome: the
    // item is at `placedAt` or still at `original`.
    bool outcomeKnown = true;
};

// Why a journal cannot be taken back, beyond the errors of reading it.
enum class JournalProblem {
    NotARun = 1,      // it does not begin with a run's start record
    PathNotInFolder,  // a path in it is not a plain path inside the folder
    RecordChanged,    // an item's records changed while the undo went on
};

std::error_code make_error_code(JournalProblem problem);

class RunEntries {
public:
    std::error_code Read(const std::string& journalPath);
    // After a Read that refused a record: its line, counted from 1.
    std::uint64_t refusedLine() const { return m_refusedLine; }

    std::size_t movedCount() const { return m_moved.size(); }
    // False for an item whose move the run was cut off in.
    bool OutcomeKnown(std::size_t index) const { return m_moved[index].outcomeKnown; }
    // Moved item `index`, counted in the order the run moved them.
    std::error_code MovedAt(std::size_t index, MovedEntry& entry) const;

    journal::RunStart start;
    std::vector<std::string> merged;               // subfolders merged into folders already there
    std::vector<journal::FolderMade> foldersMade;  // in the order the run made them
    // Removed by the sweep, or emptied by a merge, and not made by the run.
    std::vector<std::string> sweptFolders;

    // The sorted folder's disk was mounted again and has the device number
    // `device` now: what the run journaled on it has that number too. Items
    // on other file systems keep theirs.
    void MoveToDevice(std::uint64_t device);

private:
    // Where the records of one moved item begin in the journal.
    struct Records {
        std::uint64_t intent = 0;
        std::uint64_t outcome = 0;
        bool outcomeKnown = false;
        bool moved = true;  // false once an outcome says it stayed
    };

    struct Reading;

    journal::JournalLines m_lines;
    std::vector<Records> m_moved;
    std::uint64_t m_refusedLine = 0;
    // The device number the run journaled for the sorted folder, and the
    // one it has now.
    DeviceMove m_device;
};

}  // namespace norvane::undo

namespace std {
template <>
struct is_error_code_enum<norvane::undo::JournalProblem> : true_type {};
}  // namespace std
