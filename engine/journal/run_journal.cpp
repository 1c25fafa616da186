#include "engine/journal/run_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include "engine/journal/journal_files.h"

namespace norvane::journal {

std::error_code RunJournal::Begin(const std::string& journalFolder, const SortSettings& settings,
                                  const std::string& folder, const std::string& backupPath,
                                  bool backupComplete, const std::string& folderTemplate) {
    if (journalFolder.empty()) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (folder.empty() || folder.back() != '/') {
        // Its paths would not come out relative to it.
        return std::make_error_code(std::errc::invalid_argument);
    }
    const RunId runId = NewRunId();
    m_id = runId.id;
    m_prefix = folder;

    RunStart start;
    start.kind = JournalKind::Sort;
    start.version = NORVANE_VERSION;
    start.started = runId.started;
    start.pid = ::getpid();
    start.input = settings.inputPath;
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        start.inputDevice = static_cast<std::uint64_t>(status.st_dev);
        start.inputInode = static_cast<std::uint64_t>(status.st_ino);
    }
    start.backup = backupPath;
    start.backupComplete = backupComplete;
    start.settings = settings;
    start.settings.inputPath.clear();
    start.folderTemplate = folderTemplate;
    start.renameTemplate = m_renameTemplate;
    start.nameLanguage = m_nameLanguage;
    start.sources = m_sources;
    start.importMode = m_importMode;
    if (auto error =
            m_writer.Open(journalFolder + "/" + JournalFileName(m_id, JournalKind::Sort))) {
        return error;
    }
    return m_writer.Append(start);
}

// With the prefix "/a/b/", "/a/b/c/" gives "c". A path outside the prefix is kept whole except for
// slashes at its end. The result is a view into the caller's text.
std::string_view RunJournal::Relative(std::string_view path) const {
    if (path.substr(0, m_prefix.size()) == m_prefix) {
        path.remove_prefix(m_prefix.size());
    }
    while (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

std::error_code RunJournal::Intend(Action action, std::string_view fromPath,
                                   std::string_view toPath, const struct stat& item,
                                   std::uint64_t& seq) {
    seq = ++m_seq;
    m_intended = {seq, ItemIdentityOf(item)};
    IntentView intent{seq, action, Relative(fromPath), Relative(toPath), m_intended.item};
    // The source a removal takes away is put back with its own permissions.
    if (action == Action::RemoveDuplicate) {
        intent.mode = static_cast<std::uint32_t>(item.st_mode & 07777);
    }
    return m_writer.Append(intent);
}

std::error_code RunJournal::Finish(std::uint64_t seq, Result result, std::string_view atPath,
                                   const struct stat* at, std::string_view cause,
                                   std::optional<DateSource> dateSource) {
    // Goes out with the next record: a run killed before that is taken back
    // as one whose last outcome was never written.
    if (result == Result::Placed || result == Result::Replaced) {
        ++m_itemsPlaced;
    }
    if (at != nullptr && cause.empty()) {
        OutcomeView outcome{seq, result, Relative(atPath), ItemIdentityOf(*at), dateSource};
        if (seq == m_intended.seq && outcome.item == m_intended.item) {
            // The intent's line has it already; a reader takes it from there.
            outcome.item.reset();
        }
        return m_writer.AppendLater(outcome);
    }
    Outcome outcome{seq, result, std::string(Relative(atPath)), std::nullopt, std::string(cause)};
    outcome.dateSource = dateSource;
    if (at != nullptr) {
        outcome.item = ItemIdentityOf(*at);
    }
    return m_writer.AppendLater(outcome);
}

std::error_code RunJournal::FinishMerge(std::uint64_t seq, std::string_view atPath,
                                        const struct stat* at) {
    Outcome outcome{seq, Result::Merged, std::string(Relative(atPath)), std::nullopt, {}};
    if (at != nullptr) {
        outcome.item = ItemIdentityOf(*at);
    }
    outcome.itemsJournaled = true;
    return m_writer.AppendLater(outcome);
}

std::error_code RunJournal::LeftNewer(std::string_view path) {
    // The namespace is spelled out because the bare name means this method here.
    return m_writer.Append(journal::LeftNewer{std::string(Relative(path))});
}

std::error_code RunJournal::FolderMade(std::string_view path, std::uint64_t device,
                                       std::uint64_t inode) {
    // Goes out with the intent that follows: a run killed between the two
    // has moved nothing into the folder yet, and an undo leaves it, empty.
    return m_writer.AppendLater(journal::FolderMade{std::string(Relative(path)), device, inode});
}

std::error_code RunJournal::FolderRemoved(std::string_view path) {
    return m_writer.Append(journal::FolderRemoved{std::string(Relative(path))});
}

std::error_code RunJournal::End(std::string_view ending,
                                const std::map<std::string, std::uint64_t>& counts) {
    RunEnd end{std::string(ending), counts};
    // The items a list of runs shows as placed, so that it reads this last
    // record alone rather than every outcome.
    end.counts[std::string(kItemsPlacedCount)] = m_itemsPlaced;
    return m_writer.CloseWith(end);
}

}  // namespace norvane::journal
