#pragma once

// The one line on a terminal that says how far the run is, redrawn in place.

#include <cstddef>
#include <ostream>

#include "engine/asker/asker.h"

namespace norvane::cli {

class ProgressLine {
public:
    // A disabled line writes nothing (output that is not a terminal, or --quiet).
    // `width` is the terminal's width in columns; the line never wraps.
    ProgressLine(std::ostream& out, bool enabled, std::size_t width);

    void Show(const ProgressReport& progress);
    // Takes the line away before anything else is written to the terminal.
    void Clear();

private:
    std::ostream& m_out;
    bool m_enabled;
    std::size_t m_width;
    bool m_shown = false;
};

}  // namespace norvane::cli
