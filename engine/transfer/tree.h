#pragma once

// Whole folders: the copy of a tree under a new name, the removal of a
// temporary tree, and the removal of a source tree that was copied.

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/file_identity.h"
#include "engine/core/unique_fd.h"
#include "engine/transfer/copy_attributes.h"
#include "engine/transfer/copy_item.h"
#include "engine/transfer/transfer.h"

namespace norvane::transfer {

// One item a tree copy took below the folder it copied.
struct CopiedEntry {
    std::string name;
    bool isFolder = false;
    SourceState identity;
    std::size_t depth = 1;  // 1 for an item of the copied folder itself
};

// What a tree copy took from the source, so that its removal afterwards
// takes exactly that and nothing that changed or arrived meanwhile.
struct CopiedItem {
    std::string name;
    bool isFolder = false;
    SourceState identity;
    // Everything below it, each folder followed by what it holds: a list
    // rather than a tree, so that no depth of folders makes its handling
    // (or its destruction) recurse.
    std::vector<CopiedEntry> below;
};

// Where a step inside a tree failed, and why.
struct Failure {
    std::error_code cause;
    std::string item;
    std::string destination;

    explicit operator bool() const { return static_cast<bool>(cause); }
};

// Opens the source folder `source` (never through a link) for listing
// without moving its access time: with O_NOATIME, or else `putTimeBack` is
// set and the caller puts the old time back with PutAccessTimeBack.
std::error_code OpenSourceFolder(const ItemAt& source, UniqueFd& folder, bool& putTimeBack);

struct TreeCopyOptions {
    // Report a failing item at once and go on after Skip (a copy: the person
    // decides), rather than end the whole copy at the first failure (a move:
    // the source goes only when all of it arrived).
    bool askPerItem = false;
};

// Copies the folder `source` (lstat `status`) with everything in it to the
// free name `target.name`. Files are not flushed one by one: the caller
// flushes the whole file system before it publishes. On failure or stop the
// partial copy is left for the caller to remove (RemoveTree). Items skipped
// after an error set `incomplete`.
Failure CopyTree(const ItemAt& source, const struct stat& status, const ItemAt& target,
                 TransferSession& session, CopiedItem& copied, const TreeCopyOptions& options,
                 bool& incomplete);

// Removes `name` in `folder` with everything below it, never following a
// link. Only for trees this layer made (temporary names). Like the copy, it
// goes to any depth with a stack of its own.
std::error_code RemoveTree(int folder, const std::string& name);

// Removes the source tree that `copied` describes, deepest first; an item
// that changed or appeared meanwhile stays, with its folders, and the result
// is then TransferError::SourceChanged.
Failure RemoveCopiedSource(const ItemAt& source, const CopiedItem& copied);

}  // namespace norvane::transfer
