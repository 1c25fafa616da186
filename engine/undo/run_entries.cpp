#include "engine/undo/run_entries.h"

#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "engine/journal/journal_reader.h"

namespace norvane::undo {
namespace {

using journal::Action;
using journal::Intent;
using journal::Outcome;
using journal::Result;

// An intent whose outcome says the item moved, or whose outcome never came.
void AddMoved(const Intent& intent, const Outcome* outcome, RunEntries& entries) {
    if (outcome == nullptr) {
        entries.moved.push_back({intent.from, intent.to, intent.item, false, false});
        return;
    }
    switch (outcome->result) {
        case Result::Placed:
        case Result::Replaced:
            entries.moved.push_back({intent.from, outcome->at, outcome->item.value_or(intent.item),
                                     outcome->result == Result::Replaced, true});
            return;
        case Result::Merged:
            // Where the merge journaled its items, they are taken back one
            // by one; an earlier version's merge stays as a whole.
            if (!outcome->itemsJournaled) {
                entries.merged.push_back(intent.from);
            }
            return;
        case Result::Skipped:
        case Result::Failed:
        case Result::Stopped:
        case Result::Stayed:
        case Result::AlreadyBack:
            return;
    }
}

}  // namespace

std::error_code ReadRunEntries(const std::string& journalPath, RunEntries& entries) {
    entries = {};
    journal::JournalContents contents;
    if (auto error = journal::ReadJournal(journalPath, contents)) {
        return error;
    }
    if (contents.records.empty() ||
        !std::holds_alternative<journal::RunStart>(contents.records.front())) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    entries.start = std::get<journal::RunStart>(contents.records.front());

    std::unordered_map<std::uint64_t, const Outcome*> outcomes;
    std::unordered_set<std::string> made;
    std::vector<std::string> removed;
    for (const journal::Record& record : contents.records) {
        if (const auto* outcome = std::get_if<Outcome>(&record)) {
            outcomes[outcome->seq] = outcome;
        } else if (const auto* folder = std::get_if<journal::FolderMade>(&record)) {
            entries.foldersMade.push_back(*folder);
            made.insert(folder->path);
        } else if (const auto* gone = std::get_if<journal::FolderRemoved>(&record)) {
            removed.push_back(gone->path);
        }
    }
    for (const journal::Record& record : contents.records) {
        const auto* intent = std::get_if<Intent>(&record);
        if (intent == nullptr || intent->action == Action::MoveBack) {
            continue;
        }
        const auto found = outcomes.find(intent->seq);
        AddMoved(*intent, found == outcomes.end() ? nullptr : found->second, entries);
    }
    // A folder the run made and its sweep removed again was never the
    // person's: taking the run back does not make it.
    for (const std::string& path : removed) {
        if (made.count(path) == 0) {
            entries.sweptFolders.push_back(path);
        }
    }
    return {};
}

void MoveToDevice(RunEntries& entries, std::uint64_t device) {
    const std::uint64_t old = entries.start.inputDevice;
    if (old == device) {
        return;
    }
    for (MovedEntry& entry : entries.moved) {
        if (entry.identity.device == old) {
            entry.identity.device = device;
        }
    }
    for (journal::FolderMade& folder : entries.foldersMade) {
        if (folder.device == old) {
            folder.device = device;
        }
    }
    entries.start.inputDevice = device;
}

}  // namespace norvane::undo
