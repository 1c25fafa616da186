#pragma once

// What an undo writes as it takes items back: its own journal, whose start
// names the run it takes back and whose end counts what it did, and the log
// lines of its moves. The first failure of either ends the undo, with its
// cause in the report.

#include <string>

#include "engine/journal/journal_reader.h"
#include "engine/journal/journal_writer.h"
#include "engine/journal/records.h"
#include "engine/log/held_log.h"
#include "engine/undo/undo.h"

namespace norvane::undo {

class UndoRecorder {
public:
    UndoRecorder(const UndoOptions& options, UndoReport& report);

    // Opens the undo's journal beside the others and writes its start: the
    // taken-back run's own start, kept for its settings, now naming `folder`
    // and the run it undoes. False, with the cause reported, when it cannot.
    bool Begin(const journal::RunSummary& run, journal::RunStart start, const std::string& folder);
    bool Record(const journal::Record& record);
    bool Log(const std::string& from, const std::string& to);
    // The log lines held back reach the file before the journal says the
    // undo ended; an import's undo also counts copies and sources.
    void End(bool import);

private:
    std::string Ending() const;

    const UndoOptions& m_options;
    UndoReport& m_report;
    journal::JournalWriter m_journal;
    HeldLog m_log;
};

}  // namespace norvane::undo
