#pragma once

// Taking back one journaled sort run (or import, engine/undo/import_undo.h), from its journal and
// what is on disk now: each item the run placed goes back to its old path when it is still the item
// the run moved and that path is free; the group folders the run made go when empty; folders its
// sweep removed come back. Nothing is ever overwritten or reached through a link. The undo keeps
// its own journal, so it can be killed at any point and run again to finish.

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "engine/asker/asker.h"
#include "engine/journal/journal_reader.h"

namespace norvane {

enum class UndoItemState {
    GoesBack,          // a plan's: nothing stands in its way
    MovedBack,         // back at its old path
    AlreadyBack,       // an earlier, interrupted undo had moved it back
    Changed,           // the item where the run put it is not the one it moved
    Missing,           // nothing is where the run put it
    NameTaken,         // its old name is taken
    NotAFolderOnPath,  // a folder on one of its paths is now a link or a file
    Failed,            // an error; see cause
    Stopped,           // the undo stopped before it
    // An import's:
    SourceFolderGone,     // the folder it came from is not there
    SourceNotThere,       // a copy whose source is gone or changed: the copy is the only one
    ReplacedArchiveFile,  // a copy that replaced a file of the archive, which is gone
};

struct UndoItem {
    std::string placedAt;  // where the run put it, relative to the folder
    std::string original;  // where it goes back to
    bool isFolder = false;
    // The run put it over another file, which is gone for good.
    bool replacedAFile = false;
    UndoItemState state = UndoItemState::GoesBack;
    std::error_code cause;  // for Failed
};

// Why an undo does not begin.
enum class UndoRefusal {
    None,
    AlreadyUndone,  // an earlier undo of this run finished
    JournalUnreadable,
    FolderNotFound,  // the folder is missing, or another folder has its path
    StillGoing,      // the run has no end and its process is still running
    // The folder to put an import's items into instead of their sources:
    UndoToMissing,        // it is not a folder that is there
    UndoToInsideArchive,  // it is the archive, or inside it
    UndoToNotImport,      // the run sorted a folder in place: its items have no sources
};

struct UndoPlan {
    UndoRefusal refusal = UndoRefusal::None;
    std::error_code error;          // for JournalUnreadable and FolderNotFound
    std::uint64_t journalLine = 0;  // JournalUnreadable: the record refused, counted from 1
    std::string folder;             // the sorted folder's path
    // The items that stay, and those whose place held a file the run
    // replaced, newest first; the items that simply go back are counted
    // only, since a run may have moved millions.
    std::vector<UndoItem> items;
    // Subfolders the run merged into folders already there: their items stay.
    std::vector<std::string> merged;
    std::uint64_t goingBack = 0;
    std::uint64_t staying = 0;  // every state but GoesBack and AlreadyBack
    std::uint64_t filesReplaced = 0;
};

struct UndoOptions {
    std::string logPath;        // the run log: one line per item moved back
    std::string journalFolder;  // where the undo's own journal goes
    // The sorted folder as the person names it now; the path in the run's
    // journal when empty. Either way it must be the folder the run sorted.
    std::string folder;
    // An import's: the folder its moved items, and the sources its
    // removals took, go back into, each at its path inside its source,
    // instead of the sources themselves (a card mounted elsewhere now).
    std::string undoTo{};
};

enum class UndoEnding {
    Completed,
    Refused,         // see UndoReport::plan.refusal
    Stopped,         // Stop or Cancel answered, or a cancel requested
    LogFailure,      // the run log could not be written; nothing more moved
    JournalFailure,  // the undo's journal could not be written; nothing more moved
};

struct UndoReport {
    UndoEnding ending = UndoEnding::Completed;
    UndoPlan plan;  // with each item's final state
    std::uint64_t movedBack = 0;
    std::uint64_t alreadyBack = 0;
    std::uint64_t stayed = 0;
    std::uint64_t failed = 0;
    std::uint64_t foldersRemoved = 0;
    std::uint64_t foldersMade = 0;
    // An import's: copies it made that went, and sources it removed as
    // already in the archive that were copied back from there.
    std::uint64_t copiesRemoved = 0;
    std::uint64_t sourcesRestored = 0;
    std::error_code error;  // LogFailure, JournalFailure: the cause
    std::string journalPath;
};

// What an undo of `run` would do now, without changing anything: the same
// walk as UndoRun's, counting the names that the undo's own earlier moves
// free as free.
UndoPlan PlanUndo(const journal::RunSummary& run, const std::string& folder = {},
                  const std::string& undoTo = {});

// Takes `run` back. Errors go to `asker` (Skip, Skip all, Stop); a name taken
// is never asked about: the item stays.
UndoReport UndoRun(const journal::RunSummary& run, Asker& asker, const UndoOptions& options);

// Words for a state that keeps an item where the run put it.
const char* UndoStateText(UndoItemState state);

}  // namespace norvane
