#include "engine/asker/asker.h"

#include <cerrno>

namespace norvane {

bool IsDeviceError(std::error_code cause) {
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
