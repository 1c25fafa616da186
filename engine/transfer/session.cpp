/*
 * Holds what the transfers of one phase share: the stop flag, the remembered answers and the
 * running counts. Conflicts and errors are first matched against answers already given, and reach
 * the asker only when none applies. A Cancel or Stop answer, like a polled cancel request, ends in
 * RequestStop, which sets a flag that nothing here clears.
 */
#include "engine/transfer/transfer.h"

#include "engine/transfer/copies_ahead.h"

namespace norvane {
namespace {

// Progress goes to the asker no more often than this: a few times a second.
constexpr auto kProgressInterval = std::chrono::milliseconds(200);

}  // namespace

TransferSession::TransferSession(Asker& asker, RunPhase phase) : m_asker(asker), m_phase(phase) {}

// Defined here because the unique_ptr needs the complete CopiesAhead to destroy it, and the header
// only declares that class.
TransferSession::~TransferSession() = default;

void TransferSession::setCopyLookahead(CopyLookahead* lookahead) {
    // Tests the pointer instead of calling copiesAhead(), which would create the object just to
    // empty it.
    if (m_copiesAhead) {
        m_copiesAhead->Discard();
    }
    m_copyLookahead = lookahead;
}

transfer::CopiesAhead& TransferSession::copiesAhead() {
    if (!m_copiesAhead) {
        m_copiesAhead = std::make_unique<transfer::CopiesAhead>();
    }
    return *m_copiesAhead;
}

void TransferSession::RequestStop(TransferStop cause) {
    // The first cause stays: a cancel requested after StopAnswered does not replace it.
    if (!m_stopped) {
        m_stopped = true;
        m_stopCause = cause;
    }
}

bool TransferSession::CancelPending() {
    if (!m_stopped && m_asker.CancelRequested()) {
        RequestStop(TransferStop::Cancelled);
    }
    return m_stopped;
}

std::optional<ConflictDecision> TransferSession::DecidedForAll(bool canReplace) const {
    // A held decision outranks both remembered ones; a held Replace becomes Skip where nothing can
    // be replaced.
    if (m_heldDecision) {
        return !canReplace && *m_heldDecision == ConflictDecision::Replace ? ConflictDecision::Skip
                                                                           : *m_heldDecision;
    }
    const std::optional<ConflictDecision>& forAll =
        canReplace ? m_conflictDecisionForAll : m_clashDecisionForAll;
    if (forAll) {
        return forAll;
    }
    // With Replace remembered for all, a file meeting a folder falls through to nullopt and is
    // asked about.
    if (!canReplace && m_conflictDecisionForAll &&
        *m_conflictDecisionForAll != ConflictDecision::Replace) {
        // Skip, Keep both or Cancel for all conflicts covers this one too.
        return m_conflictDecisionForAll;
    }
    return std::nullopt;
}

bool TransferSession::AsksWhetherIdentical(bool canReplace) const {
    return m_asker.ShowsIdenticalFiles() && !DecidedForAll(canReplace);
}

ConflictDecision TransferSession::DecideConflict(const ConflictQuestion& question) {
    std::optional<ConflictDecision>& forAll =
        question.canReplace ? m_conflictDecisionForAll : m_clashDecisionForAll;
    ConflictDecision decision;
    if (const std::optional<ConflictDecision> decided = DecidedForAll(question.canReplace)) {
        decision = *decided;
    } else {
        ConflictQuestion asked = question;
        asked.phase = m_phase;
        const ConflictAnswer answer = m_asker.AskConflict(asked);
        decision = answer.decision;
        // Lowered to Skip before it is remembered, so m_clashDecisionForAll never holds Replace
        // and DecidedForAll can return it unchecked.
        if (decision == ConflictDecision::Replace && !question.canReplace) {
            decision = ConflictDecision::Skip;
        }
        if (answer.applyToAll) {
            forAll = decision;
        }
    }
    if (decision == ConflictDecision::Cancel) {
        RequestStop(TransferStop::Cancelled);
    }
    return decision;
}

ErrorDecision TransferSession::ReportError(const std::string& item, const std::string& destination,
                                           std::error_code cause) {
    // Recorded before the skip test, so errors passed over silently still count and still become
    // lastError().
    m_lastError = cause;
    ++m_errorsReported;
    if (m_skipAllErrors) {
        return ErrorDecision::Skip;
    }
    ErrorReport report;
    report.phase = m_phase;
    report.item = item;
    report.destination = destination;
    report.cause = cause;
    const ErrorDecision decision = m_asker.AskError(report);
    if (decision == ErrorDecision::SkipAll) {
        m_skipAllErrors = true;
    } else if (decision == ErrorDecision::Stop) {
        RequestStop(TransferStop::StopAnswered);
    }
    return decision;
}

void TransferSession::AddProgress(std::uint64_t items, std::uint64_t bytes,
                                  const std::string& currentName) {
    m_itemsDone += items;
    m_bytesDone += bytes;
    const auto now = std::chrono::steady_clock::now();
    // After a report at 0 ms, a call at 150 ms only adds to the totals and one at 210 ms reports
    // them.
    if (now - m_lastReport >= kProgressInterval) {
        m_lastReport = now;
        m_asker.ReportProgress({m_phase, m_itemsDone, m_bytesDone, currentName, m_entriesHandled,
                                m_entriesTotal, m_totalFinal});
    }
    // Runs on every call, also when no report was due, so a cancel need not wait for the interval.
    CancelPending();
}

}  // namespace norvane
