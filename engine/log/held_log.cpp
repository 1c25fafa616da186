/*
 * Gathers encoded lines in one buffer and hands them to the log in batches. Both ways of adding a
 * line share one flush, which opens the log on demand. The first error is kept, and lines added
 * after it are dropped.
 */
#include "engine/log/held_log.h"

#include <utility>

namespace norvane {

HeldLog::HeldLog(std::string path) : m_path(std::move(path)) {}

HeldLog::~HeldLog() {
    Close();
}

bool HeldLog::WriteLine(std::initializer_list<std::string_view> parts) {
    if (m_error) {
        return false;
    }
    AppendEncodedLine(m_lines, parts);
    if (!m_log || m_lines.size() >= kMostHeldBackBytes) {
        return WriteHeldBackLines();
    }
    return true;
}

void HeldLog::WriteLineLater(std::string_view text) {
    if (m_error) {
        return;
    }
    AppendEncodedLine(m_lines, text);
    if (m_lines.size() >= kMostHeldBackBytes) {
        WriteHeldBackLines();
    }
}

bool HeldLog::WriteHeldBackLines() {
    if (m_error) {
        return false;
    }
    if (m_lines.empty()) {
        return true;
    }
    if (!m_log) {
        m_log.emplace(m_path);
    }
    // A failed open shows up here as well, since RunLog keeps that error and returns it from
    // WriteLines.
    m_error = m_log->WriteLines(m_lines);
    m_lines.clear();
    return !m_error;
}

void HeldLog::Close() {
    WriteHeldBackLines();
    if (!m_log) {
        return;
    }
    const std::error_code closeError = m_log->Close();
    // An earlier write error takes precedence over the result of closing.
    if (!m_error) {
        m_error = closeError;
    }
    m_log.reset();
}

}  // namespace norvane
