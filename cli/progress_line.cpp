/*
 * Draws how far a run is as a single terminal line that is rewritten in place. Show turns a report
 * into text, cuts it to the width and writes it over the line before; Clear erases what Show left
 * behind. The two share m_shown, so Clear writes nothing unless a line is standing, and a disabled
 * object never gets that far.
 */
#include "cli/progress_line.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "cli/display.h"

namespace norvane::cli {
namespace {

constexpr const char* kClearLine = "\r\x1b[K";

// "12 of 100 (12%)"; while folders still to be walked may add to the
// total, "12 of 100 so far" and no percentage that would go back.
std::string HowFarOfTotal(const ProgressReport& progress) {
    std::string text =
        std::to_string(progress.entriesHandled) + " of " + std::to_string(progress.entriesTotal);
    if (!progress.totalFinal) {
        return text + " so far";
    }
    // The cap holds the percentage at 100 even when more entries were handled than counted. The
    // division rounds down, so 199 of 200 gives 99%. ProgressText calls this only with a total
    // above zero, which the division relies on.
    const std::uint64_t done = std::min(progress.entriesHandled, progress.entriesTotal);
    return text + " (" + std::to_string(done * 100 / progress.entriesTotal) + "%)";
}

std::string ProgressText(const ProgressReport& progress) {
    std::string text = progress.phase == RunPhase::Backup ? "Backup: " : "Sorting: ";
    if (progress.phase == RunPhase::Sort && progress.entriesTotal > 0) {
        text += HowFarOfTotal(progress);
    } else {
        text += std::to_string(progress.itemsDone);
        text += progress.itemsDone == 1 ? " item" : " items";
    }
    if (progress.phase == RunPhase::Backup) {
        text += ", " + std::to_string(progress.bytesDone / (1024 * 1024)) + " MiB";
    }
    if (!progress.currentName.empty()) {
        text += "  " + DisplayPath(progress.currentName);
    }
    return text;
}

// Cuts at a character boundary of UTF-8 so no half character is drawn.
std::string FitWidth(std::string text, std::size_t width) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a character and count no column, so the cut lands on
        // the first byte of a character: "äbc" at width 2 keeps three bytes, "äb".
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        if (columns == width) {
            text.resize(i);
            break;
        }
        ++columns;
    }
    return text;
}

}  // namespace

// One column stays free, so 80 columns leave 79 to fill. The comparison also stops a width of 0
// from wrapping round in the unsigned subtraction.
ProgressLine::ProgressLine(std::ostream& out, bool enabled, std::size_t width)
    : m_out(out), m_enabled(enabled), m_width(width > 1 ? width - 1 : 1) {}

void ProgressLine::Show(const ProgressReport& progress) {
    if (!m_enabled) {
        return;
    }
    m_out << kClearLine << FitWidth(ProgressText(progress), m_width) << std::flush;
    m_shown = true;
}

void ProgressLine::Clear() {
    if (!m_shown) {
        return;
    }
    m_out << kClearLine << std::flush;
    m_shown = false;
}

}  // namespace norvane::cli
