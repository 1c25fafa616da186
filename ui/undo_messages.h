#pragma once

// The texts of taking a run back from the dialog: the question before, the
// refusals, and the end box.

#include <QString>
#include <string>

#include "engine/journal/journal_reader.h"
#include "engine/undo/undo.h"

namespace norvane {

inline constexpr const char* kNothingToUndoText =
    QT_TRANSLATE_NOOP("Norvane", "No run of %1 is left to take back.");

// When the run began, in the person's own time and date format.
QString RunTimeText(const journal::RunSummary& run);

// Why an undo of the run of `folder` does not begin.
QString UndoRefusalText(const UndoPlan& plan, const QString& folder);

// The Yes/No question: when the run was, how many items go back and how many
// stay (a merged subfolder stays), and the files it replaced, which cannot
// come back.
QString UndoQuestionText(const journal::RunSummary& run, const UndoPlan& plan);

// The end box of an undo that ran: how it ended, the counts, the first few
// items that did not go back with the reason, and what the buttons do.
QString UndoSummaryText(const journal::RunSummary& run, const UndoReport& report);

}  // namespace norvane
