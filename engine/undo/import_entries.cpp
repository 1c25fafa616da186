/*
 * Turns an import's journal into a list of items that an undo can walk, reading the lines in two
 * stages. Read streams the journal once, pairs intents with outcomes by sequence number and keeps
 * only byte offsets. At later reads those lines again and builds one ImportedEntry from them. Both
 * stages put item records through the same path test, so a line that no longer parses or names an
 * outside path is caught. At relies on the sources and offsets Read left, so a successful Read
 * comes first. After MoveToDevice, At gives identities under the new device number.
 */
#include "engine/undo/import_entries.h"

#include <unordered_map>
#include <variant>

#include "engine/journal/relative_path.h"

namespace norvane::undo {
namespace {

using journal::Action;
using journal::Intent;
using journal::Outcome;
using journal::Result;

// These two results leave the item itself at the outcome's path; an item with another result is
// dropped at the end of Read.
bool Taken(Result result) {
    return result == Result::Placed || result == Result::Replaced;
}

bool PathsArePlain(const journal::Record& record, const std::vector<std::string>& sources) {
    using journal::IsPlainRelativePath;
    std::size_t source = 0;
    std::string inside;
    if (const auto* intent = std::get_if<Intent>(&record)) {
        return InSource(sources, intent->from, source, inside) && IsPlainRelativePath(intent->to);
    }
    if (const auto* outcome = std::get_if<Outcome>(&record)) {
        // A path may be empty only when nothing was put anywhere: a Failed outcome without one
        // passes, while Placed, Replaced or Merged must stand the plain path test.
        return (outcome->at.empty() && !Taken(outcome->result) &&
                outcome->result != Result::Merged) ||
               IsPlainRelativePath(outcome->at);
    }
    if (const auto* made = std::get_if<journal::FolderMade>(&record)) {
        return IsPlainRelativePath(made->path);
    }
    if (const auto* removed = std::get_if<journal::FolderRemoved>(&record)) {
        return IsPlainRelativePath(removed->path);
    }
    return true;  // an entry left behind names its path in the source; nothing follows it
}

}  // namespace

bool InSource(const std::vector<std::string>& sources, const std::string& from, std::size_t& source,
              std::string& inside) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
        std::string prefix = sources[i];
        if (prefix.empty()) {
            continue;
        }
        // The slash keeps a source from matching a sibling whose name starts the same: with the
        // source /photos, /photos/a/b.jpg gives a/b.jpg, while /photos2/c.jpg does not match.
        if (prefix.back() != '/') {
            prefix += '/';
        }
        // The first source that fits wins, so of two nested sources the one named earlier is
        // reported. The two out parameters are written only on a match.
        if (from.compare(0, prefix.size(), prefix) == 0 &&
            journal::IsPlainRelativePath(std::string_view(from).substr(prefix.size()))) {
            source = i;
            inside = from.substr(prefix.size());
            return true;
        }
    }
    return false;
}

std::error_code ImportEntries::Read(const std::string& journalPath) {
    *this = {};
    if (auto error = m_lines.Open(journalPath)) {
        return error;
    }
    std::unordered_map<std::uint64_t, std::size_t> waiting;  // seq -> index in m_items
    std::string line;
    std::uint64_t offset = 0;
    bool tooLong = false;
    bool first = true;
    std::uint64_t lineNumber = 0;
    while (m_lines.Next(line, offset, tooLong)) {
        ++lineNumber;
        std::optional<journal::Record> record = tooLong ? std::nullopt : journal::FromLine(line);
        if (!record) {
            continue;  // a damaged line, or the last one cut off by a kill
        }
        // The first line that can be read must be the run's start, because the path test below
        // needs its sources. Damaged lines before it are passed over.
        if (first) {
            const auto* begun = std::get_if<journal::RunStart>(&*record);
            if (begun == nullptr || begun->sources.empty()) {
                return JournalProblem::NotARun;
            }
            start = *begun;
            first = false;
            continue;
        }
        if (!PathsArePlain(*record, start.sources)) {
            m_refusedLine = lineNumber;
            return JournalProblem::PathNotInFolder;
        }
        if (const auto* intent = std::get_if<Intent>(&*record)) {
            waiting[intent->seq] = m_items.size();
            // An intent starts out as taken, so one left without an outcome by a run that was cut
            // off survives the filter below, with outcomeKnown false.
            m_items.push_back({offset, 0, false, true});
        } else if (const auto* outcome = std::get_if<Outcome>(&*record)) {
            // The first outcome uses up its waiting intent, so a second one with the same number
            // finds nothing and is ignored.
            const auto found = waiting.find(outcome->seq);
            if (found == waiting.end()) {
                continue;
            }
            Records& records = m_items[found->second];
            waiting.erase(found);
            records.outcome = offset;
            records.outcomeKnown = true;
            // A folder merged into one already there is no longer one item:
            // the merge journaled each item it carried on its own.
            records.taken = Taken(outcome->result);
        } else if (const auto* folder = std::get_if<journal::FolderMade>(&*record)) {
            foldersMade.push_back(*folder);
        }
    }
    // With no readable record at all, a read error is reported in preference to calling the file
    // not a run.
    if (first) {
        return m_lines.error() ? m_lines.error() : make_error_code(JournalProblem::NotARun);
    }
    // A read error midway fails the whole Read; otherwise items whose outcomes lie beyond it would
    // pass for unfinished ones.
    if (m_lines.error()) {
        return m_lines.error();
    }
    // Items are dropped only now because `waiting` holds indexes into m_items, which an earlier
    // erase would shift.
    std::erase_if(m_items, [](const Records& records) { return !records.taken; });
    m_items.shrink_to_fit();
    return {};
}

std::error_code ImportEntries::At(std::size_t index, ImportedEntry& entry) const {
    // The access is unchecked: the index must be below count().
    const Records& records = m_items[index];
    auto recordAt = [this](std::uint64_t at, journal::Record& record) -> std::error_code {
        std::string line;
        if (auto error = m_lines.LineAt(at, line)) {
            return error;
        }
        std::optional<journal::Record> read = journal::FromLine(line);
        if (!read || !PathsArePlain(*read, start.sources)) {
            return JournalProblem::RecordChanged;
        }
        record = std::move(*read);
        return {};
    };
    journal::Record intentRecord;
    if (auto error = recordAt(records.intent, intentRecord)) {
        return error;
    }
    const auto* intent = std::get_if<Intent>(&intentRecord);
    if (intent == nullptr) {
        return JournalProblem::RecordChanged;
    }
    entry = {};
    // The result can be ignored, since recordAt has just made this same search through
    // PathsArePlain.
    InSource(start.sources, intent->from, entry.source, entry.item.original);
    entry.sourceItem = intent->item;
    entry.mode = intent->mode;
    // The action decides before the run's mode: a RemoveDuplicate intent in a move run gives
    // DuplicateRemoved, not Moved.
    entry.kind = intent->action == Action::RemoveDuplicate ? ImportedKind::DuplicateRemoved
                 : start.importMode == "move"              ? ImportedKind::Moved
                                                           : ImportedKind::Copied;
    entry.item.placedAt = intent->to;
    entry.item.outcomeKnown = records.outcomeKnown;
    // A move within one file system keeps the item; a copy's identity, and
    // the archive's file a duplicate matched, come with the outcome.
    entry.item.identity = intent->item;
    entry.placedIdentityKnown = entry.kind == ImportedKind::Moved;
    if (records.outcomeKnown) {
        journal::Record outcomeRecord;
        if (auto error = recordAt(records.outcome, outcomeRecord)) {
            return error;
        }
        const auto* outcome = std::get_if<Outcome>(&outcomeRecord);
        // The offset must still lead to the outcome of this very intent, with a result that took
        // the item.
        if (outcome == nullptr || outcome->seq != intent->seq || !Taken(outcome->result)) {
            return JournalProblem::RecordChanged;
        }
        entry.item.placedAt = outcome->at;
        entry.item.replacedAFile = outcome->result == Result::Replaced;
        if (outcome->item) {
            entry.item.identity = *outcome->item;
            entry.placedIdentityKnown = true;
        }
    }
    // Done last, so that it covers the identity from the intent and one from the outcome alike.
    // Without a device change the number stays as it is.
    entry.item.identity.device = m_device.Now(entry.item.identity.device);
    return {};
}

void ImportEntries::MoveToDevice(std::uint64_t device) {
    m_device.To(device, start, foldersMade);
}

}  // namespace norvane::undo
