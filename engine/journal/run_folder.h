#pragma once

// Whether a folder is the one a run sorted, by the device and inode the
// run's start names and by what the journal knows of the folder's content:
// the items the run placed, found where it left them or back where they
// were, with the inodes and sizes it journaled. A disk mounted again (a USB
// disk, a loop image, FUSE) gets another device number, maybe another path
// too; another disk may get the old device number. So the device and inode
// decide only together with the content: the same ones unless none of the
// items checked is there, other ones when most of them are.

#include <sys/stat.h>

#include <string>

#include "engine/journal/records.h"

namespace norvane::journal {

// `folder` is open (a directory descriptor) at `folderPath`, with fstat
// `status`; `journalPath` is the run's journal, read only when the device
// does not tell.
bool IsFolderOfRun(const RunStart& start, const std::string& journalPath,
                   const std::string& folderPath, int folder, const struct stat& status);

// The same path, trailing slashes aside.
bool SamePathText(const std::string& a, const std::string& b);

}  // namespace norvane::journal
