#pragma once

// Journals of runs made as though they had run days ago: the start record
// and the file's modification time both say when.

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/journal/journal_files.h"
#include "engine/journal/records.h"
#include "engine/sys/clock.h"
#include "tests/support/temp_tree.h"

namespace norvane::testing {

// A pid no process has: above the largest the kernel hands out.
inline constexpr std::int64_t kGonePid = 0x7ffffff0;

struct DatedRun {
    std::string input;  // the folder the run sorted (need not exist)
    int daysAgo = 0;
    bool ended = true;
};

inline std::int64_t SecondsDaysAgo(int days) {
    return CurrentInstant().seconds - static_cast<std::int64_t>(days) * 24 * 60 * 60;
}

// The run's id and its start record's time text for `seconds`; `serial`
// keeps runs of the same second apart.
inline journal::RunId DatedRunId(std::int64_t seconds, int serial) {
    const time_t when = static_cast<time_t>(seconds);
    struct tm utc {};
    ::gmtime_r(&when, &utc);
    char compact[64];
    char readable[64];
    std::snprintf(compact, sizeof compact, "%04d%02d%02dT%02d%02d%02d.%09dZ-%d", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, serial,
                  100 + serial);
    std::snprintf(readable, sizeof readable, "%04d-%02d-%02dT%02d:%02d:%02d.%09dZ",
                  utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                  utc.tm_sec, serial);
    return {compact, readable};
}

inline void WriteDatedJournal(const std::string& path, const std::vector<journal::Record>& records,
                              std::int64_t modified) {
    std::string text;
    for (const journal::Record& record : records) {
        text += journal::ToLine(record);
    }
    WriteFile(path, text);
    SetTimes(path, modified);
}

// Writes the run's journal into `folder`; returns the run's id.
inline std::string WriteDatedRun(const std::string& folder, const DatedRun& run, int serial) {
    const std::int64_t seconds = SecondsDaysAgo(run.daysAgo);
    const journal::RunId id = DatedRunId(seconds, serial);
    journal::RunStart start;
    start.version = "1.0.0.1";
    start.started = id.started;
    start.pid = kGonePid;
    start.input = run.input;
    std::vector<journal::Record> records{start};
    if (run.ended) {
        records.push_back(journal::RunEnd{"completed", {{"placed", 0}}});
    }
    WriteDatedJournal(folder + "/" + journal::JournalFileName(id.id, journal::JournalKind::Sort),
                      records, seconds);
    return id.id;
}

// Writes an undo of the run `runId` that began `daysAgo`, finished or cut
// off; returns the undo journal's name.
inline std::string WriteDatedUndo(const std::string& folder, const std::string& runId,
                                  const std::string& input, int daysAgo, bool finished,
                                  int serial) {
    const std::int64_t seconds = SecondsDaysAgo(daysAgo);
    const journal::RunId id = DatedRunId(seconds, serial);
    journal::RunStart start;
    start.kind = journal::JournalKind::Undo;
    start.version = "1.0.0.1";
    start.started = id.started;
    start.pid = kGonePid;
    start.input = input;
    start.undoes = runId;
    std::vector<journal::Record> records{start};
    if (finished) {
        records.push_back(journal::RunEnd{"completed", {}});
    }
    const std::string name = journal::JournalFileName(id.id, journal::JournalKind::Undo);
    WriteDatedJournal(folder + "/" + name, records, seconds);
    return name;
}

}  // namespace norvane::testing
