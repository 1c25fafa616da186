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

    // Makes the first `count` bytes available (fewer at the end of the file
    // or the limit). False when reading failed.
    bool Fill(std::size_t count);

    const unsigned char* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }
    // Everything there is to read has been read.
    bool complete() const { return m_bytes.size() >= m_reachable; }

private:
    int m_fd;
    std::size_t m_reachable;
    std::vector<unsigned char> m_bytes;
};

}  // namespace norvane
