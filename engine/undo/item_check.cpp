#include "engine/undo/item_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "engine/sys/open_files.h"
#include "engine/transfer/transfer.h"
#include "engine/undo/copy_remnant.h"

namespace norvane::undo {
namespace {

UndoItemState StateFor(std::error_code error) {
    return error == TransferError::NotAFolderOnPath ? UndoItemState::NotAFolderOnPath
                                                    : UndoItemState::Failed;
}

// The copy a move across file systems makes keeps the size and the
// modification time; its device and inode are new.
bool LooksLikeCopyOf(const ItemIdentity& item, const struct stat& other) {
    const ItemIdentity copy = ItemIdentityOf(other);
    if (item.isFolder || copy.isFolder) {
        return item.isFolder && copy.isFolder;
    }
    return copy.size == item.size && copy.modifiedNs == item.modifiedNs;
}

// What the run's own move across file systems published where it puts the
// item: a copy with the item's kind and modification time (and size, for a
// file). A folder the run merged into is not one: what the merge put into it
// gave it a new modification time.
bool IsRunsCopy(const ItemIdentity& item, const struct stat& other) {
    const ItemIdentity copy = ItemIdentityOf(other);
    return copy.isFolder == item.isFolder && copy.modifiedNs == item.modifiedNs &&
           (item.isFolder || copy.size == item.size);
}

// Nothing where the run put the item: it is back already (an earlier undo
// was cut off after moving it), or gone.
void CheckWhenAbsent(HolderFolders& holders, const MovedEntry& entry, bool halfMoved,
                     ItemCheck& check) {
    // `holders` are those of the old names here.
    check.state = UndoItemState::Missing;
    std::shared_ptr<const UniqueFd> folder;
    std::string name;
    struct stat status {};
    if (!holders.Open(entry.original, folder, name) &&
        ::fstatat(folder->get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        (SameItem(entry.identity, status) ||
         (halfMoved && LooksLikeCopyOf(entry.identity, status)))) {
        check.state = UndoItemState::AlreadyBack;
    }
}

}  // namespace

std::error_code OpenHolder(int root, const std::string& relative, UniqueFd& folder,
                           std::string& name) {
    const transfer::SplitPath split = transfer::Split(relative);
    if (split.levels.empty() || split.absolute) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    folder.Reset(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (!folder.valid()) {
        return LastError();
    }
    for (std::size_t level = 0; level + 1 < split.levels.size(); ++level) {
        if (split.levels[level] == "..") {
            return std::make_error_code(std::errc::invalid_argument);
        }
        UniqueFd next;
        if (auto error = transfer::EnterLevel(folder.get(), split.levels[level], false, next)) {
            return error;
        }
        folder = std::move(next);
    }
    name = split.levels.back();
    if (name == "..") {
        return std::make_error_code(std::errc::invalid_argument);
    }
    return {};
}

std::shared_ptr<const UniqueFd> NoFolder() {
    static const std::shared_ptr<const UniqueFd> none = std::make_shared<const UniqueFd>();
    return none;
}

HolderFolders::HolderFolders(int root)
    : m_root(root), m_mostKept(ShareOfOpenFileLimit(4, 16, 4096)) {}

const HolderFolders::Kept* HolderFolders::Find(const std::string& holder) {
    const auto found = m_open.find(holder);
    if (found == m_open.end()) {
        return nullptr;
    }
    found->second.lastUse = ++m_useClock;
    return &found->second;
}

void HolderFolders::Keep(const std::string& holder, std::shared_ptr<const UniqueFd> fd) {
    if (m_open.size() >= m_mostKept) {
        // The least recently used quarter goes, so that finding it is rare work.
        std::vector<std::uint64_t> uses;
        uses.reserve(m_open.size());
        for (const auto& [path, kept] : m_open) {
            uses.push_back(kept.lastUse);
        }
        const auto cut = uses.begin() + static_cast<std::ptrdiff_t>(uses.size() / 4);
        std::nth_element(uses.begin(), cut, uses.end());
        const std::uint64_t oldestKept = *cut;
        std::erase_if(
            m_open, [oldestKept](const auto& entry) { return entry.second.lastUse < oldestKept; });
    }
    m_open.insert_or_assign(holder, Kept{std::move(fd), ++m_useClock});
}

std::error_code HolderFolders::Open(const std::string& relative,
                                    std::shared_ptr<const UniqueFd>& folder, std::string& name) {
    const transfer::SplitPath split = transfer::Split(relative);
    if (split.levels.empty() || split.absolute) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    for (const std::string& level : split.levels) {
        if (level == "..") {
            return std::make_error_code(std::errc::invalid_argument);
        }
    }
    name = split.levels.back();
    const std::size_t holderLevels = split.levels.size() - 1;
    std::vector<std::string> holders(holderLevels + 1);  // [i]: the first i levels
    for (std::size_t i = 1; i <= holderLevels; ++i) {
        holders[i] = i == 1 ? split.levels[0] : holders[i - 1] + "/" + split.levels[i - 1];
    }
    // The deepest folder on the way that is open already ("" is the sorted
    // folder itself).
    std::size_t opened = holderLevels + 1;
    const Kept* kept = nullptr;
    while (opened > 0 && (kept = Find(holders[opened - 1])) == nullptr) {
        --opened;
    }
    std::shared_ptr<const UniqueFd> level;
    if (kept != nullptr) {
        level = kept->fd;
        --opened;
    } else {
        auto root = std::make_shared<UniqueFd>(::fcntl(m_root, F_DUPFD_CLOEXEC, 0));
        if (!root->valid()) {
            return LastError();
        }
        Keep(holders[0], root);
        level = std::move(root);
    }
    for (; opened < holderLevels; ++opened) {
        auto next = std::make_shared<UniqueFd>();
        if (auto error = transfer::EnterLevel(level->get(), split.levels[opened], false, *next)) {
            return error;
        }
        Keep(holders[opened + 1], next);
        level = std::move(next);
    }
    folder = std::move(level);
    return {};
}

ItemCheck CheckItem(HolderFolders& holders, const MovedEntry& entry, bool halfMoved) {
    return CheckItem(holders, holders, entry, halfMoved);
}

ItemCheck CheckItem(HolderFolders& placedHolders, HolderFolders& originalHolders,
                    const MovedEntry& entry, bool halfMoved) {
    ItemCheck check;
    std::error_code error =
        placedHolders.Open(entry.placedAt, check.placedFolder, check.placedName);
    if (!error && ::fstatat(check.placedFolder->get(), check.placedName.c_str(), &check.status,
                            AT_SYMLINK_NOFOLLOW) != 0) {
        error = LastError();
    }
    if (error == std::errc::no_such_file_or_directory) {
        CheckWhenAbsent(originalHolders, entry, halfMoved, check);
        return check;
    }
    if (error) {
        check.state = StateFor(error);
        check.cause = error;
        return check;
    }
    // Where a move was cut off, the item where the run put it may be a copy
    // with an inode of its own; it is told from the item only by what is at
    // the old name.
    const bool placedIsTheItem = SameItem(entry.identity, check.status);
    if (!placedIsTheItem && !halfMoved) {
        check.state = UndoItemState::Changed;
        return check;
    }
    if (auto holderError =
            originalHolders.Open(entry.original, check.originalFolder, check.originalName)) {
        check.state = StateFor(holderError);
        check.cause = holderError;
        return check;
    }
    struct stat taken {};
    if (::fstatat(check.originalFolder->get(), check.originalName.c_str(), &taken,
                  AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            check.state = UndoItemState::Failed;
            check.cause = LastError();
            return check;
        }
        // Only the run's copy is left: the move was cut off after the item
        // at the old name went.
        check.state = placedIsTheItem || IsRunsCopy(entry.identity, check.status)
                          ? UndoItemState::GoesBack
                          : UndoItemState::Changed;
        return check;
    }
    if (!placedIsTheItem && SameItem(entry.identity, taken)) {
        // The run published its copy and was cut off before the item at the
        // old name was all removed. A folder's remnant is compared item by
        // item as it is removed.
        check.sourceLeftBehind =
            IsRunsCopy(entry.identity, check.status) &&
            (S_ISDIR(taken.st_mode) ||
             SameNonFolder(check.placedFolder->get(), check.placedName, check.status,
                           check.originalFolder->get(), check.originalName, taken));
        check.state = check.sourceLeftBehind ? UndoItemState::GoesBack : UndoItemState::Changed;
        return check;
    }
    // An undo cut off moving the item back had published its copy at the
    // old name. A folder's remnant is compared item by item as it is removed.
    check.copyAlreadyBack =
        halfMoved && !SameFile(taken, check.status) && LooksLikeCopyOf(entry.identity, taken) &&
        (S_ISDIR(taken.st_mode) ||
         SameNonFolder(check.placedFolder->get(), check.placedName, check.status,
                       check.originalFolder->get(), check.originalName, taken));
    if (check.copyAlreadyBack) {
        check.state = UndoItemState::GoesBack;
    } else {
        check.state = placedIsTheItem ? UndoItemState::NameTaken : UndoItemState::Changed;
    }
    return check;
}

}  // namespace norvane::undo
