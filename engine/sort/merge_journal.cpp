/*
 * Journals a merge while it runs, with an intent when an item begins and an outcome when it ends.
 * Items under way lie on a stack, since a folder merged in its turn stays open while the items
 * inside it come and go. Ends must therefore arrive in the reverse order of begins.
 */
#include "engine/sort/merge_journal.h"

#include <string_view>

namespace norvane {
namespace {

PlacementOutcome PlacementOf(TransferOutcome outcome) {
    switch (outcome) {
        case TransferOutcome::Done:
            return PlacementOutcome::Placed;
        case TransferOutcome::Skipped:
            return PlacementOutcome::Skipped;
        case TransferOutcome::Failed:
            return PlacementOutcome::Failed;
        case TransferOutcome::Cancelled:
            break;
    }
    return PlacementOutcome::Stopped;
}

}  // namespace

// The watcher set before is remembered and put back by the destructor, so nested journals must be
// destroyed innermost first.
MergeJournal::MergeJournal(RunContext& run) : m_run(run), m_previous(run.session().mergeWatcher()) {
    m_run.session().setMergeWatcher(this);
}

MergeJournal::~MergeJournal() {
    m_run.session().setMergeWatcher(m_previous);
}

void MergeJournal::MergeBegins(const ItemAt&, const ItemAt&) {
    // With nothing open, the placement's own item is merging; otherwise it is the item begun last,
    // and its flag makes ItemEnds close it as a merge.
    if (m_open.empty()) {
        m_merged = true;
    } else {
        m_open.back()->merging = true;
    }
}

bool MergeJournal::ItemBegins(const ItemAt& source, const struct stat& status,
                              const ItemAt& target) {
    auto item = std::make_unique<Item>();
    item->destination = target.path;
    const journal::Action action =
        S_ISDIR(status.st_mode) ? journal::Action::PlaceFolder : journal::Action::PlaceFile;
    // The item joins the stack only once its intent has begun; on failure it is dropped and the
    // stack stays as it was.
    if (!item->placement.Begin(m_run, action, source.path, status, item->destination)) {
        return false;
    }
    item->placement.NoteDestination(target.folder, target.name);
    m_open.push_back(std::move(item));
    return true;
}

void MergeJournal::ItemEnds(TransferOutcome outcome, const ItemAt& target,
                            const std::string& finalName) {
    if (m_open.empty()) {
        return;
    }
    Item& item = *m_open.back();
    if (item.merging) {
        item.placement.FinishMerge(m_run, target.folder, target.name);
    } else {
        std::string arrivedAt = item.destination;
        // The item arrived under another name, so the tail of its path is swapped, which relies on
        // the path ending in target.name. "/a/b.jpg" with "b (2).jpg" loses 5 of 8 characters and
        // becomes "/a/b (2).jpg".
        if (!finalName.empty() && finalName != target.name) {
            arrivedAt.resize(arrivedAt.size() - target.name.size());
            arrivedAt += finalName;
        }
        item.placement.Finish(m_run, PlacementOf(outcome), arrivedAt, target.folder,
                              finalName.empty() ? target.name : finalName);
    }
    m_open.pop_back();
}

void MergeJournal::SourceRemoved(const ItemAt& source) {
    if (m_run.journal().begun()) {
        m_run.Journaled(m_run.journal().FolderRemoved(source.path));
    }
}

}  // namespace norvane
