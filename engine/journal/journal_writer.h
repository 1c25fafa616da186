#pragma once

// Writes one journal, one record a line. Records are copied into a shared
// mapping of the file, whose space is reserved a chunk at a time: a record is
// in the file (in the page cache every reader sees, which outlives a killed
// process) as soon as it is copied, without a system call per record, which
// would cost as much as the move it describes. A kill leaves the reserved
// rest of the chunk as zero bytes after the last line, which a reader takes
// for a cut-off last line; a closed journal is cut to its records. Where the
// file system cannot reserve space, or a reservation does not make a store
// into the mapping safe (copy-on-write file systems), each record is one
// write on a file opened for appending instead. Either way a kill never
// leaves a torn line in the middle.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/unique_fd.h"
#include "engine/journal/records.h"

namespace norvane::journal {

class JournalWriter {
public:
    // How much of the file is reserved and mapped at a time; rounded up to
    // whole pages.
    static constexpr std::size_t kDefaultChunkBytes = 256 * 1024;

    explicit JournalWriter(std::size_t chunkBytes = kDefaultChunkBytes);
    ~JournalWriter();
    JournalWriter(JournalWriter&& other) noexcept;
    JournalWriter& operator=(JournalWriter&& other) noexcept;
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Makes the new file `path` (and its missing folders); an existing file
    // is never written into. A writer that failed to open fails every Append.
    std::error_code Open(const std::string& path);

    // The record (a Record or a view of one) is in the file when this
    // returns without error; a caller that is about to move an item must not
    // move it otherwise.
    template <typename AnyRecord>
    std::error_code Append(const AnyRecord& record) {
        AppendLine(record, m_held);  // after the lines held back
        return SendHeld();
    }
    // Holds `record` back until the next Append or Close, which write it in
    // the same write as their own: for what happened after an action, which
    // a reader must be able to do without (a kill may come before any write
    // after the action anyway), this halves the writes of a run. An error
    // writing it is reported by the Append or Close that sends it.
    template <typename AnyRecord>
    std::error_code AppendLater(const AnyRecord& record) {
        if (!m_error) {
            AppendLine(record, m_held);
        }
        return m_error;
    }
    std::error_code Close();
    // Closes the journal with `last` as its final record, written after the
    // reserved space is trimmed: the record that ends a journal is the last
    // change a run makes to it, so a journal that has it is a finished
    // run's. Then the journal is replaced by its compressed form (see
    // compress_journal.h), whose name path() gives from then on.
    std::error_code CloseWith(const Record& last);

    bool isOpen() const { return m_fd >= 0; }
    // False where the file system could not reserve space, or where its
    // reservations do not hold for a mapping: one write a record.
    bool isMapped() const { return m_chunk != nullptr; }
    const std::string& path() const { return m_path; }

private:
    std::error_code OpenFolder(const std::string& path);
    std::error_code SendHeld();
    std::error_code Write(std::string_view lines);
    std::error_code Trim();
    std::error_code CopyIntoChunks(std::string_view lines);
    std::error_code MapNextChunk();
    void Unmap();
    void TakeFrom(JournalWriter& other) noexcept;

    std::size_t m_chunkBytes;
    int m_fd = -1;
    UniqueFd m_folder;  // the folder the journal is in
    std::string m_path;
    std::string m_name;       // the journal's name in m_folder
    std::string m_held;       // lines held back by AppendLater, each with its '\n'
    std::error_code m_error;  // the first failure; every later Append reports it
    char* m_chunk = nullptr;  // the mapped chunk; none in the one-write-a-record mode
    off_t m_chunkStart = 0;
    off_t m_length = 0;  // bytes of records in the file
};

}  // namespace norvane::journal
