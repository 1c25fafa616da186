#pragma once

// The records of a run journal: one JSON object per line, telling what a
// sort run (or the undo of one) set out to do and what became of it. Paths
// are relative to the sorted folder; every name keeps its exact bytes.

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/file_identity.h"
#include "engine/core/sort_settings.h"

namespace norvane::journal {

inline constexpr int kFormatVersion = 1;
// The format of a journal whose run imported from other folders: its start
// names them. Readers take both.
inline constexpr int kImportFormatVersion = 2;

enum class JournalKind {
    Sort,
    Undo,
};

struct RunStart {
    JournalKind kind = JournalKind::Sort;
    std::string version;
    std::string started;  // UTC, "2026-12-15T11:57:31.123456789Z"
    std::int64_t pid = 0;
    std::string input;  // the sorted folder's path as the run used it
    std::uint64_t inputDevice = 0;
    std::uint64_t inputInode = 0;
    std::string backup;  // empty when no backup was made
    bool backupComplete = false;
    SortSettings settings;  // inputPath not used: see `input`
    // The template a sort named its group folders by (--folders); empty for
    // the built-in ones, which `settings` describes.
    std::string folderTemplate;
    // The template a sort renamed its files by (--rename); empty when they
    // kept their names. Whether it wrote the extension in lower case is
    // settings.lowerExtension.
    std::string renameTemplate;
    // The language code (--name-language) the templates' month and weekday
    // names were written in; empty for the desktop's language.
    std::string nameLanguage;
    std::string undoes;  // an undo's: the id of the run it takes back
    // An import's: the folders its items came from (`input` is the archive
    // they went into), and whether they were copied or moved.
    std::vector<std::string> sources;
    std::string importMode;  // "copy" or "move"; empty for a sort
};

enum class Action {
    PlaceFile,
    PlaceFolder,  // a subfolder moved whole
    MoveBack,     // an undo's
    // An import's move of a file the archive held already (`to`, the same
    // bytes): the source is removed, nothing is carried.
    RemoveDuplicate,
};

// Written before the item moves.
struct Intent {
    std::uint64_t seq = 0;  // pairs the intent with its outcome
    Action action = Action::PlaceFile;
    std::string from;
    std::string to;
    ItemIdentity item;  // the item at `from`
    // A removal of a duplicate's: the source's permission bits, which its
    // undo gives the file it puts back. None in every other intent.
    std::optional<std::uint32_t> mode{};
};

enum class Result {
    Placed,       // at `at`, under a free name (Keep both's name included)
    Replaced,     // at `at`, over a file that is gone for good
    Merged,       // a folder merged into one already there; it is no longer one item
    Skipped,      // it stays where it was
    Failed,       // it stays where it was; see cause
    Stopped,      // the run stopped before or while moving it; it stays
    Stayed,       // an undo left it where the run had put it; see cause
    AlreadyBack,  // an undo found it back in its place already
};

// Written after the move.
struct Outcome {
    std::uint64_t seq = 0;
    Result result = Result::Placed;
    std::string at;  // where it is now (placed, replaced, merged, moved back)
    // The item at `at`. A run leaves it out when it is the intent's item just
    // as the intent has it, which is nearly every placement: a reader takes
    // the intent's then.
    std::optional<ItemIdentity> item;
    std::string cause;  // failed, stayed: why, in words
    // Merged: each item the merge moved has an intent and an outcome of its
    // own, written before this one, and each folder it emptied a
    // folder-removed record; a run taken back takes those back. Without it
    // (journals of earlier versions) the merged items stay.
    bool itemsJournaled = false;
    // A run by date taken: where the item's date came from. None in other
    // runs, for a folder, and in journals of earlier versions.
    std::optional<DateSource> dateSource{};
};

// An entry made at or after the run start: left where it is.
struct LeftNewer {
    std::string path;
};

struct FolderMade {
    std::string path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

struct FolderRemoved {
    std::string path;
};

struct RunEnd {
    std::string ending;  // "completed", "stopped", "backup-declined"
    std::map<std::string, std::uint64_t> counts;
};

// The count of a sort's end record that gives its outcomes Placed and
// Replaced; journals of earlier versions lack it.
inline constexpr std::string_view kItemsPlacedCount = "itemsPlaced";

using Record =
    std::variant<RunStart, Intent, Outcome, LeftNewer, FolderMade, FolderRemoved, RunEnd>;

// An intent, and an outcome with the item where it is now and no cause, as
// views of the caller's text: what a run writes for every item, written
// without copying its names into a record first.
struct IntentView {
    std::uint64_t seq = 0;
    Action action = Action::PlaceFile;
    std::string_view from;
    std::string_view to;
    ItemIdentity item;
    std::optional<std::uint32_t> mode{};
};

struct OutcomeView {
    std::uint64_t seq = 0;
    Result result = Result::Placed;
    std::string_view at;
    std::optional<ItemIdentity> item;
    std::optional<DateSource> dateSource{};
};

// One line of the journal, '\n' included.
std::string ToLine(const Record& record);
// The same line added to the end of `lines`, without a string of its own.
void AppendLine(const Record& record, std::string& lines);
// The lines the matching records would give.
void AppendLine(const IntentView& intent, std::string& lines);
void AppendLine(const OutcomeView& outcome, std::string& lines);
// Nothing when the line is not a whole record (a line cut off by a kill).
std::optional<Record> FromLine(std::string_view line);

const char* ResultName(Result result);

}  // namespace norvane::journal
