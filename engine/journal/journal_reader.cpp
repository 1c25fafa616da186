#include "engine/journal/journal_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <map>
#include <memory>

#include "engine/journal/journal_files.h"
#include "engine/journal/journal_lines.h"

namespace norvane::journal {
namespace {

std::error_code ReadWholeFile(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return {errno, std::generic_category()};
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const std::error_code error{errno, std::generic_category()};
            ::close(fd);
            return error;
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return {};
}

std::string TrimSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool NamesFolder(const RunStart& start, const std::string& inputPath, const struct stat* folder) {
    if (folder != nullptr) {
        return start.inputDevice == static_cast<std::uint64_t>(folder->st_dev) &&
               start.inputInode == static_cast<std::uint64_t>(folder->st_ino);
    }
    return TrimSlashes(start.input) == TrimSlashes(inputPath);
}

struct UndoState {
    bool finished = false;
    bool begun = false;
    bool leftItems = false;
    std::vector<std::string> movesBackBegun;
};

// What ListRuns needs of one journal, read as a stream: a large run's
// journal is never held whole.
struct JournalGist {
    std::optional<RunStart> start;  // the first record, when it is a start
    std::optional<RunEnd> end;      // the last record, when it is an end
    std::size_t itemsPlaced = 0;
    // Where the run had put the items an undo began to move back.
    std::vector<std::string> movesBack;
};

// An undo that finished needs only its first and last records: the items
// it moved back matter only to an undo that was cut off.
bool FinishedUndo(const JournalLines& lines, JournalGist& gist) {
    std::string line;
    if (lines.LastLine(line)) {
        return false;
    }
    std::optional<Record> last = FromLine(line);
    const auto* end = last ? std::get_if<RunEnd>(&*last) : nullptr;
    if (end == nullptr || end->ending != "completed") {
        return false;
    }
    gist.end = *end;
    return true;
}

bool ReadGist(const std::string& path, JournalKind kind, JournalGist& gist) {
    JournalLines lines;
    if (lines.Open(path)) {
        return false;
    }
    const bool onlyTheStart = kind == JournalKind::Undo && FinishedUndo(lines, gist);
    std::string line;
    std::uint64_t offset = 0;
    bool tooLong = false;
    bool first = true;
    while (lines.Next(line, offset, tooLong)) {
        std::optional<Record> record = tooLong ? std::nullopt : FromLine(line);
        if (!record) {
            continue;
        }
        if (first) {
            first = false;
            if (const auto* start = std::get_if<RunStart>(&*record)) {
                gist.start = *start;
            }
            if (onlyTheStart) {
                return true;
            }
        }
        gist.end.reset();
        if (const auto* end = std::get_if<RunEnd>(&*record)) {
            gist.end = *end;
        } else if (const auto* outcome = std::get_if<Outcome>(&*record);
                   outcome != nullptr &&
                   (outcome->result == Result::Placed || outcome->result == Result::Replaced)) {
            ++gist.itemsPlaced;
        } else if (const auto* intent = std::get_if<Intent>(&*record);
                   intent != nullptr && intent->action == Action::MoveBack) {
            gist.movesBack.push_back(intent->from);
        }
    }
    return !lines.error();
}

}  // namespace

std::error_code ReadJournal(const std::string& path, JournalContents& contents) {
    contents = {};
    std::string text;
    if (auto error = ReadWholeFile(path, text)) {
        return error;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            contents.tornTail = true;  // every whole record ends with '\n'
            break;
        }
        std::optional<Record> record = FromLine(std::string_view(text).substr(start, end - start));
        if (record) {
            contents.records.push_back(std::move(*record));
        } else if (end + 1 == text.size()) {
            contents.tornTail = true;
        } else {
            ++contents.damagedLines;
        }
        start = end + 1;
    }
    return {};
}

std::vector<RunSummary> ListRuns(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());

    std::vector<RunSummary> runs;
    std::map<std::string, UndoState> undos;
    for (const std::string& name : names) {
        const std::optional<JournalFileNameParts> parts = ParseJournalFileName(name);
        if (!parts) {
            continue;
        }
        JournalGist gist;
        if (!ReadGist(folder + "/" + name, parts->kind, gist) || !gist.start ||
            gist.start->kind != parts->kind) {
            continue;
        }
        const RunStart* start = &*gist.start;
        const RunEnd* end = gist.end ? &*gist.end : nullptr;
        if (parts->kind == JournalKind::Undo) {
            UndoState& state = undos[start->undoes];
            state.begun = true;
            // A stopped undo may be run again; only a finished one counts.
            state.finished = state.finished || (end != nullptr && end->ending == "completed");
            state.leftItems = end != nullptr && end->ending == "items-stayed";
            state.movesBackBegun.insert(state.movesBackBegun.end(),
                                        std::make_move_iterator(gist.movesBack.begin()),
                                        std::make_move_iterator(gist.movesBack.end()));
            continue;
        }
        RunSummary run;
        run.id = parts->id;
        run.path = folder + "/" + name;
        run.start = *start;
        if (end != nullptr) {
            run.end = *end;
        }
        run.itemsPlaced = gist.itemsPlaced;
        runs.push_back(std::move(run));
    }
    for (RunSummary& run : runs) {
        if (const auto found = undos.find(run.id); found != undos.end()) {
            run.undone = found->second.finished;
            run.undoInterrupted = found->second.begun && !found->second.finished;
            run.undoLeftItems = !found->second.finished && found->second.leftItems;
            run.movesBackBegun = std::move(found->second.movesBackBegun);
        }
    }
    return runs;
}

std::vector<RunSummary> RunsOfFolder(const std::vector<RunSummary>& runs,
                                     const std::string& inputPath) {
    struct stat folder {};
    const bool exists = ::stat(inputPath.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
    std::vector<RunSummary> found;
    for (const RunSummary& run : runs) {
        if (NamesFolder(run.start, inputPath, exists ? &folder : nullptr)) {
            found.push_back(run);
        }
    }
    return found;
}

}  // namespace norvane::journal
