#pragma once

// Copy and move of one file or folder, done so that no file is ever lost:
// every create and rename refuses to overwrite unless the person answered
// Replace, copies appear under their names only when complete and flushed, and
// a source is removed only after its copy is safely published.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/asker.h"

namespace norvane {

// What became of the last item a transfer was asked to carry.
enum class TransferOutcome {
    Done,       // the whole item is at its destination
    Skipped,    // a conflict answered Skip, or nothing to do (same file, same path)
    Failed,     // an error; reported through the asker
    Cancelled,  // Cancel or Stop answered, or a cancel requested: the phase ends
};

// The state one phase of a run (the backup copy, or the sort) shares across
// its transfers: the asker, the "apply to all" answers of this phase, the
// stop flag and the progress counters.
class TransferSession {
public:
    TransferSession(Asker& asker, RunPhase phase);

    Asker& asker() { return m_asker; }
    RunPhase phase() const { return m_phase; }

    // True once Cancel or Stop was answered, a device error stopped the run or
    // the asker requested a cancel: no further item is started.
    bool stopped() const { return m_stopped; }
    void RequestStop() { m_stopped = true; }

    // "Skip all further errors of this run": the run carries it from the
    // backup's session into the sort's.
    bool skipAllErrors() const { return m_skipAllErrors; }
    void setSkipAllErrors(bool skip) { m_skipAllErrors = skip; }

    TransferOutcome lastOutcome() const { return m_lastOutcome; }
    void setLastOutcome(TransferOutcome outcome) { m_lastOutcome = outcome; }

    // Asks about a taken name, or answers with this phase's "apply to all"
    // decision. Replace is never the answer where question.canReplace is false.
    ConflictDecision DecideConflict(const ConflictQuestion& question);
    // Reports an error and returns the decision (Skip when errors are skipped
    // for the rest of the run). Stop sets stopped().
    ErrorDecision ReportError(const std::string& item, const std::string& destination,
                              std::error_code cause);
    // Counts progress and passes it to the asker a few times a second at most;
    // also polls the asker's cancel request.
    void AddProgress(std::uint64_t items, std::uint64_t bytes, const std::string& currentName);
    std::uint64_t itemsDone() const { return m_itemsDone; }
    std::uint64_t bytesDone() const { return m_bytesDone; }

private:
    Asker& m_asker;
    RunPhase m_phase;
    bool m_stopped = false;
    bool m_skipAllErrors = false;
    std::optional<ConflictDecision> m_conflictDecisionForAll;
    TransferOutcome m_lastOutcome = TransferOutcome::Done;
    std::uint64_t m_itemsDone = 0;
    std::uint64_t m_bytesDone = 0;
    std::chrono::steady_clock::time_point m_lastReport{};
};

// Copies the file or folder at `source` to the full path `destination`,
// creating missing folders on the way. True exactly when the whole item
// arrived; a cancel, a failure or a skipped item inside a folder makes it
// false. A folder copied into itself or below itself is refused with
// "The destination folder is a subfolder of the source folder.".
bool ShellCopy(const std::string& source, const std::string& destination, TransferSession& session);

// Moves the file or folder at `source` to the full path `destination`,
// creating missing folders on the way: one rename within a file system, a
// flushed copy then removal of the source across file systems. True exactly
// when the whole item arrived. The same path, or another name of the same
// file, moves nothing and gives false.
bool ShellMove(const std::string& source, const std::string& destination, TransferSession& session);

// The message of the refused copy into itself.
inline constexpr const char* kSubfolderOfSourceMessage =
    "The destination folder is a subfolder of the source folder.";

}  // namespace norvane
