/*
 * Judges one recorded run and returns a list of violations, empty when none was found. It works on
 * manifests taken before and after the run, the log bytes and the printed output; files appended
 * to during the run are read again from disk, so the run's folders must still be there. The checks
 * depend on their order: CheckNoLoss marks the paths it has matched, CheckNoTornFile looks at the
 * unmarked rest, and CheckBackup uses the placement lines counted by CheckLog. SameOutcome
 * compares two manifests, here a run with an injected error and a clean one.
 */
#include "tests/reliability/checker.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <unordered_map>

#include "tests/reliability/log_codec.h"
#include "tests/reliability/relocation.h"

namespace norvane::reliability {
namespace {

// Keeps a reference to the run record, which must outlive it, and is good for one Run(): the
// violations are moved out and the matched paths stay marked.
class Checker {
public:
    explicit Checker(const RunRecord& run) : m_run(run) {}

    std::vector<Violation> Run() {
        IndexAfter();
        CheckNoLoss();
        CheckNoTornFile();
        CheckOutside();
        CheckLeftovers();
        CheckLog();
        CheckBackup();
        CheckErrors();
        return std::move(m_violations);
    }

private:
    void Add(const std::string& kind, const std::string& detail) {
        m_violations.push_back({kind, detail});
    }

    std::string Absolute(const std::string& relative) const {
        return m_run.inputPath + "/" + relative;
    }

    // Folders and temporaries are kept out of the lookup, so bytes that survive just under a
    // temporary name do not count as arrived. The set of earlier keys takes every entry,
    // temporaries too, so a file with the bytes of one of those is not called torn.
    void IndexAfter() {
        for (const auto& [path, entry] : m_run.after) {
            if (entry.type != EntryType::Folder && !IsTemporaryPath(path)) {
                m_afterByKey[ContentKey(entry)].push_back(path);
            }
        }
        for (const auto& [path, entry] : m_run.before) {
            m_beforeKeys.insert(ContentKey(entry));
        }
    }

    bool SameMetadata(const ManifestEntry& before, const ManifestEntry& after) const {
        if (before.type == EntryType::Link) {
            return true;  // a link's own mode and times are not promised
        }
        // A folder is held to its mode alone, since moving entries in or out changes its
        // modification time.
        return before.mode == after.mode &&
               (before.type != EntryType::File || before.modifiedNs == after.modifiedNs);
    }

    // Reads a file of the input folder after the run; empty optional when it
    // cannot be read.
    std::optional<std::string> ReadAfter(const std::string& root,
                                         const std::string& relative) const {
        const std::string path = root + "/" + relative;
        // O_NOFOLLOW refuses a link in the last component, and O_NONBLOCK keeps the open of a pipe
        // without a writer from waiting.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            return std::nullopt;
        }
        std::string contents;
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            contents.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(fd);
        return contents;
    }

    // Growth means the unchanged original followed by nothing but '+' characters. For the original
    // "abc", the contents "abc" and "abc++" pass; "ab", "abd+" and "abc+x" do not.
    static bool IsGrownFrom(const std::string& contents, const std::string& original) {
        if (contents.size() < original.size() || contents.compare(0, original.size(), original)) {
            return false;
        }
        return std::all_of(contents.begin() + static_cast<std::ptrdiff_t>(original.size()),
                           contents.end(), [](char c) { return c == '+'; });
    }

    // The bytes of an appended file have changed, so its content key cannot be looked up. Instead
    // each unclaimed regular file at an allowed place is read, and the first one that has grown
    // from the original is claimed. Mode and time are not compared.
    void MatchGrowing(const std::string& path) {
        const std::string& original = m_run.growing.at(path);
        for (const auto& [afterPath, entry] : m_run.after) {
            if (entry.type != EntryType::File || IsTemporaryPath(afterPath) ||
                m_used.count(afterPath) ||
                !IsAllowedRelocation(path, afterPath, false, m_run.renamesFiles)) {
                continue;
            }
            const auto contents = ReadAfter(m_run.inputPath, afterPath);
            if (contents && IsGrownFrom(*contents, original)) {
                m_used.insert(afterPath);
                return;
            }
        }
        Add("loss", Printable(path) + " (appended to during the run) is nowhere with its bytes");
    }

    // Entries still at their own path with the same bytes are matched first, and the rest is
    // looked up elsewhere. With two files of equal bytes, one kept and one moved, a single pass
    // could give the kept file's path to the moved one. An after path is claimed once, so if one
    // of two equal files is gone, one loss is reported.
    void CheckNoLoss() {
        std::vector<std::string> pending;
        for (const auto& [path, entry] : m_run.before) {
            if (entry.type == EntryType::Folder || IsTemporaryPath(path) ||
                m_run.growing.count(path)) {
                continue;
            }
            const auto found = m_run.after.find(path);
            if (found != m_run.after.end() && ContentKey(found->second) == ContentKey(entry)) {
                m_used.insert(path);
                if (!SameMetadata(entry, found->second)) {
                    Add("loss", Printable(path) + " kept its bytes but not its mode or time: was " +
                                    Describe(entry) + ", is " + Describe(found->second));
                }
                continue;
            }
            pending.push_back(path);
        }
        for (const std::string& path : pending) {
            const ManifestEntry& entry = m_run.before.at(path);
            const auto candidates = m_afterByKey.find(ContentKey(entry));
            std::string chosen;
            if (candidates != m_afterByKey.end()) {
                for (const std::string& candidate : candidates->second) {
                    if (m_used.count(candidate) ||
                        !IsAllowedRelocation(path, candidate, false, m_run.renamesFiles)) {
                        continue;
                    }
                    // The first allowed candidate is kept as a fallback, and a later one with the
                    // right mode and time replaces it. With candidates p1 of a wrong time and p2
                    // of the right one, p2 is chosen; with p1 alone, p1 is chosen and its
                    // difference is reported below.
                    if (chosen.empty() || SameMetadata(entry, m_run.after.at(candidate))) {
                        chosen = candidate;
                    }
                }
            }
            if (chosen.empty()) {
                Add("loss", Printable(path) + " (" + Describe(entry) +
                                ") is neither at its place, nor at a group destination, nor "
                                "under a Keep-both name");
                continue;
            }
            m_used.insert(chosen);
            if (!SameMetadata(entry, m_run.after.at(chosen))) {
                Add("loss", Printable(path) + " arrived at " + Printable(chosen) +
                                " without its mode or time: was " + Describe(entry) + ", is " +
                                Describe(m_run.after.at(chosen)));
            }
        }
        // Growing files come last, so they cannot claim a file that an unchanged entry matches
        // exactly.
        for (const auto& [path, original] : m_run.growing) {
            MatchGrowing(path);
        }
    }

    // Relies on the marks of CheckNoLoss: a matched growing file may have bytes no earlier file
    // had and is passed over because of its mark. An unmarked file with the key of some earlier
    // entry, such as a second copy, is accepted here.
    void CheckNoTornFile() {
        for (const auto& [path, entry] : m_run.after) {
            if (entry.type == EntryType::Folder || IsTemporaryPath(path) || m_used.count(path)) {
                continue;
            }
            if (m_beforeKeys.count(ContentKey(entry)) == 0) {
                Add("torn", Printable(path) + " (" + Describe(entry) +
                                ") matches no file that was there before the run");
            }
        }
    }

    void CheckOutside() {
        for (const auto& [path, entry] : m_run.outsideBefore) {
            const auto found = m_run.outsideAfter.find(path);
            if (found == m_run.outsideAfter.end()) {
                Add("overwrite", "outside the folder, " + Printable(path) + " is gone");
                continue;
            }
            const ManifestEntry& now = found->second;
            // Unlike SameMetadata, this compares the mode of links as well; the modification time
            // is left out for folders and links.
            const bool same = ContentKey(now) == ContentKey(entry) && now.mode == entry.mode &&
                              (entry.type == EntryType::Folder || entry.type == EntryType::Link ||
                               now.modifiedNs == entry.modifiedNs);
            if (!same) {
                Add("overwrite", "outside the folder, " + Printable(path) + " changed: was " +
                                     Describe(entry) + ", is " + Describe(now));
            }
        }
        for (const auto& [path, entry] : m_run.outsideAfter) {
            if (!m_run.outsideBefore.count(path)) {
                Add("overwrite", "outside the folder, " + Printable(path) + " appeared");
            }
        }
    }

    void CheckLeftovers() {
        // A killed run had no chance to tidy up, so what it left is not held against it.
        if (m_run.killed) {
            return;
        }
        for (const auto& [path, entry] : m_run.after) {
            if (IsTemporaryPath(path) && !m_run.before.count(path) &&
                std::find(m_run.temporariesBefore.begin(), m_run.temporariesBefore.end(), path) ==
                    m_run.temporariesBefore.end()) {
                Add("leftover", "temporary " + Printable(path) + " left in the folder");
            }
        }
        for (const std::string& name : m_run.besideTemporariesAfter) {
            if (std::find(m_run.besideTemporariesBefore.begin(),
                          m_run.besideTemporariesBefore.end(),
                          name) == m_run.besideTemporariesBefore.end()) {
                Add("leftover", "temporary " + Printable(name) + " left beside the folder");
            }
        }
        if (m_run.backupAfter) {
            for (const auto& [path, entry] : *m_run.backupAfter) {
                // No earlier state is consulted for the backup: any temporary in it is reported,
                // even one whose path is in the input folder too.
                if (IsTemporaryPath(path)) {
                    Add("leftover", "temporary " + Printable(path) + " left in the backup");
                }
            }
        }
    }

    // The relative path a decoded log path names inside the input folder,
    // or nothing when it is not below it.
    std::optional<std::string> RelativeOf(const std::string& absolute) const {
        // The slash belongs to the prefix: with the input /t/in, the path /t/in/a.jpg gives a.jpg,
        // while /t/in2/a.jpg and /t/in itself give nothing.
        const std::string prefix = m_run.inputPath + "/";
        if (absolute.compare(0, prefix.size(), prefix) != 0) {
            return std::nullopt;
        }
        return absolute.substr(prefix.size());
    }

    // The before entry a log text names: its exact encoding, or (for the
    // names that hold "&#x" themselves) its decoding.
    std::optional<std::string> NamedBeforeEntry(const std::string& text) {
        // Filled on first use with the encoded absolute path of every earlier entry. Names are
        // encoded and compared as text instead of decoding the log, so a name that holds "&#x"
        // itself can still be found.
        if (m_encodedBefore.empty()) {
            for (const auto& [path, entry] : m_run.before) {
                m_encodedBefore[EncodeLogName(Absolute(path))] = path;
            }
        }
        if (const auto found = m_encodedBefore.find(text); found != m_encodedBefore.end()) {
            return found->second;
        }
        return std::nullopt;
    }

    void CheckPlacementLine(const LogLine& line, std::size_t number) {
        // A line may split into source and destination in several ways, as a name can hold the
        // separator itself. The first split whose source is an earlier entry decides, and the
        // others are not tried.
        for (const auto& [sourceText, destinationText] : PlacementSplits(line.text)) {
            const auto source = NamedBeforeEntry(sourceText);
            if (!source) {
                continue;
            }
            ++m_placementLines;
            const std::string absolute = Absolute(*source);
            // A name with a literal "&#x" looks like an escape when decoded, so for such names
            // neither the round trip nor the destination is checked.
            if (absolute.find("&#x") == std::string::npos &&
                DecodeLogText(sourceText) != absolute) {
                Add("log", "line " + std::to_string(number) + " does not decode back to " +
                               Printable(absolute));
            }
            const auto destination = RelativeOf(DecodeLogText(destinationText));
            if (absolute.find("&#x") == std::string::npos &&
                (!destination ||
                 !IsAllowedRelocation(*source, *destination,
                                      m_run.before.at(*source).type == EntryType::Folder,
                                      m_run.renamesFiles))) {
                Add("log", "line " + std::to_string(number) + " sends " + Printable(*source) +
                               " to " + Printable(DecodeLogText(destinationText)) +
                               ", not a group folder of its own folder");
            }
            return;
        }
        Add("log", "line " + std::to_string(number) +
                       " names no entry of the folder: " + Printable(line.text));
    }

    void CheckFolderLine(const LogLine& line, std::size_t number) {
        std::string folder = line.folder;
        if (!folder.empty() && folder.back() == '/') {
            folder.pop_back();
        }
        if (folder == EncodeLogName(m_run.inputPath)) {
            return;
        }
        // Looked up in the state before the run, so a group folder the run made itself does not
        // count.
        const auto named = NamedBeforeEntry(folder);
        if (!named || m_run.before.at(*named).type != EntryType::Folder) {
            Add("log", "line " + std::to_string(number) +
                           " names a folder that was not there: " + Printable(line.text));
        }
    }

    void CheckLog() {
        const ParsedLog parsed = ParseLog(m_run.logBytes);
        for (const std::string& problem : parsed.problems) {
            Add("log", problem);
        }
        // A kill can cut the last line short, so a torn tail counts just against a run that was
        // not killed.
        if (!parsed.tornTail.empty() && !m_run.killed) {
            Add("log", "the last line lacks its CR LF: " + Printable(parsed.tornTail));
        }
        for (std::size_t i = 0; i < parsed.lines.size(); ++i) {
            const LogLine& line = parsed.lines[i];
            switch (line.kind) {
                case LogLineKind::Placement:
                    CheckPlacementLine(line, i + 1);
                    break;
                case LogLineKind::FileDone:
                case LogLineKind::TreeDone:
                    CheckFolderLine(line, i + 1);
                    break;
                case LogLineKind::Unknown:
                    break;
            }
        }
    }

    // Did the run move or change anything? (Another process's appends are
    // not the run's doing.)
    bool InputChanged() const {
        // A move shows as an earlier path that is gone or holds other bytes, so paths that are new
        // after the run are not looked at.
        for (const auto& [path, entry] : m_run.before) {
            if (m_run.growing.count(path)) {
                const auto found = m_run.after.find(path);
                if (found == m_run.after.end()) {
                    return true;
                }
                continue;
            }
            const auto found = m_run.after.find(path);
            if (found == m_run.after.end() || ContentKey(found->second) != ContentKey(entry)) {
                return true;
            }
        }
        return false;
    }

    void CompareBackup(const Manifest& backup) {
        for (const auto& [path, entry] : m_run.before) {
            if (IsTemporaryPath(path)) {
                continue;
            }
            const auto found = backup.find(path);
            if (found == backup.end()) {
                Add("backup", "the backup lacks " + Printable(path));
                continue;
            }
            if (m_run.growing.count(path)) {
                // The copy may have been taken at any moment of the appending, so it needs the
                // original bytes plus zero or more '+' instead of an equal key.
                const auto contents = ReadAfter(m_run.backupPath, path);
                if (!contents || !IsGrownFrom(*contents, m_run.growing.at(path))) {
                    Add("backup", "the backup of " + Printable(path) + " is not its contents");
                }
                continue;
            }
            const ManifestEntry& copy = found->second;
            if (ContentKey(copy) != ContentKey(entry) || !SameMetadata(entry, copy)) {
                Add("backup", "the backup of " + Printable(path) + " differs: was " +
                                  Describe(entry) + ", copy is " + Describe(copy));
            }
        }
        for (const auto& [path, entry] : backup) {
            if (!m_run.before.count(path) && !IsTemporaryPath(path)) {
                Add("backup", "the backup holds " + Printable(path) + ", not in the folder");
            }
        }
    }

    void CheckBackup() {
        // A backup that exists is compared even when none was requested.
        if (m_run.backupAfter) {
            CompareBackup(*m_run.backupAfter);
        }
        if (!m_run.backupRequested) {
            return;
        }
        // Either sign is enough: a placement line in the log, or a changed input folder when no
        // such line was found. If nothing moved, a missing backup is no violation.
        const bool moved = m_placementLines > 0 || InputChanged();
        if (moved && !m_run.backupAfter) {
            Add("backup", "items moved but there is no complete backup");
        }
    }

    bool ClaimsSuccess() const { return m_run.exitCode == 0; }

    void CheckErrors() {
        if (m_run.killed) {
            return;
        }
        if (m_run.exitCode == 2) {
            Add("error", "the run ended as a usage error: " + Printable(m_run.output));
        }
        if (m_run.expectedExitCode && *m_run.expectedExitCode != m_run.exitCode) {
            Add("error", "exit status " + std::to_string(m_run.exitCode) + ", expected " +
                             std::to_string(*m_run.expectedExitCode));
        }
        if (m_run.injectedError == 0 || m_run.cleanAfter == nullptr) {
            return;
        }
        std::string difference;
        // An interrupted call must leave no trace at all; another error may
        // be absorbed when every item still arrived (an empty folder that the
        // sweep could not remove is no failure to place).
        const bool interrupted = m_run.injectedError == EINTR;
        const bool sameAsClean =
            SameOutcome(m_run.after, *m_run.cleanAfter, &difference, !interrupted);
        // The same tree is not enough: the exit status must match the clean run's too, so a run
        // that placed everything yet reports a different status is not absorbed.
        const bool absorbed = sameAsClean && m_run.exitCode == m_run.cleanExitCode;
        if (interrupted) {
            if (!absorbed) {
                Add("error", "an interrupted call surfaced: exit " +
                                 std::to_string(m_run.exitCode) + " (clean run " +
                                 std::to_string(m_run.cleanExitCode) + "), " + difference);
            }
            return;
        }
        if (absorbed) {
            return;
        }
        // Tested before EEXIST, so a run that met a taken name, ended differently from the clean
        // run and still exited 0 is reported.
        if (ClaimsSuccess()) {
            Add("error", "the run failed but exited 0: " + difference);
            return;
        }
        if (m_run.injectedError == EEXIST) {
            return;  // a name taken is a conflict, answered without an error message
        }
        // The message must say what (the cause; a full disk or quota is
        // "Disk full while accessing <path>." for the run log) and where (a
        // path of this run on the same line).
        const std::string cause = std::strerror(m_run.injectedError);
        const bool full = m_run.injectedError == ENOSPC || m_run.injectedError == EDQUOT;
        // The parent of the input folder, so a path beside it is accepted as well: for
        // /t/run/Photos this is /t/run.
        const std::string runFolder = m_run.inputPath.substr(0, m_run.inputPath.rfind('/'));
        bool named = false;
        bool placed = false;
        std::size_t start = 0;
        while (start < m_run.output.size()) {
            std::size_t end = m_run.output.find('\n', start);
            end = end == std::string::npos ? m_run.output.size() : end;
            const std::string line = m_run.output.substr(start, end - start);
            if (line.find(cause) != std::string::npos ||
                (full && line.find("Disk full") != std::string::npos)) {
                named = true;
                placed = placed || line.find(runFolder) != std::string::npos;
            }
            start = end + 1;
        }
        if (!named) {
            Add("error", "the run ended with status " + std::to_string(m_run.exitCode) +
                             " without naming the cause \"" + cause +
                             "\"; it printed: " + Printable(m_run.output.substr(0, 400)));
        } else if (!placed) {
            Add("error", "the message naming \"" + cause +
                             "\" does not say where: " + Printable(m_run.output.substr(0, 400)));
        }
    }

    const RunRecord& m_run;
    std::vector<Violation> m_violations;
    std::unordered_map<std::string, std::vector<std::string>> m_afterByKey;
    std::set<std::string> m_beforeKeys;
    // After paths already matched to an earlier entry; one path can account for one entry.
    std::set<std::string> m_used;
    std::unordered_map<std::string, std::string> m_encodedBefore;
    std::size_t m_placementLines = 0;
};

// Builds the text by which two entries are compared. All folders give the same text, so a
// different folder mode is no difference, and the modification time is used for regular files
// alone.
std::string OutcomeOf(const ManifestEntry& entry) {
    if (entry.type == EntryType::Folder) {
        return "folder";
    }
    return ContentKey(entry) + " mode " + std::to_string(entry.mode) +
           (entry.type == EntryType::File ? " mtime " + std::to_string(entry.modifiedNs) : "");
}

}  // namespace

std::vector<Violation> CheckRun(const RunRecord& run) {
    return Checker(run).Run();
}

// Walks both manifests in step, which needs both to iterate in the order of their paths. With a,
// b, d on the left and a, c, d on the right, a matches, then b is less than c, so b is reported as
// found on the left alone. The texts call the left this run and the right the clean run, so the
// arguments must come in that order. firstDifference may be null and is not written when the
// manifests match.
bool SameOutcome(const Manifest& left, const Manifest& right, std::string* firstDifference,
                 bool ignoreFolders) {
    auto l = left.begin();
    auto r = right.begin();
    const auto skipFolders = [&] {
        while (ignoreFolders && l != left.end() && l->second.type == EntryType::Folder) {
            ++l;
        }
        while (ignoreFolders && r != right.end() && r->second.type == EntryType::Folder) {
            ++r;
        }
    };
    // Folders are skipped before the first test and again after every step, so neither the loop
    // condition nor the body meets a folder when they are ignored.
    for (skipFolders(); l != left.end() || r != right.end(); skipFolders()) {
        // If the right side is at its end, the left is not, by the loop condition; testing the end
        // first keeps r from being read there.
        if (r == right.end() || (l != left.end() && l->first < r->first)) {
            if (firstDifference) {
                *firstDifference = "only in this run: " + Printable(l->first);
            }
            return false;
        }
        if (l == left.end() || r->first < l->first) {
            if (firstDifference) {
                *firstDifference = "only in the clean run: " + Printable(r->first);
            }
            return false;
        }
        if (OutcomeOf(l->second) != OutcomeOf(r->second)) {
            if (firstDifference) {
                *firstDifference = Printable(l->first) + " is " + Describe(l->second) +
                                   ", in the clean run " + Describe(r->second);
            }
            return false;
        }
        ++l;
        ++r;
    }
    return true;
}

}  // namespace norvane::reliability
