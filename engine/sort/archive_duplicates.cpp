#include "engine/sort/archive_duplicates.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>

#include "engine/core/content_hash.h"
#include "engine/core/part_names.h"
#include "engine/core/unique_fd.h"
#include "engine/sort/junk_names.h"
#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

constexpr std::size_t kComparePiece = std::size_t{1} << 20;

// Opens the group folder below the archive, level by level and never
// through a link, without making anything; ENOENT when it is not there.
std::error_code OpenGroup(int archiveFd, std::string_view groupPath, UniqueFd& group) {
    UniqueFd at(::fcntl(archiveFd, F_DUPFD_CLOEXEC, 0));
    if (!at.valid()) {
        return LastError();
    }
    std::size_t start = 0;
    while (start < groupPath.size()) {
        std::size_t end = groupPath.find('/', start);
        if (end == std::string_view::npos) {
            end = groupPath.size();
        }
        if (end > start) {
            UniqueFd next;
            const std::string level(groupPath.substr(start, end - start));
            if (auto error = transfer::EnterLevel(at.get(), level, false, next)) {
                return error;
            }
            at = std::move(next);
        }
        start = end + 1;
    }
    group = std::move(at);
    return {};
}

// Reads up to `size` bytes, fewer only at the end of the file.
ssize_t ReadFully(int fd, char* data, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t read = ::read(fd, data + got, size - got);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            return -1;
        }
        if (read == 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    return static_cast<ssize_t>(got);
}

// Opens a file for reading without moving its access time where the
// system allows, and never through a link.
UniqueFd OpenToRead(int folder, const std::string& name) {
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    UniqueFd file(::openat(folder, name.c_str(), kFlags | O_NOATIME));
    if (!file.valid() && errno == EPERM) {
        file.Reset(::openat(folder, name.c_str(), kFlags));
    }
    return file;
}

// Whether the two open files hold the same bytes to their ends.
bool SameBytes(int a, int b, std::vector<char>& left, std::vector<char>& right,
               std::uint64_t& bytesRead, std::error_code& error) {
    for (;;) {
        const ssize_t gotLeft = ReadFully(a, left.data(), left.size());
        const ssize_t gotRight = ReadFully(b, right.data(), right.size());
        if (gotLeft < 0 || gotRight < 0) {
            error = LastError();
            return false;
        }
        bytesRead += static_cast<std::uint64_t>(gotLeft + gotRight);
        if (gotLeft != gotRight ||
            std::memcmp(left.data(), right.data(), static_cast<std::size_t>(gotLeft)) != 0) {
            return false;
        }
        if (gotLeft == 0) {
            return true;
        }
    }
}

// The checksum of a whole open file, read from where it stands.
std::optional<std::uint64_t> ChecksumOf(int fd, std::vector<char>& buffer, std::uint64_t& bytesRead,
                                        std::error_code& error) {
    ContentHash checksum;
    for (;;) {
        const ssize_t got = ReadFully(fd, buffer.data(), buffer.size());
        if (got < 0) {
            error = LastError();
            return std::nullopt;
        }
        if (got == 0) {
            return checksum.Value();
        }
        bytesRead += static_cast<std::uint64_t>(got);
        checksum.Add(buffer.data(), static_cast<std::size_t>(got));
    }
}

}  // namespace

ArchiveDuplicates::Group& ArchiveDuplicates::Listed(std::string_view groupPath, int groupFd) {
    Group& group = m_groups[std::string(groupPath)];
    if (group.listed) {
        return group;
    }
    group.listed = true;
    std::vector<std::string> names;
    if (transfer::ListFolder(groupFd, names)) {
        return group;
    }
    for (std::string& name : names) {
        if (IsTransferPart(name)) {
            continue;  // an unfinished copy is no file of the archive's
        }
        struct stat status {};
        if (::fstatat(groupFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode)) {
            group.bySize.emplace(static_cast<std::uint64_t>(status.st_size),
                                 Candidate{std::move(name), std::nullopt});
        }
    }
    return group;
}

namespace {

// The entries of one open folder worth indexing: regular files and real
// folders, neither an unfinished copy nor junk.
template <typename Candidates>
void ListForIndex(int folder, const std::string& below, std::vector<std::string>& folders,
                  Candidates& files) {
    std::vector<std::string> names;
    if (transfer::ListFolder(folder, names)) {
        return;
    }
    for (const std::string& name : names) {
        struct stat status {};
        if (IsTransferPart(name) ||
            ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            IsJunkName(name, S_ISDIR(status.st_mode))) {
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            folders.push_back(below + name + "/");
        } else if (S_ISREG(status.st_mode)) {
            files.emplace(static_cast<std::uint64_t>(status.st_size),
                          typename Candidates::mapped_type{below + name, std::nullopt});
        }
    }
}

}  // namespace

ArchiveDuplicates::Group& ArchiveDuplicates::WholeArchive() {
    Group& index = m_wholeArchive;
    if (index.listed) {
        return index;
    }
    index.listed = true;
    // A stack of folders still to list, by their paths below the archive:
    // no depth of folders can exhaust the program's stack.
    std::vector<std::string> folders{""};
    while (!folders.empty()) {
        const std::string below = std::move(folders.back());
        folders.pop_back();
        UniqueFd folder;
        if (!OpenGroup(m_archiveFd, below, folder)) {
            ListForIndex(folder.get(), below, folders, index.bySize);
        }
    }
    return index;
}

std::optional<std::string> ArchiveDuplicates::FindSame(std::string_view groupPath, int sourceFd,
                                                       const std::string& name,
                                                       const struct stat& status,
                                                       std::error_code& error) {
    m_lastChecked.reset();
    if (!S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    if (m_scope == Scope::WholeArchive) {
        return FindIn(WholeArchive(), m_archiveFd, sourceFd, name, status, error);
    }
    // A group listed already is opened only when a file there is to be
    // read: most files of an import have no file of their size there, and
    // the others are often told apart by checksums taken before.
    if (const auto known = m_groups.find(std::string(groupPath));
        known != m_groups.end() && known->second.listed) {
        return FindIn(known->second, -1, sourceFd, name, status, error, groupPath);
    }
    UniqueFd groupFd;
    if (const std::error_code opened = OpenGroup(m_archiveFd, groupPath, groupFd)) {
        if (opened != std::errc::no_such_file_or_directory) {
            error = opened;
        }
        return std::nullopt;
    }
    return FindIn(Listed(groupPath, groupFd.get()), groupFd.get(), sourceFd, name, status, error);
}

// A candidate's name is its path below `candidatesFd`: one level in a group
// folder, any number in the whole archive, each entered as a real folder.
std::optional<std::string> ArchiveDuplicates::FindIn(Group& group, int candidatesFd, int sourceFd,
                                                     const std::string& name,
                                                     const struct stat& status,
                                                     std::error_code& error,
                                                     std::string_view groupToOpen) {
    const std::uint64_t size = static_cast<std::uint64_t>(status.st_size);
    const auto [first, last] = group.bySize.equal_range(size);
    if (first == last) {
        return std::nullopt;
    }
    UniqueFd openedGroup;
    // The folder the candidates are in, opened at the first that is read.
    const auto candidates = [&]() -> int {
        if (candidatesFd < 0 && !openedGroup.valid()) {
            if (const std::error_code opened = OpenGroup(m_archiveFd, groupToOpen, openedGroup)) {
                if (opened != std::errc::no_such_file_or_directory) {
                    error = opened;
                }
                return -1;
            }
        }
        return candidatesFd >= 0 ? candidatesFd : openedGroup.get();
    };
    // Made once for the run: a buffer per comparison would cost more than
    // reading a small file.
    const std::size_t piece = std::min<std::size_t>(
        kComparePiece, std::max<std::size_t>(static_cast<std::size_t>(status.st_size), 1));
    if (m_left.size() < piece) {
        m_left.resize(piece);
        m_right.resize(piece);
    }
    const UniqueFd source = OpenToRead(sourceFd, name);
    if (!source.valid()) {
        error = LastError();
        return std::nullopt;
    }
    // Several files of the size (small files often share one): checksums
    // first, so each file there is read once however many are compared.
    // So too where the one file there has a checksum already (taken of it
    // when it arrived): it need not be read to differ.
    const bool several = std::next(first) != last || first->second.checksum.has_value();
    std::optional<std::uint64_t> sourceChecksum;
    if (several && !(sourceChecksum = ChecksumOf(source.get(), m_left, m_bytesCompared, error))) {
        return std::nullopt;
    }
    if (sourceChecksum) {
        m_lastChecked = {size, *sourceChecksum};
    }
    for (auto candidate = first; candidate != last; ++candidate) {
        if (several && candidate->second.checksum &&
            *candidate->second.checksum != *sourceChecksum) {
            continue;  // known to differ, not opened again
        }
        const int candidatesHere = candidates();
        if (candidatesHere < 0) {
            return std::nullopt;  // the group folder went (or the error says why)
        }
        const std::string& path = candidate->second.path;
        const std::size_t slash = path.rfind('/');
        UniqueFd holding;
        if (slash != std::string::npos &&
            OpenGroup(candidatesHere, std::string_view(path).substr(0, slash), holding)) {
            continue;  // gone since it was listed
        }
        const UniqueFd there =
            OpenToRead(slash == std::string::npos ? candidatesHere : holding.get(),
                       slash == std::string::npos ? path : path.substr(slash + 1));
        if (!there.valid()) {
            error = LastError();
            return std::nullopt;
        }
        struct stat thereNow {};
        if (::fstat(there.get(), &thereNow) != 0 || !S_ISREG(thereNow.st_mode) ||
            thereNow.st_size != status.st_size) {
            continue;  // changed since it was listed
        }
        if (several) {
            std::optional<std::uint64_t>& checksum = candidate->second.checksum;
            if (!checksum &&
                !(checksum = ChecksumOf(there.get(), m_right, m_bytesCompared, error))) {
                return std::nullopt;
            }
            if (*checksum != *sourceChecksum) {
                continue;
            }
        }
        if (::lseek(source.get(), 0, SEEK_SET) != 0 || ::lseek(there.get(), 0, SEEK_SET) != 0) {
            error = LastError();
            return std::nullopt;
        }
        if (SameBytes(source.get(), there.get(), m_left, m_right, m_bytesCompared, error)) {
            return path;
        }
        if (error) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool ArchiveDuplicates::HoldsSize(std::string_view groupPath, std::uint64_t size) {
    UniqueFd groupFd;
    if (OpenGroup(m_archiveFd, groupPath, groupFd)) {
        return false;
    }
    return Listed(groupPath, groupFd.get()).bySize.count(size) != 0;
}

void ArchiveDuplicates::NoteArrived(std::string_view groupPath, const std::string& name,
                                    std::uint64_t size) {
    // The checksum of the file last looked for, which is the one arriving
    // (a wrong one could only miss a file there, never find one: a match
    // is always compared in full).
    std::optional<std::uint64_t> checksum;
    if (m_lastChecked && m_lastChecked->first == size) {
        checksum = m_lastChecked->second;
    }
    m_lastChecked.reset();
    if (m_scope == Scope::WholeArchive) {
        if (m_wholeArchive.listed) {
            std::string path(groupPath);
            if (!path.empty() && path.back() != '/') {
                path += '/';
            }
            m_wholeArchive.bySize.emplace(size, Candidate{path + name, checksum});
        }
        return;
    }
    const auto group = m_groups.find(std::string(groupPath));
    if (group != m_groups.end() && group->second.listed) {
        group->second.bySize.emplace(size, Candidate{name, checksum});
    }
}

}  // namespace norvane
