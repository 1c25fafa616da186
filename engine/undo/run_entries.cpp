/*
 * Streams a run's journal once, keeping for each move only where its intent and outcome begin, and
 * reads both records again when a single item is asked for. Read has to succeed first, since it
 * fills the offsets and folder lists the rest works on. Both passes hold a record to the same path
 * check, because the journal can change between them. A move with no outcome is kept and handed
 * out as unknown, so the caller has to look in both places.
 */
#include "engine/undo/run_entries.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "engine/journal/relative_path.h"

namespace norvane::undo {
namespace {

using journal::Action;
using journal::Intent;
using journal::Outcome;
using journal::Result;

class JournalProblemCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "norvane.undo.journal"; }

    std::string message(int value) const override {
        switch (static_cast<JournalProblem>(value)) {
            case JournalProblem::NotARun:
                return "The journal does not begin with the start of a run.";
            case JournalProblem::PathNotInFolder:
                return "The journal names a path that is not a plain path inside the folder "
                       "(it was edited or damaged), so nothing in it is followed.";
            case JournalProblem::RecordChanged:
                return "The journal changed while the undo was reading it.";
        }
        return "Unknown journal problem.";
    }
};

// Merged is not a move here: the subfolder either has its items journaled one by one or is listed
// whole in `merged`.
bool Moved(Result result) {
    return result == Result::Placed || result == Result::Replaced;
}

// Every path a record holds, whatever the record is used for.
bool PathsArePlain(const journal::Record& record) {
    using journal::IsPlainRelativePath;
    if (const auto* intent = std::get_if<Intent>(&record)) {
        return IsPlainRelativePath(intent->from) && IsPlainRelativePath(intent->to);
    }
    if (const auto* outcome = std::get_if<Outcome>(&record)) {
        // A run leaves `at` out for an item that stayed where it was.
        return (outcome->at.empty() && !Moved(outcome->result) &&
                outcome->result != Result::Merged) ||
               IsPlainRelativePath(outcome->at);
    }
    if (const auto* made = std::get_if<journal::FolderMade>(&record)) {
        return IsPlainRelativePath(made->path);
    }
    if (const auto* removed = std::get_if<journal::FolderRemoved>(&record)) {
        return IsPlainRelativePath(removed->path);
    }
    if (const auto* newer = std::get_if<journal::LeftNewer>(&record)) {
        return IsPlainRelativePath(newer->path);
    }
    return true;
}

// Applies the checks of the first pass again, so a line rewritten since then gives RecordChanged
// instead of a path nobody checked. A read error is passed on as it is, and `record` is untouched
// on failure.
std::error_code RecordAt(const journal::JournalLines& lines, std::uint64_t offset,
                         journal::Record& record) {
    std::string line;
    if (auto error = lines.LineAt(offset, line)) {
        return error;
    }
    std::optional<journal::Record> read = journal::FromLine(line);
    if (!read || !PathsArePlain(*read)) {
        return JournalProblem::RecordChanged;
    }
    record = std::move(*read);
    return {};
}

}  // namespace

std::error_code make_error_code(JournalProblem problem) {
    static const JournalProblemCategory category;
    // An error_code keeps a pointer to its category and compares categories by address, so there
    // has to be one instance that lives as long as the program.
    return {static_cast<int>(problem), category};
}

// What is kept while the journal streams past: the intents still waiting
// for their outcome (one, or a few, at a time) and the folder records.
struct RunEntries::Reading {
    // An index and not a pointer, since m_moved may reallocate as it grows. An entry goes with its
    // outcome, so a second outcome for the same seq finds nothing and is ignored.
    std::unordered_map<std::uint64_t, std::size_t> waiting;  // seq -> index in m_moved
    std::unordered_set<std::string> made;
    std::vector<std::string> removed;
};

// An intent at offset 200 and its Placed outcome at 350 become the entry {200, 350, true, true}.
// On an error the members hold whatever was read up to there, so they are not to be used.
std::error_code RunEntries::Read(const std::string& journalPath) {
    *this = {};
    if (auto error = m_lines.Open(journalPath)) {
        return error;
    }
    Reading reading;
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
        // The first record that can be read has to be the run's start; damaged lines ahead of it
        // are passed over.
        if (first) {
            const auto* begun = std::get_if<journal::RunStart>(&*record);
            if (begun == nullptr) {
                return JournalProblem::NotARun;
            }
            start = *begun;
            first = false;
            continue;
        }
        if (!PathsArePlain(*record)) {
            m_refusedLine = lineNumber;
            return JournalProblem::PathNotInFolder;
        }
        if (const auto* intent = std::get_if<Intent>(&*record)) {
            // A MoveBack intent gets no entry, so its outcome finds nothing waiting and is passed
            // over as well.
            if (intent->action != Action::MoveBack) {
                reading.waiting[intent->seq] = m_moved.size();
                // `moved` starts out true so that an intent whose outcome never comes survives the
                // removal after the loop.
                m_moved.push_back({offset, 0, false, true});
            }
        } else if (const auto* outcome = std::get_if<Outcome>(&*record)) {
            const auto found = reading.waiting.find(outcome->seq);
            if (found == reading.waiting.end()) {
                continue;
            }
            Records& records = m_moved[found->second];
            reading.waiting.erase(found);
            records.outcome = offset;
            records.outcomeKnown = true;
            records.moved = Moved(outcome->result);
            // Where the merge journaled its items, they are taken back one by
            // one; an earlier version's merge stays as a whole.
            if (outcome->result == Result::Merged && !outcome->itemsJournaled) {
                // The merged subfolder's old path is taken from the intent, of which only the
                // offset was kept, so it is read back here.
                journal::Record mergedIntent;
                if (auto error = RecordAt(m_lines, records.intent, mergedIntent)) {
                    return error;
                }
                if (const auto* from = std::get_if<Intent>(&mergedIntent)) {
                    merged.push_back(from->from);
                }
            }
        } else if (const auto* folder = std::get_if<journal::FolderMade>(&*record)) {
            foldersMade.push_back(*folder);
            reading.made.insert(folder->path);
        } else if (const auto* gone = std::get_if<journal::FolderRemoved>(&*record)) {
            reading.removed.push_back(gone->path);
        }
    }
    if (first) {
        return m_lines.error() ? m_lines.error() : make_error_code(JournalProblem::NotARun);
    }
    // A read error ends the loop just as the journal's end does; without this check a journal read
    // halfway would pass for a whole one.
    if (m_lines.error()) {
        return m_lines.error();
    }
    // Has to wait for the end of the stream, because `waiting` holds indexes that erasing would
    // shift. Of three intents, one placed, one that stayed and one without an outcome, the first
    // and third remain as items 0 and 1.
    m_moved.erase(std::remove_if(m_moved.begin(), m_moved.end(),
                                 [](const Records& records) { return !records.moved; }),
                  m_moved.end());
    m_moved.shrink_to_fit();
    // A folder the run made and its sweep removed again was never the
    // person's: taking the run back does not make it.
    for (std::string& path : reading.removed) {
        // Compared only after the whole journal is read, so it does not matter which of the two
        // records came first.
        if (reading.made.count(path) == 0) {
            sweptFolders.push_back(std::move(path));
        }
    }
    return {};
}

// `index` must be below movedCount(); it is not checked. `entry` is written only once every record
// has passed, so an error leaves it as it was.
std::error_code RunEntries::MovedAt(std::size_t index, MovedEntry& entry) const {
    const Records& records = m_moved[index];
    journal::Record intentRecord;
    if (auto error = RecordAt(m_lines, records.intent, intentRecord)) {
        return error;
    }
    const auto* intent = std::get_if<Intent>(&intentRecord);
    if (intent == nullptr) {
        return JournalProblem::RecordChanged;
    }
    if (!records.outcomeKnown) {
        entry = {intent->from, intent->to, intent->item, false, false};
        // The journal keeps the old device number, so it is translated each time an item is read.
        entry.identity.device = m_device.Now(entry.identity.device);
        return {};
    }
    journal::Record outcomeRecord;
    if (auto error = RecordAt(m_lines, records.outcome, outcomeRecord)) {
        return error;
    }
    const auto* outcome = std::get_if<Outcome>(&outcomeRecord);
    // The offset could now lead to a different but valid outcome; the seq ties it to this intent.
    if (outcome == nullptr || outcome->seq != intent->seq || !Moved(outcome->result)) {
        return JournalProblem::RecordChanged;
    }
    // The outcome's path counts, not the intent's, as the item may have ended up under another
    // name. Its identity falls back on the intent's when the outcome has none.
    entry = {intent->from, outcome->at, outcome->item.value_or(intent->item),
             outcome->result == Result::Replaced, true};
    entry.identity.device = m_device.Now(entry.identity.device);
    return {};
}

// Has to follow Read, which resets m_device with everything else. Moved items are not touched
// here; MovedAt translates them one by one.
void RunEntries::MoveToDevice(std::uint64_t device) {
    m_device.To(device, start, foldersMade);
}

}  // namespace norvane::undo
