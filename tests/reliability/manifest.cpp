/*
 * Records what a folder tree holds, so that two states of it can be compared. The walk goes down
 * from an open root folder, using descriptors and single names instead of full paths, and stores
 * type, mode, time and content under each relative path. Files are hashed through one shared
 * digest path, which also serves bytes in memory. The remaining functions turn entries and paths
 * into keys or text for comparing and reporting. A read failure becomes a marker text in the
 * entry, while a failing digest setup throws.
 */
#include "tests/reliability/manifest.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace norvane::reliability {
namespace {

// Lets a unique_ptr own the OpenSSL context, so it is freed on early returns and exceptions too.
struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

DigestContext NewSha256() {
    DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("cannot start a SHA-256 digest");
    }
    return context;
}

// Ends the digest: the context takes no more data afterwards unless it is initialised again.
// SHA-256 gives 32 bytes, so 64 characters, high half first: 0xAF becomes "af".
std::string FinishHex(EVP_MD_CTX* context) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest.data(), &length) != 1) {
        throw std::runtime_error("cannot finish a SHA-256 digest");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xFu];
    }
    return hex;
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Tests the type bits of st_mode; sockets and devices end up as Other.
EntryType TypeOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return EntryType::File;
    }
    if (S_ISDIR(mode)) {
        return EntryType::Folder;
    }
    if (S_ISLNK(mode)) {
        return EntryType::Link;
    }
    if (S_ISFIFO(mode)) {
        return EntryType::Fifo;
    }
    return EntryType::Other;
}

std::string ReadLinkAt(int dirFd, const char* name, std::size_t sizeHint) {
    // readlinkat adds no terminating NUL and cuts a longer target without an error, so the
    // returned length decides what is kept. The extra 2 keeps the buffer non-empty when the size
    // hint is 0.
    std::vector<char> buffer(sizeHint + 2);
    const ssize_t length = ::readlinkat(dirFd, name, buffer.data(), buffer.size());
    if (length < 0) {
        return "<unreadable link>";
    }
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// Passing one name at a time relative to dirFd keeps long folder chains clear of the path length
// limit. One descriptor per level stays open during the descent.
void WalkInto(int dirFd, const std::string& prefix, Manifest& manifest) {
    for (const std::string& name : NamesIn(dirFd)) {
        struct stat info {};
        // Describes a link itself, not its target, so a dangling link gets an entry as well.
        if (::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;  // gone while we looked
        }
        ManifestEntry entry;
        entry.type = TypeOf(info.st_mode);
        // Permission bits plus set-user-ID, set-group-ID and sticky; the type is kept apart in
        // entry.type.
        entry.mode = info.st_mode & 07777;
        // Widened before the multiplication so that it runs in 64 bits: 1 s and 5 ns give
        // 1000000005.
        entry.modifiedNs =
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        // Paths carry no leading slash, and the root itself gets no entry.
        const std::string relative = prefix.empty() ? name : prefix + "/" + name;
        switch (entry.type) {
            case EntryType::File:
                entry.size = static_cast<std::uint64_t>(info.st_size);
                entry.sha256 = Sha256OfFile(dirFd, name.c_str());
                break;
            case EntryType::Link:
                entry.size = static_cast<std::uint64_t>(info.st_size);
                entry.linkTarget =
                    ReadLinkAt(dirFd, name.c_str(), static_cast<std::size_t>(info.st_size));
                break;
            default:
                break;
        }
        manifest[relative] = entry;
        if (entry.type == EntryType::Folder) {
            // O_NOFOLLOW keeps the walk inside the tree if the folder has been swapped for a link
            // since fstatat. If the open fails, the folder keeps its entry but has no children
            // listed.
            const int childFd =
                ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd >= 0) {
                FdCloser closer{childFd};
                WalkInto(childFd, relative, manifest);
            }
        }
    }
}

}  // namespace

std::vector<std::string> NamesIn(int dirFd) {
    std::vector<std::string> names;
    // closedir also closes the descriptor behind the stream, so a duplicate is handed over and the
    // caller's dirFd stays usable. The two share one read position, so dirFd should be freshly
    // opened; the walk lists each descriptor once.
    const int listFd = ::dup(dirFd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (dir == nullptr) {
        if (listFd >= 0) {
            ::close(listFd);
        }
        return names;
    }
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        // Keeping "." would make the walk descend into the same folder without end.
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    return names;
}

std::string Sha256OfFile(int dirFd, const char* name) {
    // O_NONBLOCK keeps the open from waiting for a writer if the name is now a FIFO, and
    // O_NOFOLLOW makes a link fail.
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // The angle brackets keep this from being equal to a hex digest.
        return "<unreadable: " + std::string(std::strerror(errno)) + ">";
    }
    FdCloser closer{fd};
    DigestContext context = NewSha256();
    // One buffer per thread: a fresh megabyte per file would be cleared for
    // nothing thousands of times per manifest.
    thread_local std::vector<unsigned char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        // A signal interrupted the read before it got data, so it is simply repeated.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return "<read error: " + std::string(std::strerror(errno)) + ">";
        }
        if (got == 0) {
            break;
        }
        EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got));
    }
    return FinishHex(context.get());
}

// Gives the same text as Sha256OfFile for the same content, so expected bytes can be compared with
// a file.
std::string Sha256OfBytes(std::string_view bytes) {
    DigestContext context = NewSha256();
    EVP_DigestUpdate(context.get(), bytes.data(), bytes.size());
    return FinishHex(context.get());
}

Manifest TakeManifest(const std::string& root) {
    Manifest manifest;
    // A root that cannot be opened gives an empty manifest, just like an empty folder. Unlike the
    // entries below it, the root may itself be a link.
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        return manifest;
    }
    FdCloser closer{rootFd};
    WalkInto(rootFd, "", manifest);
    return manifest;
}

// Leaves out path, mode and time, so an entry keeps its key when it is moved or renamed. Folders
// all share one key.
std::string ContentKey(const ManifestEntry& entry) {
    switch (entry.type) {
        case EntryType::File:
            return "file:" + std::to_string(entry.size) + ":" + entry.sha256;
        case EntryType::Folder:
            return "folder";
        case EntryType::Link:
            return "link:" + entry.linkTarget;
        case EntryType::Fifo:
            return "fifo";
        case EntryType::Other:
            break;
    }
    return "other";
}

std::string Describe(const ManifestEntry& entry) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(entry.mode));
    std::string text;
    switch (entry.type) {
        case EntryType::File:
            // Sixteen digits are enough to tell files apart in a message; comparisons use the full
            // digest.
            text = "file of " + std::to_string(entry.size) + " bytes, sha256 " +
                   entry.sha256.substr(0, 16) + "...";
            break;
        case EntryType::Folder:
            text = "folder";
            break;
        case EntryType::Link:
            text = "link to " + Printable(entry.linkTarget);
            break;
        case EntryType::Fifo:
            text = "fifo";
            break;
        case EntryType::Other:
            text = "special file";
            break;
    }
    return text + ", mode " + mode + ", mtime " + std::to_string(entry.modifiedNs) + " ns";
}

// Looks at each component, so a file inside a temporary folder counts as well. "a/b" is tested as
// "a", then "b"; the prefix in the middle of a name does not count.
bool IsTemporaryPath(std::string_view relativePath) {
    std::size_t start = 0;
    while (start <= relativePath.size()) {
        const std::size_t end = relativePath.find('/', start);
        // For the last component `end` is npos, which substr takes as "to the end".
        const std::string_view component =
            relativePath.substr(start, end == std::string_view::npos ? end : end - start);
        if (component.substr(0, kTemporaryPrefix.size()) == kTemporaryPrefix) {
            return true;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

// Backslashes are doubled so that a name holding the characters \x0A differs from one holding a
// newline, which is shown as \x0A. Bytes from 0x7F up are escaped one by one, valid UTF-8
// included.
std::string Printable(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += c;
        } else if (byte == '\\') {
            out += "\\\\";
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    return out;
}

}  // namespace norvane::reliability
