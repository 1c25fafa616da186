#pragma once

// What a killed import left in the archive: the copies it had made ahead,
// in a temporary folder at the archive's top, which the next import removes
// before it copies anything.

#include <cstdint>

namespace norvane {

// The bytes the stale temporary items at the top of the open `archiveFd`
// hold on the disk: room the import will have once it has removed them.
std::uint64_t BytesOfStaleCopies(int archiveFd);

}  // namespace norvane
