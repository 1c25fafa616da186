#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace norvane {

// The start of a file read through its open descriptor, grown on demand and
// never past `limit` bytes, so a huge or hostile file costs a bounded read.
class FileBytes {
public:
    FileBytes(int fd, std::uint64_t fileSize, std::size_t limit);
    // The same for a file whose size (and kind) is not known yet: the end is
    // found by reading up to it, and no more than `limitBeforeSize` is read
    // until LimitToSize tells the size.
    static FileBytes OfUnknownSize(int fd, std::size_t limitBeforeSize, std::size_t limit);

    // Bounds what is read by the file's size, once it is known.
    void LimitToSize(std::uint64_t fileSize);

    // Makes the first `count` bytes available (fewer at the end of the file
    // or the limit), reading ahead to a whole number of blocks so that the
    // next few asks need no read of their own. False when reading failed.
    bool Fill(std::size_t count);

    const unsigned char* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }
    // Everything there is to read has been read.
    bool complete() const { return m_bytes.size() >= m_reachable; }

private:
    int m_fd;
    std::size_t m_limit;
    std::size_t m_reachable;
    std::vector<unsigned char> m_bytes;
};

}  // namespace norvane
