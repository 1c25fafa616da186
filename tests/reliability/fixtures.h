#pragma once

// Seeded makers of the trees the suites sort. The same seed gives the same
// names, bytes and time stamps.

#include <cstdint>
#include <string>
#include <vector>

namespace norvane::reliability {

// A deterministic generator (splitmix64), the same on every library.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next();
    // Uniform in [0, bound).
    std::uint64_t Below(std::uint64_t bound) { return bound == 0 ? 0 : Next() % bound; }
    std::string Bytes(std::size_t count);

private:
    std::uint64_t m_state;
};

struct SmallFixture {
    std::string input;    // created; must not exist
    std::string outside;  // link targets and a sentinel; created
    // Where the contents of the earlier run's group folder "2019" are made.
    // Empty: inside the input folder. Otherwise the input folder gets an
    // empty "2019" (a mount point) and the contents go here.
    std::string earlierGroup;
    std::uint64_t seed = 1;
    // A sidecar of the photo, written a year before it: by its own clock it
    // would go to another group.
    bool sidecar = false;
};

// About 24 files from 0 bytes to 300 KiB, spread over four years, two
// subfolders, a link to a file, a link to a folder outside, a dangling link,
// a hard-link pair, a FIFO, a read-only file, a file already sitting at its
// destination name and an earlier run's group folder "2019" that new files
// of that year go into (with the year depth); on request a sidecar.
void MakeSmallFixture(const SmallFixture& fixture);

// `files` files of about `totalBytes` in all, in the folder and a few
// subfolders, stamped over ten years.
void MakeMediumFixture(const std::string& input, std::uint64_t seed, int files,
                       std::uint64_t totalBytes);

struct NamesFixture {
    std::vector<std::string> files;    // relative paths of the files made
    std::vector<std::string> folders;  // relative paths of the folders made
};

// At least `count` hostile names: invalid UTF-8, newline and carriage
// return, control characters, leading '-', '.' and spaces, 255-byte names,
// NFC/NFD twins, characters above U+FFFF, names holding "&#x41;" or " to  ",
// and a chain of folders whose paths reach about 4,000 bytes.
NamesFixture MakeNamesFixture(const std::string& input, std::uint64_t seed, int count);

// Sets a folder's times after its contents are made (making them changes them).
void StampTree(const std::string& path, std::int64_t seconds);

}  // namespace norvane::reliability
