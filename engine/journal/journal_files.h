#pragma once

// Where journals live and how their files are named: one file per run (and
// per undo) in $XDG_STATE_HOME/norvane/runs/, named by the run's id, a UTC
// time that sorts as text followed by the process id:
// "20261215T115731.123456789Z-4242.sort.jsonl", with ".gz" added once the
// run has ended and its journal is kept compressed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/journal/records.h"

namespace norvane::journal {

// The folder beside the run log; empty when the user has no home folder.
std::string JournalFolder();

struct RunId {
    std::string id;       // "20261215T115731.123456789Z-4242"
    std::string started;  // "2026-12-15T11:57:31.123456789Z", for the start record
};

// A fresh id from the current time and this process.
RunId NewRunId();

std::string JournalFileName(const std::string& id, JournalKind kind);

struct JournalFileNameParts {
    std::string id;
    JournalKind kind = JournalKind::Sort;
    bool compressed = false;
};
// Nothing for a name that is not a journal's.
std::optional<JournalFileNameParts> ParseJournalFileName(std::string_view name);

// The name of a journal's plain form, whichever form `name` is.
std::string PlainJournalName(std::string_view name);

// The names in the journal folder `folder`, in byte order (nothing when it
// cannot be listed); ParseJournalFileName tells the journals among them. Of
// a journal there in both forms, only the compressed one is named.
std::vector<std::string> JournalNames(const std::string& folder);

}  // namespace norvane::journal
