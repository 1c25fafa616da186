#pragma once

// For the undo tests: a run's journal written the way a sort run writes it,
// next to the real moves it records, and a look at a whole tree (names,
// bytes, modification times) to compare before and after.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>

#include "engine/journal/journal_files.h"
#include "engine/journal/journal_reader.h"
#include "engine/journal/journal_writer.h"
#include "engine/transfer/transfer.h"
#include "tests/support/loop_image.h"
#include "tests/support/scripted_asker.h"
#include "tests/support/temp_tree.h"

namespace norvane::testing {

// A tmpfs mounted over a folder for one test: moves into it cross file
// systems. Only root may mount.
class ScopedTmpfs {
public:
    explicit ScopedTmpfs(const std::string& at) : m_at(at) {
        m_mounted = ::geteuid() == 0 && ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=4m") == 0;
    }
    ~ScopedTmpfs() {
        if (m_mounted) {
            ::umount2(m_at.c_str(), MNT_DETACH);
        }
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
    bool mounted() const { return m_mounted; }

private:
    std::string m_at;
    bool m_mounted = false;
};

// A folder of the same file system mounted again over a folder for one
// test: a rename between the two fails with EXDEV although both have the
// same device number. Only root may mount.
class ScopedBindMount {
public:
    ScopedBindMount(const std::string& from, const std::string& at) : m_at(at) {
        m_mounted =
            ::geteuid() == 0 && ::mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~ScopedBindMount() {
        if (m_mounted) {
            ::umount2(m_at.c_str(), MNT_DETACH);
        }
    }
    ScopedBindMount(const ScopedBindMount&) = delete;
    ScopedBindMount& operator=(const ScopedBindMount&) = delete;
    bool mounted() const { return m_mounted; }

private:
    std::string m_at;
    bool m_mounted = false;
};

// Relative path -> what it is: "folder", "link -> target", or the bytes and
// the modification time of a file. Temporary items count: none may be left.
inline std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (const std::string& entry : ListTree(root)) {
        if (entry.back() == '/') {
            tree[entry] = "";
            continue;
        }
        if (const auto arrow = entry.find(" -> "); arrow != std::string::npos) {
            const struct stat link = LStat(root + "/" + entry.substr(0, arrow));
            tree[entry] = "@" + std::to_string(link.st_mtim.tv_sec) + "." +
                          std::to_string(link.st_mtim.tv_nsec);
            continue;
        }
        const struct stat status = LStat(root + "/" + entry);
        // A pipe is not read: that would wait for a writer.
        tree[entry] = (S_ISREG(status.st_mode) ? ReadFile(root + "/" + entry) : "(special)") +
                      " @" + std::to_string(status.st_mtim.tv_sec) + "." +
                      std::to_string(status.st_mtim.tv_nsec);
    }
    return tree;
}

// Moves items in `input` as a sort run does and journals each move.
class JournaledRun {
public:
    // `pid`: the process the start record names (this one unless told).
    JournaledRun(std::string input, const std::string& journalFolder, pid_t pid = ::getpid())
        : m_input(std::move(input)), m_journalFolder(journalFolder) {
        const journal::RunId id = journal::NewRunId();
        m_id = id.id;
        m_writer.Open(journalFolder + "/" +
                      journal::JournalFileName(m_id, journal::JournalKind::Sort));
        journal::RunStart start;
        start.version = "test";
        start.started = id.started;
        start.pid = pid;
        start.input = m_input;
        const struct stat folder = LStat(m_input);
        start.inputDevice = folder.st_dev;
        start.inputInode = folder.st_ino;
        m_writer.Append(start);
    }

    std::string Path(const std::string& relative) const { return m_input + "/" + relative; }

    void MakeFolder(const std::string& relative) {
        ::mkdir(Path(relative).c_str(), 0755);
        const struct stat made = LStat(Path(relative));
        m_writer.Append(journal::FolderMade{relative, made.st_dev, made.st_ino});
    }

    // The sweep removes a folder (one this run made, or, as runs once did,
    // one of the person's).
    void Sweep(const std::string& relative) {
        ::rmdir(Path(relative).c_str());
        m_writer.Append(journal::FolderRemoved{relative});
    }

    // Moves `from` to `to` (across file systems too); with `replace`, over
    // the file there. Without `outcome`, the run is cut off after the move.
    void Place(const std::string& from, const std::string& to, bool replace = false,
               bool outcome = true) {
        const struct stat before = LStat(Path(from));
        const std::uint64_t seq = ++m_seq;
        m_writer.Append(journal::Intent{
            seq,
            S_ISDIR(before.st_mode) ? journal::Action::PlaceFolder : journal::Action::PlaceFile,
            from, to, ItemIdentityOf(before)});
        ScriptedAsker asker;
        asker.SetDefaultConflict(replace ? ConflictDecision::Replace : ConflictDecision::Skip);
        TransferSession session(asker, RunPhase::Sort);
        const bool moved = ShellMove(Path(from), Path(to), session).ok();
        if (outcome) {
            journal::Outcome result{seq, journal::Result::Failed, {}, std::nullopt, {}};
            if (moved) {
                result.result = replace ? journal::Result::Replaced : journal::Result::Placed;
                result.at = to;
                result.item = ItemIdentityOf(LStat(Path(to)));
            }
            m_writer.Append(result);
        }
    }

    // A record as it stands, for journals someone has edited.
    void Write(const journal::Record& record) { m_writer.Append(record); }

    journal::RunSummary Finish() {
        m_writer.Append(journal::RunEnd{"completed", {}});
        m_writer.Close();
        return Summary();
    }

    journal::RunSummary Summary() const { return Find(m_journalFolder, m_id); }
    const std::string& id() const { return m_id; }

    static journal::RunSummary Find(const std::string& journalFolder, const std::string& id) {
        for (const journal::RunSummary& run : journal::ListRuns(journalFolder)) {
            if (run.id == id) {
                return run;
            }
        }
        return {};
    }

private:
    std::string m_input;
    std::string m_journalFolder;
    std::string m_id;
    journal::JournalWriter m_writer;
    std::uint64_t m_seq = 0;
};

}  // namespace norvane::testing
