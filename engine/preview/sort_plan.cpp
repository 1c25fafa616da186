/*
 * Collects planned moves, left-alone items and group folders as they are added, and tallies each
 * into the counts at the same moment. Records hold offsets into the shared text, which move() and
 * leftAlone() turn back into views when read. Adding more text may reallocate the buffer, so views
 * taken earlier must not be used after another Add call.
 */
#include "engine/preview/sort_plan.h"

namespace norvane {

// Offsets stay valid when the append reallocates, as pointers would not. In an empty plan, "a.jpg"
// gets {0, 5} and the next text starts at 5.
SortPlan::Span SortPlan::Keep(std::string_view text) {
    const Span span{m_text.size(), text.size()};
    m_text.append(text);
    return span;
}

PlannedMove SortPlan::move(std::size_t index) const {
    const Move& kept = m_moves[index];
    return {Text(kept.from), Text(kept.to),          kept.isFolder,    kept.nameTaken,
            kept.failure,    kept.arrival,           kept.insideMerge, kept.groupYear,
            kept.groupMonth, kept.clockShiftSeconds, kept.dateSource};
}

// `index` is not checked: it must be below moveCount().
void SortPlan::DateMove(std::size_t index, std::int64_t year, int month,
                        std::optional<DateSource> source) {
    m_moves[index].groupYear = year;
    m_moves[index].groupMonth = month;
    m_moves[index].dateSource = source;
}

void SortPlan::ShiftLastMove(std::int64_t seconds) {
    if (!m_moves.empty()) {
        m_moves.back().clockShiftSeconds = seconds;
    }
}

LeftAloneItem SortPlan::leftAlone(std::size_t index) const {
    const Left& kept = m_leftAlone[index];
    return {Text(kept.path), kept.reason, kept.error};
}

void SortPlan::AddMove(std::string_view from, std::string_view to, bool isFolder, bool nameTaken,
                       std::error_code failure, Arrival arrival, bool insideMerge) {
    const Span fromSpan = Keep(from);
    m_moves.push_back({fromSpan, Keep(to), isFolder, nameTaken, failure, arrival, insideMerge});
    // The merge itself is tallied later by CountMerge, so counting here too would count it twice.
    if (insideMerge || arrival == Arrival::Merge) {
        return;  // counted with its merge
    }
    if (arrival == Arrival::AlreadyThere) {
        ++m_counts.alreadyThere;
        return;
    }
    // Failure is tested first, so a move that fails and also meets a taken name counts once, as
    // failing.
    if (failure) {
        ++m_counts.failing;
    } else if (nameTaken) {
        ++m_counts.namesTaken;
    } else {
        ++m_counts.toPlace;
    }
}

void SortPlan::AddLeftAlone(std::string_view path, LeftAloneReason reason, std::error_code error) {
    m_leftAlone.push_back({Keep(path), reason, error});
    switch (reason) {
        case LeftAloneReason::Newer:
            ++m_counts.leftNewer;
            break;
        case LeftAloneReason::GroupFolder:
            ++m_counts.leftGroupFolders;
            break;
        case LeftAloneReason::SubfolderMode:
            ++m_counts.leftSubfolders;
            break;
        case LeftAloneReason::NoGroup:
            ++m_counts.leftWithoutGroup;
            break;
        case LeftAloneReason::Unreadable:
            ++m_counts.unreadable;
            break;
        case LeftAloneReason::WithMainFile:
            ++m_counts.leftWithMainFile;
            break;
        case LeftAloneReason::Junk:
            ++m_counts.leftJunk;
            break;
    }
}

void SortPlan::AddGroupFolder(std::string_view path) {
    m_groupFolders.push_back(Keep(path));
    ++m_counts.groupFoldersToMake;
}

void SortPlan::CountMerge(bool someStay, bool someFail) {
    // One failing item outweighs any that stay: (true, true) adds to failing only.
    ++(someFail ? m_counts.failing : someStay ? m_counts.namesTaken : m_counts.toPlace);
}

}  // namespace norvane
