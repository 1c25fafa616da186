#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "engine/core/folder_entry.h"
#include "engine/core/sort_settings.h"

namespace norvane {

// The part of a run that is going on; an "apply to all" answer holds for the
// rest of its phase only.
enum class RunPhase {
    Backup,
    Sort,
};

// One side of a conflict, as shown to the person who decides it.
struct ItemSummary {
    std::string path;
    bool isFolder = false;
    std::uint64_t size = 0;  // bytes; 0 for a folder
    std::optional<TimeStamp> modified;
};

struct ConflictQuestion {
    RunPhase phase = RunPhase::Sort;
    ItemSummary incoming;  // the item being copied or moved
    ItemSummary existing;  // what already has its name
    // False for a file onto a folder or a folder onto a file: Replace is not offered.
    bool canReplace = true;
    // Both are files of the same size holding the same bytes. Only files small
    // enough to compare cheaply are compared; false says nothing for larger ones.
    bool identical = false;
};

enum class ConflictDecision {
    Replace,
    Skip,
    KeepBoth,  // the incoming item takes the first free "name (2).ext"
    Cancel,    // cancels the backup copy, or stops the sort
};

struct ConflictAnswer {
    ConflictDecision decision = ConflictDecision::Skip;
    bool applyToAll = false;  // for the rest of the current phase
};

struct ErrorReport {
    RunPhase phase = RunPhase::Sort;
    std::string item;
    std::string destination;  // empty where the failed step had none
    std::error_code cause;
};

enum class ErrorDecision {
    Skip,     // this item
    SkipAll,  // this item and every further error of the run
    Stop,     // the run
};

struct ProgressReport {
    RunPhase phase = RunPhase::Sort;
    std::uint64_t itemsDone = 0;
    std::uint64_t bytesDone = 0;
    std::string currentName;
    // A sort's end: the entries it will deal with (earlier group folders and
    // what it leaves alone not counted) and how many of them it dealt with.
    // Zero while the sort has listed nothing. Until `totalFinal`, folders
    // still to be walked may add to the total.
    std::uint64_t entriesHandled = 0;
    std::uint64_t entriesTotal = 0;
    bool totalFinal = false;
};

// The engine's only way to reach a person. The dialog, norvane-sort and the
// tests each implement it. Calls come from the thread that runs the engine.
class Asker {
public:
    virtual ~Asker() = default;

    virtual ConflictAnswer AskConflict(const ConflictQuestion& question) = 0;
    virtual ErrorDecision AskError(const ErrorReport& report) = 0;
    // True for Yes. `defaultYes` says which answer Enter gives.
    virtual bool AskYesNo(const std::string& text, const std::string& caption, bool defaultYes) = 0;
    // Called a few times a second at most.
    virtual void ReportProgress(const ProgressReport& progress) = 0;
    // Polled between steps; true asks the current phase to end as soon as
    // nothing would be left half done.
    virtual bool CancelRequested() = 0;
    // Whether a person reads ConflictQuestion::identical: only then are the
    // two files' bytes read to compare them.
    virtual bool ShowsIdenticalFiles() const { return false; }
};

// Errors that concern the whole device rather than one item: with nobody to
// ask, these stop the run.
bool IsDeviceError(std::error_code cause);

// The text of a cause for the program's English messages: a system error's
// text is the C locale's ("Permission denied"), whatever language the
// process's locale would give it, so one message never mixes two languages.
std::string CauseText(std::error_code cause);

// The answers given when nobody can be asked: conflicts get `onConflict`
// (Skip unless told otherwise), device errors stop the run, every other error
// skips its item, and a yes/no question is answered No.
class UnattendedAsker : public Asker {
public:
    explicit UnattendedAsker(ConflictDecision onConflict = ConflictDecision::Skip)
        : m_onConflict(onConflict) {}

    ConflictAnswer AskConflict(const ConflictQuestion& question) override;
    ErrorDecision AskError(const ErrorReport& report) override;
    bool AskYesNo(const std::string& text, const std::string& caption, bool defaultYes) override;
    void ReportProgress(const ProgressReport&) override {}
    bool CancelRequested() override { return false; }

private:
    ConflictDecision m_onConflict;
};

}  // namespace norvane
