#pragma once

// The files of the folder an import is walking that follow the one it
// copies now: the transfer layer copies them ahead, flushes them together,
// and gives each its name in its own turn.

#include <cstddef>
#include <vector>

#include "engine/sys/folder_listing.h"
#include "engine/transfer/transfer.h"

namespace norvane {

class ListingLookahead final : public CopyLookahead {
public:
    // Copies made ahead wait in a temporary folder in `destinationFd`.
    ListingLookahead(int destinationFd, bool leaveJunk)
        : m_destinationFd(destinationFd), m_leaveJunk(leaveJunk) {}

    // The listing whose entry is being placed; none between placements.
    void SetHolding(const FolderListing* holding) { m_holding = holding; }

    void FilesAfter(const ItemAt& current, std::size_t most,
                    std::vector<UpcomingFile>& files) override;
    int WaitingPlace() const override { return m_destinationFd; }

private:
    // The index of `name` in the listing, looked for from where the last
    // one was found on: the walk takes the entries in order.
    bool Find(std::string_view name, std::size_t& index);

    int m_destinationFd;
    bool m_leaveJunk;
    const FolderListing* m_holding = nullptr;
    std::size_t m_cursor = 0;
};

}  // namespace norvane
