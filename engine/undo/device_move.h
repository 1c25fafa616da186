#pragma once

// A disk mounted again gets another device number: what a run journaled on
// its old number is looked for under the new one.

#include <cstdint>
#include <vector>

#include "engine/journal/records.h"

namespace norvane::undo {

class DeviceMove {
public:
    // The run's folder is on `device` now: its start and the folders it
    // made move there from the number it journaled.
    void To(std::uint64_t device, journal::RunStart& start,
            std::vector<journal::FolderMade>& foldersMade) {
        const std::uint64_t old = start.inputDevice;
        if (old == device) {
            return;
        }
        m_journaled = old;
        m_now = device;
        for (journal::FolderMade& folder : foldersMade) {
            if (folder.device == old) {
                folder.device = device;
            }
        }
        start.inputDevice = device;
    }

    // The device number `journaled` stands for now.
    std::uint64_t Now(std::uint64_t journaled) const {
        return m_now != m_journaled && journaled == m_journaled ? m_now : journaled;
    }

private:
    std::uint64_t m_journaled = 0;
    std::uint64_t m_now = 0;
};

}  // namespace norvane::undo
