#pragma once

// A 64-bit checksum of a file's bytes, taken as they pass and again when the
// copy is read back, so a copy counts only when the two agree. It guards
// against bytes lost or changed on the way to the device, not against
// anyone who means harm: no cryptographic strength is needed, only speed.

#include <cstddef>
#include <cstdint>

namespace norvane {

class ContentHash {
public:
    ContentHash();

    // The next `size` bytes of the content, in order.
    void Add(const void* data, std::size_t size);
    // The next `count` bytes are zero (a hole of a sparse file).
    void AddZeros(std::uint64_t count);
    // The checksum of everything added so far.
    std::uint64_t Value() const;
    std::uint64_t length() const { return m_length; }

private:
    static constexpr std::size_t kStripe = 32;
    void AddStripe(const unsigned char* stripe);

    std::uint64_t m_lanes[4];
    unsigned char m_pending[kStripe];
    std::size_t m_pendingSize = 0;
    std::uint64_t m_length = 0;
};

}  // namespace norvane
