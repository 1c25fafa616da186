#pragma once

#include <QAbstractItemModel>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/preview/sort_plan.h"

namespace norvane {

// A sort plan as a tree: the group folders the items go to (2011 > 3 > 14,
// or 2011314), each with the number of items that go under it and, once
// expanded, its subfolders and then its items (where each comes from, where
// it goes, and whether its name is taken or it cannot be placed); after
// them one node for the items left where they are, with the reason.
//
// A plan may hold hundreds of thousands of items, so the moves are indexed
// by destination folder once, and a folder's rows come into being only when
// it is expanded (fetchMore). Items never get objects of their own: a row
// of an item is its place in the index.
class PlanModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Column { NameColumn, ItemsColumn, DestinationColumn, NoteColumn, ColumnCount };

    explicit PlanModel(SortPlan plan, QObject* parent = nullptr);
    // An import's plan names its paths in full: `top` is the archive's
    // path (without a trailing '/'), whose group folders are the top rows.
    PlanModel(SortPlan plan, std::string top, QObject* parent = nullptr);
    ~PlanModel() override;

    const SortPlan& plan() const { return m_plan; }
    // Folder nodes made so far, the top level's included.
    std::size_t foldersMade() const { return m_foldersMade; }
    // The row of the items left where they are; invalid without any.
    QModelIndex leftAloneIndex() const;
    // The planned move a row shows; none for a folder or a left-alone row.
    std::optional<PlannedMove> MoveAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // A move, by the folder it goes into: `to` up to its last '/'.
    struct Entry {
        std::string_view to;
        std::size_t folderLength = 0;
        std::size_t move = 0;
        std::string_view folder() const { return to.substr(0, folderLength); }
    };

    struct Node {
        enum class Kind : std::uint8_t { Root, Folder, LeftAlone };
        Kind kind = Kind::Folder;
        Node* parent = nullptr;
        int row = 0;
        std::string_view path;  // relative to the sorted folder; empty for the top
        std::string_view name;  // its last level
        // The entries under it, in m_entries; its own items come first.
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t ownItemsEnd = 0;
        bool fetched = false;
        std::vector<std::unique_ptr<Node>> folders;
    };

    struct Children {
        std::vector<std::unique_ptr<Node>> folders;
        std::size_t ownItemsEnd = 0;
    };

    void IndexMoves();
    Children FindChildren(const Node& node) const;
    void Adopt(Node& node, Children children);
    Node* NodeOf(const QModelIndex& index) const;
    // The folder node at `row` under `parent`, or nullptr for an item row.
    Node* FolderAt(const Node& parent, int row) const;
    int OwnItemCount(const Node& node) const;
    QVariant FolderData(const Node& node, int column, int role) const;
    QVariant ItemData(const Entry& entry, int column, int role) const;
    // How an item arrives, and the clock shift its date taken got, as notes.
    static QString ArrivalNote(Arrival arrival);
    static QString WithClockShift(const QString& note, std::int64_t shiftSeconds);
    // What the Note column says of a move: how it arrives, and in a run by
    // date taken where its date came from.
    QString MoveNote(const PlannedMove& move) const;
    QString DateSourceNote(DateSource source) const;
    QVariant LeftAloneData(std::size_t index, int column, int role) const;

    SortPlan m_plan;
    std::vector<Entry> m_entries;
    std::unordered_set<std::string_view> m_foldersToMake;
    std::string m_top;  // the path of the top node: empty, or an import's archive
    Node m_root;
    std::unique_ptr<Node> m_leftAlone;
    std::size_t m_foldersMade = 0;
};

}  // namespace norvane
