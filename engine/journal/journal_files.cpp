/*
 * Makes and takes apart journal names, and lists a folder's journals. NewRunId gives the id,
 * JournalFileName adds the suffix of the kind, and ParseJournalFileName takes off both that and
 * the compressed suffix. JournalNames uses the parser to tell journals from other files, and
 * nothing is kept between calls.
 */
#include "engine/journal/journal_files.h"

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "engine/journal/compressed_layout.h"
#include "engine/log/run_log.h"
#include "engine/sys/clock.h"

namespace norvane::journal {
namespace {

constexpr std::string_view kSortSuffix = ".sort.jsonl";
constexpr std::string_view kUndoSuffix = ".undo.jsonl";

// Strictly longer, so a name that is nothing but a suffix does not match, and what is left after
// removing one is not empty.
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string JournalFolder() {
    const std::string log = LogFilePath();
    if (log.empty()) {
        return {};
    }
    return log.substr(0, log.rfind('/')) + "/runs";
}

// Both texts come from one clock reading, so the id and the start record agree. Zero-padded fields
// make byte order time order; the process id tells apart runs started at the same instant.
RunId NewRunId() {
    const TimeStamp now = CurrentInstant();
    const time_t seconds = static_cast<time_t>(now.seconds);
    struct tm utc {};
    ::gmtime_r(&seconds, &utc);
    char compact[64];
    char readable[64];
    std::snprintf(compact, sizeof compact, "%04d%02d%02dT%02d%02d%02d.%09ldZ-%ld",
                  utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                  utc.tm_sec, static_cast<long>(now.nanoseconds), static_cast<long>(::getpid()));
    std::snprintf(readable, sizeof readable, "%04d-%02d-%02dT%02d:%02d:%02d.%09ldZ",
                  utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                  utc.tm_sec, static_cast<long>(now.nanoseconds));
    return {compact, readable};
}

std::string JournalFileName(const std::string& id, JournalKind kind) {
    return id + std::string(kind == JournalKind::Sort ? kSortSuffix : kUndoSuffix);
}

std::string PlainJournalName(std::string_view name) {
    if (EndsWith(name, kCompressedSuffix)) {
        name.remove_suffix(kCompressedSuffix.size());
    }
    return std::string(name);
}

std::optional<JournalFileNameParts> ParseJournalFileName(std::string_view name) {
    const bool compressed = EndsWith(name, kCompressedSuffix);
    if (compressed) {
        name.remove_suffix(kCompressedSuffix.size());
    }
    // The compressed suffix is off by now: "a.undo.jsonl.gz" was cut to "a.undo.jsonl" and gives
    // id "a", Undo, compressed. The id is not checked to be a time.
    for (const auto& [suffix, kind] :
         {std::pair{kSortSuffix, JournalKind::Sort}, std::pair{kUndoSuffix, JournalKind::Undo}}) {
        if (EndsWith(name, suffix) && name.front() != '.') {
            return JournalFileNameParts{std::string(name.substr(0, name.size() - suffix.size())),
                                        kind, compressed};
        }
    }
    return std::nullopt;
}

std::vector<std::string> JournalNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    // A run whose journal was being compressed when it was killed may have
    // both forms, each whole: the compressed one stays, so it is the one read.
    const std::set<std::string> all(names.begin(), names.end());
    // Looked up in the copy, since remove_if moves the names about while it runs.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&all](const std::string& name) {
                                   // "a.sort.jsonl" goes when "a.sort.jsonl.gz" is there, while
                                   // "notes" stays beside "notes.gz".
                                   return all.count(name + std::string(kCompressedSuffix)) > 0 &&
                                          ParseJournalFileName(name).has_value();
                               }),
                names.end());
    // readdir promises no order; ListRuns needs this one to take the last undo it meets as the
    // latest.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace norvane::journal
