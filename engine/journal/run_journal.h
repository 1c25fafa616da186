#pragma once

// The journal a sort run keeps while it works: the run's records in the
// order it acts, with the run's full paths made relative to the sorted
// folder. Every call returns what writing cost: an error means the record is
// not in the journal, and a caller about to move an item must then leave it
// where it is and stop the run.

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/sort_settings.h"
#include "engine/journal/journal_writer.h"
#include "engine/journal/records.h"

namespace norvane::journal {

class RunJournal {
public:
    // Makes a new journal in `journalFolder` (none when it is empty) and
    // writes the run's start. `folder` is the sorted folder with the '/' the
    // run settled it with (the walk's paths start with it); the start records
    // the folder as the settings give it, and `folderTemplate`, the text of
    // the run's own folder template (empty for the built-in ones).
    std::error_code Begin(const std::string& journalFolder, const SortSettings& settings,
                          const std::string& folder, const std::string& backupPath,
                          bool backupComplete, const std::string& folderTemplate = {});
    // For an import, before Begin: the folders whose items go into the
    // input folder (the archive), copied or moved (`mode`, "copy" or "move").
    // For a run that renames its files, before Begin: the text of the file
    // name template.
    void NameRenameTemplate(std::string text) { m_renameTemplate = std::move(text); }
    void NameLanguageOfNames(std::string code) { m_nameLanguage = std::move(code); }
    void NameSources(std::vector<std::string> sources, std::string mode) {
        m_sources = std::move(sources);
        m_importMode = std::move(mode);
    }

    // Before the item at `fromPath` (whose lstat is `item`) moves to `toPath`;
    // `seq` pairs it with its outcome.
    std::error_code Intend(Action action, std::string_view fromPath, std::string_view toPath,
                           const struct stat& item, std::uint64_t& seq);
    // After: where the item is now (`atPath`, with `at` its lstat there) for
    // Placed, Replaced and Merged; the cause for Failed. Written with the
    // next record, or when the journal ends; an error shows there. In a run
    // by date taken, `dateSource` names where the item's date came from.
    std::error_code Finish(std::uint64_t seq, Result result, std::string_view atPath = {},
                           const struct stat* at = nullptr, std::string_view cause = {},
                           std::optional<DateSource> dateSource = std::nullopt);

    // After a folder was merged into the folder at `atPath` (lstat `at`),
    // whose items have records of their own: written like Finish.
    std::error_code FinishMerge(std::uint64_t seq, std::string_view atPath, const struct stat* at);

    std::error_code LeftNewer(std::string_view path);
    // Written with the next record, like an outcome.
    std::error_code FolderMade(std::string_view path, std::uint64_t device, std::uint64_t inode);
    std::error_code FolderRemoved(std::string_view path);
    std::error_code End(std::string_view ending,
                        const std::map<std::string, std::uint64_t>& counts);

    bool begun() const { return m_writer.isOpen(); }
    const std::string& id() const { return m_id; }
    const std::string& path() const { return m_writer.path(); }

private:
    std::string_view Relative(std::string_view path) const;

    JournalWriter m_writer;
    std::vector<std::string> m_sources;
    std::string m_importMode;
    std::string m_renameTemplate;
    std::string m_nameLanguage;
    std::string m_id;
    std::string m_prefix;  // the input path with one '/' at its end
    std::uint64_t m_seq = 0;
    std::uint64_t m_itemsPlaced = 0;  // outcomes Placed and Replaced
    // The last intent's item, which its outcome leaves out when it is the same.
    struct {
        std::uint64_t seq = 0;
        ItemIdentity item;
    } m_intended;
};

}  // namespace norvane::journal
