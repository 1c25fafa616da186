#pragma once

// What the walk and the placements of one sort run share: the settings
// captured at Start, the transfer session, the run log, the counts, and the
// folders this run has made.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "engine/core/sort_settings.h"
#include "engine/journal/run_journal.h"
#include "engine/log/held_log.h"
#include "engine/sort/group_folder.h"
#include "engine/sort/grouped_item.h"
#include "engine/sort/own_state.h"
#include "engine/sort/sort_counts.h"
#include "engine/sys/folder_listing.h"
#include "engine/transfer/transfer.h"

namespace norvane {

// What became of one item the walk handed to a placement.
enum class PlacementOutcome {
    Placed,       // it is in its group now
    Skipped,      // it stays: a conflict answered Skip, or nowhere else to go
    Failed,       // it stays: an error, already reported
    Stopped,      // it stays: the run log failed or the run was stopped
    LeftChanged,  // it stays: replaced or changed since the folder was listed
};

class RunContext {
public:
    RunContext(const SortSettings& settings, TransferSession& session, std::string logPath);
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    const SortSettings& settings() const { return m_settings; }
    TransferSession& session() { return m_session; }
    GroupFolders& groupFolders() { return m_groupFolders; }
    SortCounts& counts() { return m_counts; }
    const SortCounts& counts() const { return m_counts; }

    // The run log (see HeldLog): a false WriteLogLine stops the run, and
    // nothing more may be moved.
    bool WriteLogLine(std::initializer_list<std::string_view> parts) {
        return m_log.WriteLine(parts);
    }
    void WriteLogLineLater(std::string_view text) { m_log.WriteLineLater(text); }
    void CloseLog() { m_log.Close(); }
    std::error_code logError() const { return m_log.error(); }
    const std::string& logPath() const { return m_log.path(); }

    // The run's journal, when the run keeps one (RunSort begins it; a walk
    // in a test may go without).
    journal::RunJournal& journal() { return m_journal; }
    // Takes what writing a record cost: false when the record could not be
    // written, which stops the run as a log failure does, with the item
    // that was about to move left where it is.
    bool Journaled(std::error_code error);
    std::error_code journalError() const { return m_journalError; }
    void JournalLeftNewer(std::string_view path);
    // Junk left where it is: counted, and the first kJunkListed paths kept
    // for the summary (a card full of thumbnails lists no more than that).
    static constexpr std::size_t kJunkListed = 1000;
    void NoteJunk(std::string_view path);
    const std::vector<std::string>& junkPaths() const { return m_junkPaths; }

    // True once the log or the journal failed, or the session was stopped
    // (a cancel request included, which this polls).
    bool ShouldStop();
    bool stopped() const { return logError() || m_journalError || m_session.stopped(); }

    void Count(PlacementOutcome outcome);
    // Counts a placed item by the clock that grouped it.
    void NoteGrouped(const Grouping& grouping, PlacementOutcome outcome);
    void CountDateSource(DateSource source);

    // Folders this run merged a moved subfolder into: a walk that meets one
    // again leaves it alone.
    void RememberOwnFolder(const FileIdentity& identity) { m_ownFolders.insert(identity); }
    bool IsOwnFolder(const FileIdentity& identity) const {
        return !m_ownFolders.empty() && m_ownFolders.count(identity) != 0;
    }
    // The program's own state that the walk leaves where it is.
    void setOwnState(OwnStateItems ownState) { m_ownState = std::move(ownState); }
    const OwnStateItems& ownState() const { return m_ownState; }
    // Group folder levels this run made: the walk leaves them alone, and the
    // sweep removes the ones still empty at the end.
    void RememberMadeFolder(const MadeFolder& made);
    const std::vector<MadeFolder>& madeFolders() const { return m_madeFolders; }

private:
    const SortSettings& m_settings;
    TransferSession& m_session;
    HeldLog m_log;
    GroupFolders m_groupFolders;
    SortCounts m_counts;
    std::unordered_set<FileIdentity, FileIdentityHash> m_ownFolders;
    std::vector<MadeFolder> m_madeFolders;
    std::vector<std::string> m_junkPaths;
    OwnStateItems m_ownState;
    journal::RunJournal m_journal;
    std::error_code m_journalError;
};

}  // namespace norvane
