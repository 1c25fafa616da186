/*
 * Turns system error codes into message text and into a choice between skipping and stopping,
 * which UnattendedAsker uses beside its configured conflict decision.
 */
#include "engine/asker/asker.h"

#include <locale.h>
#include <string.h>

#include <cerrno>

namespace norvane {

std::string CauseText(std::error_code cause) {
    // strerror_l understands errno values only. A code of another category has its own numbering
    // and would get an unrelated text, so it supplies its own.
    if (cause.category() != std::generic_category() && cause.category() != std::system_category()) {
        return cause.message();
    }
    // Made once and kept: the C locale cannot fail to load.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (cLocale == static_cast<locale_t>(nullptr)) {
        return cause.message();
    }
    return ::strerror_l(cause.value(), cLocale);
}

bool IsDeviceError(std::error_code cause) {
    // The same number can mean something else in another category, so values are compared only
    // after this test.
    if (cause.category() != std::generic_category() && cause.category() != std::system_category()) {
        return false;
    }
    switch (cause.value()) {
        case ENOSPC:
        case EDQUOT:
        case EROFS:
        case EIO:
            return true;
        default:
            return false;
    }
}

ConflictAnswer UnattendedAsker::AskConflict(const ConflictQuestion& question) {
    ConflictDecision decision = m_onConflict;
    // A file and a folder cannot replace each other, so the configured Replace becomes Skip.
    if (decision == ConflictDecision::Replace && !question.canReplace) {
        decision = ConflictDecision::Skip;
    }
    return {decision, true};
}

ErrorDecision UnattendedAsker::AskError(const ErrorReport& report) {
    return IsDeviceError(report.cause) ? ErrorDecision::Stop : ErrorDecision::Skip;
}

bool UnattendedAsker::AskYesNo(const std::string&, const std::string&, bool) {
    return false;
}

}  // namespace norvane
