#include "engine/journal/old_journals.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include "engine/core/unique_fd.h"
#include "engine/journal/compressed_layout.h"
#include "engine/journal/journal_files.h"
#include "engine/journal/run_folder.h"
#include "engine/journal/run_still_going.h"
#include "engine/sys/clock.h"

namespace norvane::journal {
namespace {

constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

// "2026-12-15T11:57:31.123456789Z" in seconds since 1970.
std::optional<std::int64_t> StartSeconds(const std::string& started) {
    struct tm fields {};
    if (started.size() < 19 ||
        ::strptime(started.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &fields) == nullptr) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(::timegm(&fields));
}

std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// When the run was last written to: its start, or a later write to its
// journal or to an undo's. None when no journal can be looked at.
std::optional<std::int64_t> LastWritten(int folder, const RunSummary& run) {
    std::optional<std::int64_t> latest = StartSeconds(run.start.started);
    std::vector<std::string> journals = run.undoJournals;
    journals.push_back(run.path);
    for (const std::string& journal : journals) {
        struct stat status {};
        if (::fstatat(folder, NameOf(journal).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            return std::nullopt;
        }
        latest = std::max(latest.value_or(status.st_mtim.tv_sec),
                          static_cast<std::int64_t>(status.st_mtim.tv_sec));
    }
    return latest;
}

// Runs of one folder share its device, inode and path. A disk mounted again
// under another device number counts as another folder: that keeps one run
// more, never one less.
using FolderKey = std::tuple<std::uint64_t, std::uint64_t, std::string>;

FolderKey KeyOf(const RunSummary& run) {
    std::string path = run.start.input;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return {run.start.inputDevice, run.start.inputInode, path};
}

// The ids of each folder's newest run; `runs` are oldest first.
std::set<std::string> NewestOfEachFolder(const std::vector<RunSummary>& runs) {
    std::set<FolderKey> seen;
    std::set<std::string> newest;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        if (seen.insert(KeyOf(*run)).second) {
            newest.insert(run->id);
        }
    }
    return newest;
}

bool MayBeForgotten(int folder, const RunSummary& run, std::int64_t olderThanSeconds) {
    if (run.undoInterrupted || journal::RunMayStillBeGoing(run)) {
        return false;
    }
    const std::optional<std::int64_t> written = LastWritten(folder, run);
    return written && *written < olderThanSeconds;
}

// Both forms of a journal: a kill while it was being compressed may have
// left the plain one beside the compressed one.
std::error_code RemoveJournal(int folder, const std::string& journal) {
    const std::string plain = PlainJournalName(NameOf(journal));
    const std::string compressed = plain + std::string(kCompressedSuffix);
    for (const std::string& name : {compressed, plain}) {
        if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
            return {errno, std::generic_category()};
        }
    }
    return {};
}

// The undos first: a run whose undo journal stayed would show as taken back
// by nothing, while an undo journal without its run is passed over.
std::error_code RemoveJournals(int folder, const RunSummary& run) {
    std::error_code first;
    for (const std::string& journal : run.undoJournals) {
        if (const std::error_code error = RemoveJournal(folder, journal); error && !first) {
            first = error;
        }
    }
    if (first) {
        return first;
    }
    return RemoveJournal(folder, run.path);
}

// A compression killed before its rename leaves its temporary file beside
// the plain journal, which stays whole. One not written to for an hour is no
// compression still going (it takes seconds), and goes.
constexpr std::int64_t kLeftoverSeconds = 60 * 60;

bool IsLeftoverCompression(std::string_view name) {
    constexpr std::string_view kPart = ".part";
    if (name.size() <= 1 + kPart.size() || name.front() != '.' ||
        name.substr(name.size() - kPart.size()) != kPart) {
        return false;
    }
    const auto parts = ParseJournalFileName(name.substr(1, name.size() - 1 - kPart.size()));
    return parts && parts->compressed;
}

void RemoveLeftoverCompressions(int folder, const std::string& folderPath) {
    const std::int64_t before = CurrentInstant().seconds - kLeftoverSeconds;
    for (const std::string& name : JournalNames(folderPath)) {
        struct stat status {};
        if (IsLeftoverCompression(name) &&
            ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_mtim.tv_sec < before) {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
}

}  // namespace

std::int64_t DaysBefore(std::int64_t nowSeconds, std::int64_t days) {
    return nowSeconds - std::max<std::int64_t>(days, 0) * kSecondsPerDay;
}

ForgetResult ForgetOldRuns(const ForgetRequest& request) {
    ForgetResult result;
    const UniqueFd folder(
        ::open(request.journalFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        if (errno != ENOENT) {
            result.error.assign(errno, std::generic_category());
        }
        return result;
    }
    RemoveLeftoverCompressions(folder.get(), request.journalFolder);
    const std::vector<RunSummary> all = ListRuns(request.journalFolder);
    std::set<std::string> kept = NewestOfEachFolder(all);
    std::vector<RunSummary> candidates = all;
    if (!request.inputFolder.empty()) {
        candidates = RunsOfFolder(all, request.inputFolder);
        if (!candidates.empty()) {
            kept.insert(candidates.back().id);
        }
    }
    for (const RunSummary& run : candidates) {
        if (kept.count(run.id) > 0 ||
            !MayBeForgotten(folder.get(), run, request.olderThanSeconds)) {
            continue;
        }
        if (const std::error_code error = RemoveJournals(folder.get(), run)) {
            result.error = result.error ? result.error : error;
            continue;
        }
        result.removed.push_back(run);
    }
    return result;
}

}  // namespace norvane::journal
