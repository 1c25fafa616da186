#include "engine/journal/journal_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <map>

#include "engine/core/unique_fd.h"
#include "engine/journal/journal_files.h"
#include "engine/journal/journal_lines.h"
#include "engine/journal/journal_stream.h"
#include "engine/journal/run_folder.h"

namespace norvane::journal {
namespace {

struct UndoState {
    bool finished = false;
    bool begun = false;
    bool leftItems = false;
    std::vector<std::string> journals;
};

// Where the run had put the items an undo began to move back.
void AddMovesBack(const std::string& undoJournal, std::vector<std::string>& placedAt) {
    ForEachRecord(undoJournal, [&placedAt](const Record& record) {
        if (const auto* intent = std::get_if<Intent>(&record);
            intent != nullptr && intent->action == Action::MoveBack) {
            placedAt.push_back(intent->from);
        }
        return true;
    });
}

// What the list shows as placed: the end record's count, or, in a journal
// without it (cut off, or of an earlier version), its outcomes counted.
std::size_t ItemsPlaced(const std::string& journal, const RunEnd* end) {
    if (end != nullptr) {
        if (const auto count = end->counts.find(std::string(kItemsPlacedCount));
            count != end->counts.end()) {
            return static_cast<std::size_t>(count->second);
        }
    }
    std::size_t placed = 0;
    ForEachRecord(journal, [&placed](const Record& record) {
        if (const auto* outcome = std::get_if<Outcome>(&record);
            outcome != nullptr &&
            (outcome->result == Result::Placed || outcome->result == Result::Replaced)) {
            ++placed;
        }
        return true;
    });
    return placed;
}

}  // namespace

std::error_code ReadJournal(const std::string& path, JournalContents& contents) {
    contents = {};
    JournalLines lines;
    if (auto error = lines.Open(path)) {
        return error;
    }
    std::string line;
    std::uint64_t offset = 0;
    bool tooLong = false;
    // A line that is not a record is damage unless it is the last one: a
    // kill or a full disk cut the record off.
    bool lastIsDamaged = false;
    while (lines.Next(line, offset, tooLong)) {
        if (lastIsDamaged) {
            ++contents.damagedLines;
        }
        std::optional<Record> record = tooLong ? std::nullopt : FromLine(line);
        lastIsDamaged = !record;
        if (record) {
            contents.records.push_back(std::move(*record));
        }
    }
    if (lastIsDamaged && lines.tornTail()) {
        ++contents.damagedLines;
    }
    contents.tornTail = lastIsDamaged || lines.tornTail();
    return lines.error();
}

std::vector<RunSummary> ListRuns(const std::string& folder) {
    const std::vector<std::string> names = JournalNames(folder);

    // Of each journal only the first record (the start) and the last (the
    // end, if the run has one) are read.
    std::vector<RunSummary> runs;
    std::map<std::string, UndoState> undos;
    for (const std::string& name : names) {
        const std::optional<JournalFileNameParts> parts = ParseJournalFileName(name);
        if (!parts) {
            continue;
        }
        const std::string path = folder + "/" + name;
        JournalEnds ends;
        if (ReadJournalEnds(path, ends) || !ends.first) {
            continue;
        }
        const auto* start = std::get_if<RunStart>(&*ends.first);
        if (start == nullptr || start->kind != parts->kind) {
            continue;
        }
        const RunEnd* end = ends.last ? std::get_if<RunEnd>(&*ends.last) : nullptr;
        if (parts->kind == JournalKind::Undo) {
            UndoState& state = undos[start->undoes];
            state.begun = true;
            // A stopped undo may be run again; only a finished one counts.
            state.finished = state.finished || (end != nullptr && end->ending == "completed");
            state.journals.push_back(path);
            state.leftItems = end != nullptr && end->ending == "items-stayed";
            continue;
        }
        RunSummary run;
        run.id = parts->id;
        run.path = path;
        run.start = *start;
        if (end != nullptr) {
            run.end = *end;
        }
        run.itemsPlaced = ItemsPlaced(path, end);
        runs.push_back(std::move(run));
    }
    for (RunSummary& run : runs) {
        const auto found = undos.find(run.id);
        if (found == undos.end()) {
            continue;
        }
        run.undoJournals = found->second.journals;
        run.undone = found->second.finished;
        run.undoInterrupted = found->second.begun && !found->second.finished;
        run.undoLeftItems = !found->second.finished && found->second.leftItems;
        // Only an undo that may be run again needs to know where the
        // interrupted ones had begun.
        if (!run.undone) {
            for (const std::string& undoJournal : found->second.journals) {
                AddMovesBack(undoJournal, run.movesBackBegun);
            }
        }
    }
    return runs;
}

std::vector<RunSummary> RunsOfFolder(const std::vector<RunSummary>& runs,
                                     const std::string& inputPath) {
    // The folder named, its own link followed as the sort follows it.
    const UniqueFd folder(::open(inputPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    const bool exists = folder.valid() && ::fstat(folder.get(), &status) == 0;
    std::vector<RunSummary> found;
    for (const RunSummary& run : runs) {
        if (exists ? IsFolderOfRun(run.start, run.path, inputPath, folder.get(), status)
                   : SamePathText(run.start.input, inputPath)) {
            found.push_back(run);
        }
    }
    return found;
}

}  // namespace norvane::journal
