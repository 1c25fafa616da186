#pragma once

// Taking back one import: the copies it made go while they are still the
// copies it made and their sources are still there to hold the same bytes;
// the items it moved go back into their sources (or, asked so, into another
// folder at their paths inside their sources); the sources it removed as
// already in the archive come back as copies of the archive's file, with
// their own modification time and permissions; the group folders it made
// go when empty. Nothing is ever overwritten, and the undo journals itself
// as a sort's undo does, so it can be killed and run again.
//
// A source folder is taken to be there again when a folder is at its path,
// whatever its device and inode: a card put back in is mounted again with a
// new device number, and on FAT its inode numbers are new too. Only the
// levels inside it that are missing are made, never the source itself.

#include "engine/asker/asker.h"
#include "engine/journal/journal_reader.h"
#include "engine/undo/undo.h"

namespace norvane::undo {

UndoPlan PlanImportUndo(const journal::RunSummary& run, const std::string& archive,
                        const std::string& undoTo);

UndoReport UndoImport(const journal::RunSummary& run, Asker& asker, const UndoOptions& options);

}  // namespace norvane::undo
