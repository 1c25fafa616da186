/*
 * Turns the flat list of planned moves into a tree without building the tree up front. IndexMoves
 * sorts the moves by destination folder, so whatever lies under one folder is a single run in
 * m_entries, and a Node is little more than the bounds of such a run. The constructor makes the
 * top level; after that fetchMore has FindChildren split a run into subfolders and Adopt attach
 * them. Each model index carries the Node of its parent, and NodeOf turns it back into a folder
 * or, with nullptr, an item row. data then reads the texts from the plan itself.
 */
#include "ui/plan_model.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QStyle>
#include <algorithm>
#include <string>

#include "engine/sort/clock_shift.h"
#include "ui/engine_texts.h"
#include "ui/path_text.h"

namespace norvane {
namespace {

// Byte order with '/' before every other byte, so a folder's subfolders
// follow it at once: 2011/3 < 2011/3/14 < 2011/3-x < 2011/30.
bool FolderBefore(std::string_view a, std::string_view b) {
    // Plain byte order would put '-' before '/', so 2011/3-x would fall between 2011/3 and
    // 2011/3/14 and break the run of 2011/3 that FindChildren counts on.
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) {
            continue;
        }
        if (a[i] == '/' || b[i] == '/') {
            return a[i] == '/';
        }
        // Compared as unsigned, since char may be signed and bytes of 128 and up would then sort
        // before ASCII.
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    // One is a prefix of the other: the shorter goes first, which puts a folder's own items ahead
    // of those in its subfolders.
    return a.size() < b.size();
}

// `path` is `folder` or lies inside it.
bool IsUnder(std::string_view path, std::string_view folder) {
    // The test for '/' keeps 2011/30 from counting as part of 2011/3.
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

QString Text(std::string_view bytes) {
    return PathText(std::string(bytes));
}

QString Count(std::size_t count) {
    return QLocale().toString(static_cast<qulonglong>(count));
}

QIcon StandardIcon(QStyle::StandardPixmap pixmap) {
    return QApplication::style()->standardIcon(pixmap);
}

}  // namespace

PlanModel::PlanModel(SortPlan plan, QObject* parent) : PlanModel(std::move(plan), {}, parent) {}

// The nodes and entries hold views, not copies: m_root.path looks into m_top, and the entries keep
// the destinations as the plan gives them. Neither m_plan nor m_top may therefore change once this
// has run.
PlanModel::PlanModel(SortPlan plan, std::string top, QObject* parent)
    : QAbstractItemModel(parent), m_plan(std::move(plan)), m_top(std::move(top)) {
    m_root.kind = Node::Kind::Root;
    m_root.path = m_top;
    // Has to run before FindChildren, which needs the entries sorted and the bounds of m_root set.
    IndexMoves();
    for (std::size_t i = 0; i < m_plan.groupFolderCount(); ++i) {
        m_foldersToMake.insert(m_plan.groupFolder(i));
    }
    Adopt(m_root, FindChildren(m_root));
    if (m_plan.leftAloneCount() > 0) {
        m_leftAlone = std::make_unique<Node>();
        m_leftAlone->kind = Node::Kind::LeftAlone;
        m_leftAlone->parent = &m_root;
        // The last top row, after the folders and the loose items, so it can be worked out only
        // once Adopt has filled m_root.
        m_leftAlone->row = static_cast<int>(m_root.folders.size()) + OwnItemCount(m_root);
        // Its rows come straight from the plan, so there is nothing to fetch; without this
        // rowCount would report none.
        m_leftAlone->fetched = true;
    }
}

PlanModel::~PlanModel() = default;

void PlanModel::IndexMoves() {
    m_entries.reserve(m_plan.moveCount());
    for (std::size_t i = 0; i < m_plan.moveCount(); ++i) {
        const std::string_view to = m_plan.move(i).to;
        // For 2011/3/a.jpg the last '/' is at 6, so the folder is 2011/3. A destination without
        // any '/' gets length 0, the empty folder.
        const std::size_t slash = to.rfind('/');
        m_entries.push_back({to, slash == std::string_view::npos ? 0 : slash, i});
    }
    // The sort moves only the entries; each keeps the number of its move, by which the plan is
    // asked later.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder() != b.folder()) {
            return FolderBefore(a.folder(), b.folder());
        }
        return a.to < b.to;
    });
    m_root.begin = 0;
    m_root.end = m_entries.size();
}

// The entries of `node` are its own items, then each subfolder's entries in
// one run; one pass over them finds the subfolders.
PlanModel::Children PlanModel::FindChildren(const Node& node) const {
    // Every entry in the node's range must lie in node.path or below it, for the names are cut out
    // by position alone.
    Children children;
    std::size_t at = node.begin;
    while (at < node.end && m_entries[at].folder() == node.path) {
        ++at;
    }
    children.ownItemsEnd = at;
    // Skips the node's path and the '/' after it; an empty path has no '/' to skip. This is why
    // the top path must come without a trailing one.
    const std::size_t levelStart = node.path.empty() ? 0 : node.path.size() + 1;
    while (at < node.end) {
        const std::string_view folder = m_entries[at].folder();
        // Under 2011 the level starts at 5. The folder 2011/3/14 has its next '/' at 6, which
        // gives the path 2011/3 and the name 3. In 2011/3 there is no further '/', so the end of
        // the text closes the level. A folder that holds only subfolders thus gets a node too, cut
        // from the path of its first entry.
        const std::size_t levelEnd = std::min(folder.find('/', levelStart), folder.size());
        auto child = std::make_unique<Node>();
        // Children keep a plain pointer to their parent. It stays valid because m_root is a member
        // and the other nodes are held by unique_ptr, so a growing vector does not move them.
        child->parent = const_cast<Node*>(&node);
        child->row = static_cast<int>(children.folders.size());
        child->path = folder.substr(0, levelEnd);
        child->name = folder.substr(levelStart, levelEnd - levelStart);
        child->begin = at;
        // The first entry always passes, as the child's path was cut from it, so the outer loop
        // always moves on.
        while (at < node.end && IsUnder(m_entries[at].folder(), child->path)) {
            ++at;
        }
        child->end = at;
        children.folders.push_back(std::move(child));
    }
    return children;
}

void PlanModel::Adopt(Node& node, Children children) {
    m_foldersMade += children.folders.size();
    node.folders = std::move(children.folders);
    node.ownItemsEnd = children.ownItemsEnd;
    // From here on rowCount reports the node's rows, so for a node already in a view this must
    // happen between beginInsertRows and endInsertRows.
    node.fetched = true;
}

// An index stores its parent's node, not its own, because item rows have no node. The result is
// the top for an invalid index, a node for a folder or the left-alone row, and nullptr for an
// item.
PlanModel::Node* PlanModel::NodeOf(const QModelIndex& index) const {
    if (!index.isValid()) {
        return const_cast<Node*>(&m_root);
    }
    Node* parent = static_cast<Node*>(index.internalPointer());
    // Asked before FolderAt, for which this row lies past the last folder and would look like an
    // item.
    if (parent == &m_root && m_leftAlone && index.row() == m_leftAlone->row) {
        return m_leftAlone.get();
    }
    return FolderAt(*parent, index.row());
}

PlanModel::Node* PlanModel::FolderAt(const Node& parent, int row) const {
    if (row >= 0 && static_cast<std::size_t>(row) < parent.folders.size()) {
        return parent.folders[static_cast<std::size_t>(row)].get();
    }
    return nullptr;
}

int PlanModel::OwnItemCount(const Node& node) const {
    // This node has no range in m_entries; its begin and end are both 0, so the number must come
    // from the plan.
    if (node.kind == Node::Kind::LeftAlone) {
        return static_cast<int>(m_plan.leftAloneCount());
    }
    return static_cast<int>(node.ownItemsEnd - node.begin);
}

QModelIndex PlanModel::leftAloneIndex() const {
    return m_leftAlone ? createIndex(m_leftAlone->row, 0, const_cast<Node*>(&m_root))
                       : QModelIndex();
}

QModelIndex PlanModel::index(int row, int column, const QModelIndex& parent) const {
    // hasIndex checks against rowCount, so a folder not yet fetched yields no indexes. It also
    // rejects an item as parent, so NodeOf below does not return nullptr.
    if (!hasIndex(row, column, parent)) {
        return {};
    }
    return createIndex(row, column, NodeOf(parent));
}

QModelIndex PlanModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) {
        return {};
    }
    // The stored pointer is already the parent's node. Its index is then its own row together with
    // its own parent, in the same form that index makes; top rows have the invalid index as
    // parent.
    const Node* parent = static_cast<const Node*>(child.internalPointer());
    if (parent->kind == Node::Kind::Root) {
        return {};
    }
    return createIndex(parent->row, 0, parent->parent);
}

int PlanModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) {
        return 0;
    }
    const Node* node = NodeOf(parent);
    if (node == nullptr || !node->fetched) {
        return 0;
    }
    // Rows run in the order folders, own items, then at the top the left-alone row. NodeOf, MoveAt
    // and data work out what a row is from this order, so a change here must be made there too.
    const int leftAloneRow = node == &m_root && m_leftAlone ? 1 : 0;
    return static_cast<int>(node->folders.size()) + OwnItemCount(*node) + leftAloneRow;
}

int PlanModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

bool PlanModel::hasChildren(const QModelIndex& parent) const {
    if (parent.column() > 0) {
        return false;
    }
    const Node* node = NodeOf(parent);
    if (node == nullptr) {
        return false;
    }
    // Answered from the range rather than from rowCount, which is 0 until the folder is fetched; a
    // view would otherwise offer no way to expand it.
    return node->kind == Node::Kind::LeftAlone ? m_plan.leftAloneCount() > 0
                                               : node->end > node->begin;
}

bool PlanModel::canFetchMore(const QModelIndex& parent) const {
    const Node* node = NodeOf(parent);
    return node != nullptr && !node->fetched;
}

void PlanModel::fetchMore(const QModelIndex& parent) {
    Node* node = NodeOf(parent);
    if (node == nullptr || node->fetched) {
        return;
    }
    Children children = FindChildren(*node);
    const std::size_t rows = children.folders.size() + (children.ownItemsEnd - node->begin);
    // Without rows there is nothing to announce, and the last row passed to beginInsertRows would
    // be -1.
    if (rows == 0) {
        Adopt(*node, std::move(children));
        return;
    }
    // The rows are counted and announced before Adopt makes them visible, as Qt requires; the last
    // row is inclusive.
    beginInsertRows(parent, 0, static_cast<int>(rows) - 1);
    Adopt(*node, std::move(children));
    endInsertRows();
}

Qt::ItemFlags PlanModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant PlanModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case NameColumn:
            return tr("Name");
        case ItemsColumn:
            return tr("Items");
        case DestinationColumn:
            return tr("Goes to");
        case NoteColumn:
            return tr("Note");
        default:
            return {};
    }
}

std::optional<PlannedMove> PlanModel::MoveAt(const QModelIndex& index) const {
    if (!index.isValid() || NodeOf(index) != nullptr) {
        return std::nullopt;
    }
    const Node* parent = static_cast<const Node*>(index.internalPointer());
    if (parent->kind == Node::Kind::LeftAlone) {
        return std::nullopt;
    }
    const auto row = static_cast<std::size_t>(index.row());
    // Items follow the folders as rows but come first in the node's range, so the folders are
    // taken off: with begin 10 and 2 folders, row 3 is entry 11. NodeOf has ruled out folder rows,
    // so the result does not fall below begin.
    return m_plan.move(m_entries[parent->begin + row - parent->folders.size()].move);
}

QVariant PlanModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    // Only valid as the parent's node, which the two item cases below need; the row's own node, if
    // it has one, comes from NodeOf.
    const Node* parent = static_cast<const Node*>(index.internalPointer());
    if (const Node* node = NodeOf(index)) {
        return FolderData(*node, index.column(), role);
    }
    const auto row = static_cast<std::size_t>(index.row());
    if (parent->kind == Node::Kind::LeftAlone) {
        return LeftAloneData(row, index.column(), role);
    }
    return ItemData(m_entries[parent->begin + row - parent->folders.size()], index.column(), role);
}

QVariant PlanModel::FolderData(const Node& node, int column, int role) const {
    const bool leftAlone = node.kind == Node::Kind::LeftAlone;
    // The length of the range covers all levels below the folder, and is known before any of them
    // is fetched.
    const std::size_t count = leftAlone ? m_plan.leftAloneCount() : node.end - node.begin;
    if (role == Qt::DecorationRole && column == NameColumn) {
        return StandardIcon(leftAlone ? QStyle::SP_FileDialogInfoView : QStyle::SP_DirIcon);
    }
    if (role == Qt::TextAlignmentRole && column == ItemsColumn) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (column) {
        case NameColumn:
            return leftAlone ? tr("Left where they are") : Text(node.name);
        case ItemsColumn:
            return Count(count);
        case NoteColumn:
            // Looked up by the full path, not the name, since a 3 may exist under several years.
            if (!leftAlone && m_foldersToMake.contains(node.path)) {
                return tr("new folder");
            }
            return {};
        default:
            return {};
    }
}

QString PlanModel::ArrivalNote(Arrival arrival) {
    switch (arrival) {
        case Arrival::Merge:
            return tr("merged into the folder there");
        case Arrival::Replaces:
            return tr("replaces the file there");
        case Arrival::KeptBoth:
            return tr("keep both");
        case Arrival::AlreadyThere:
            return tr("already in the archive");
        // A plain arrival has no note; callers test for the empty text.
        case Arrival::Plain:
            break;
    }
    return {};
}

QString PlanModel::WithClockShift(const QString& note, std::int64_t shiftSeconds) {
    if (shiftSeconds == 0) {
        return note;
    }
    const QString shifted =
        tr("clock shifted %1").arg(QString::fromStdString(ClockShiftText(shiftSeconds)));
    // Both facts are kept: an item that is kept twice and had its clock corrected reads "keep
    // both; clock shifted" with the amount.
    return note.isEmpty() ? shifted : note + QStringLiteral("; ") + shifted;
}

QVariant PlanModel::ItemData(const Entry& entry, int column, int role) const {
    const PlannedMove move = m_plan.move(entry.move);
    if (role == Qt::DecorationRole) {
        if (column == NameColumn) {
            return StandardIcon(move.isFolder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
        }
        // A failure outranks a taken name, in the same order as in MoveNote, so icon and text tell
        // the same thing.
        if (column == NoteColumn && (move.failure || move.nameTaken)) {
            return StandardIcon(move.failure ? QStyle::SP_MessageBoxCritical
                                             : QStyle::SP_MessageBoxWarning);
        }
        return {};
    }
    // The tooltip gives the same text as the cell, so a path cut off by a narrow column can still
    // be read in full.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    switch (column) {
        case NameColumn:
            return Text(move.from);
        case DestinationColumn:
            return Text(move.to);
        case NoteColumn: {
            const QString note = MoveNote(move);
            // An empty note becomes an invalid value, which Qt takes as no data, so no empty
            // tooltip is offered.
            return note.isEmpty() ? QVariant() : QVariant(note);
        }
        default:
            return {};
    }
}

QString PlanModel::MoveNote(const PlannedMove& move) const {
    QString note;
    // Only one of the three is told: how an item arrives and its clock shift are left out when it
    // cannot be placed or its name is taken.
    if (move.failure) {
        note = tr("cannot be placed: %1").arg(CauseDisplayText(move.failure));
    } else if (move.nameTaken) {
        note = tr("name taken");
    } else {
        note = WithClockShift(ArrivalNote(move.arrival), move.clockShiftSeconds);
    }
    // The date source is added whatever came before, as in "name taken; date from file name", or
    // stands alone after an empty note.
    if (move.dateSource) {
        const QString date = DateSourceNote(*move.dateSource);
        note = note.isEmpty() ? date : tr("%1; %2").arg(note, date);
    }
    return note;
}

QString PlanModel::DateSourceNote(DateSource source) const {
    switch (source) {
        case DateSource::Embedded:
            return tr("date taken from the file");
        case DateSource::Sidecar:
            return tr("date from the export's JSON file");
        case DateSource::Name:
            return tr("date from file name");
        case DateSource::Modified:
            return tr("date from modification time");
    }
    return {};
}

QVariant PlanModel::LeftAloneData(std::size_t index, int column, int role) const {
    // The left-alone node has no subfolders, so the row is directly the position in the plan, and
    // these items keep the plan's order.
    const LeftAloneItem item = m_plan.leftAlone(index);
    if (role == Qt::DecorationRole && column == NameColumn) {
        return StandardIcon(QStyle::SP_FileIcon);
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    if (column == NameColumn) {
        return Text(item.path);
    }
    if (column != NoteColumn) {
        return {};
    }
    switch (item.reason) {
        case LeftAloneReason::Newer:
            return tr("newer than the run");
        case LeftAloneReason::GroupFolder:
            return tr("a group folder of an earlier sort");
        case LeftAloneReason::SubfolderMode:
            return tr("a subfolder, which stays as SubFolder says");
        case LeftAloneReason::NoGroup:
            return tr("no group folder to go to");
        case LeftAloneReason::Unreadable:
            // The only reason that also reads the item's error; the others say all there is to
            // say.
            return tr("could not be read: %1").arg(CauseDisplayText(item.error));
        case LeftAloneReason::Junk:
            return tr("junk, which stays behind");
        case LeftAloneReason::WithMainFile:
            return tr("a sidecar, which stays with its photo or video");
    }
    return {};
}

}  // namespace norvane
