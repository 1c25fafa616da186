/*
 * Turns a typed folder path into an absolute one and decides whether its contents may be sorted,
 * with a refusal kind and a sentence for the user when they may not. CheckInputFolder prepares the
 * path; CheckFolder then examines it once and tests that result against the protected folders, the
 * first match deciding. Folders are compared by device and inode rather than by spelling, so a
 * link or a second path to a protected folder is recognised too.
 */
#include "engine/input/input_folder_check.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <string_view>
#include <system_error>

#include "engine/sys/home_folder.h"

namespace norvane {
namespace {

// The top-level folders of the system itself; "/lib*" is matched by name.
constexpr std::array<const char*, 14> kSystemFolders = {"/bin", "/boot", "/dev", "/proc", "/etc",
                                                        "/opt", "/root", "/run", "/sbin", "/srv",
                                                        "/sys", "/tmp",  "/usr", "/var"};

// Hold every user's home folder, or every mounted drive: the folders
// themselves, not the folders below them.
constexpr std::array<const char*, 1> kHomesFolders = {"/home"};
constexpr std::array<const char*, 2> kMountsFolders = {"/mnt", "/media"};

// Bounds the look through a user database served from a network directory.
constexpr int kMostAccountsLookedAt = 100000;

// Guards the climb from the home folder to "/" against a file system that
// never says it has reached its top.
constexpr int kMostLevelsAboveHome = 4096;

// An inode number is unique only within its device, so both must agree.
bool SameFolder(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// stat follows links on the candidate as well: where "/bin" is a link to "/usr/bin", the folder
// "/usr/bin" matches "/bin". A candidate that does not exist is simply no match.
bool IsFolderAt(const std::string& path, const struct stat& folder) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && SameFolder(status, folder);
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string ErrorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

InputFolderCheck Refuse(std::string folder, InputRefusal refusal, std::string reason) {
    return {std::move(folder), refusal, std::move(reason)};
}

// A lone "/" is kept, since emptying it would lose the root: "/photos//" becomes "/photos" and
// "//" becomes "/".
std::string DropTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string ExpandHome(const std::string& path) {
    if (path != "~" && path.rfind("~/", 0) != 0) {
        return path;  // "~name" is somebody else's home, which the dialog does not look up
    }
    const std::string home = HomeFolder();
    // Dropping only the "~" keeps the slash after it: with the home "/home/alice", "~/Pictures"
    // becomes "/home/alice/Pictures". When no home is known the text stays as typed and is then
    // treated as a relative path.
    return home.empty() ? path : home + path.substr(1);
}

bool EndsWithDots(const std::string& path) {
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole text is taken as
    // the last name.
    const std::string_view last = std::string_view(path).substr(path.rfind('/') + 1);
    return last == "." || last == "..";
}

// Matches the listed folders themselves and not what lies below them: "/var" is caught here,
// "/var/data" is not unless it is the same folder as a listed one.
bool IsSystemFolder(const struct stat& folder) {
    for (const char* systemFolder : kSystemFolders) {
        if (IsFolderAt(systemFolder, folder)) {
            return true;
        }
    }
    // Names such as "lib", "lib32" and "lib64" differ between systems, so the root is listed to
    // find those present. If it cannot be opened, only the fixed list counts.
    DIR* root = ::opendir("/");
    if (root == nullptr) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(root)) {
        if (std::string_view(entry->d_name).rfind("lib", 0) == 0 &&
            IsFolderAt(std::string("/") + entry->d_name, folder)) {
            found = true;
            break;
        }
    }
    ::closedir(root);
    return found;
}

template <std::size_t Count>
bool IsOneOf(const std::array<const char*, Count>& folders, const struct stat& folder) {
    for (const char* candidate : folders) {
        if (IsFolderAt(candidate, folder)) {
            return true;
        }
    }
    return false;
}

// Whether `folder` is the home folder of any account in the user database,
// so that root sorting "/home/alice" is refused as alice herself would be.
// A home folder that is mounted on demand is not mounted for the look.
bool IsSomeUsersHome(const struct stat& folder) {
    // The C library keeps one position in the user database for the whole process. setpwent
    // rewinds it and endpwent closes it, so no other code may step through the database during
    // this loop.
    bool found = false;
    ::setpwent();
    for (int looked = 0; !found && looked < kMostAccountsLookedAt; ++looked) {
        const struct passwd* account = ::getpwent();
        if (account == nullptr) {
            break;
        }
        struct stat home {};
        // The order of the tests matters: the pointer is checked before its first character is
        // read, and entries without an absolute path are dropped before any lookup. The first
        // match ends the loop.
        found = account->pw_dir != nullptr && account->pw_dir[0] == '/' &&
                ::fstatat(AT_FDCWD, account->pw_dir, &home, AT_NO_AUTOMOUNT) == 0 &&
                SameFolder(home, folder);
    }
    ::endpwent();
    return found;
}

// Climbs from the home folder to "/" by "..", so links and mounts on the way
// count as the system sees them.
bool IsAboveHome(const std::string& home, const struct stat& folder) {
    // O_PATH gives a descriptor that is good for fstat and openat without needing read permission
    // on the folder.
    int current = ::open(home.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat currentStatus {};
    if (current < 0 || ::fstat(current, &currentStatus) != 0) {
        if (current >= 0) {
            ::close(current);
        }
        return false;
    }
    bool above = false;
    for (int level = 0; level < kMostLevelsAboveHome && !above; ++level) {
        // The parent is opened relative to `current`, so `current` can be closed only afterwards.
        const int parent = ::openat(current, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat parentStatus {};
        // At the top of the file system ".." leads back to the same folder, so an unchanged
        // identity means that the climb is over.
        const bool climbed = parent >= 0 && ::fstat(parent, &parentStatus) == 0 &&
                             !SameFolder(parentStatus, currentStatus);
        ::close(current);
        // `parent` is -1 if the open failed; the loop then ends, and the check after it keeps -1
        // from being closed.
        current = parent;
        if (!climbed) {
            break;
        }
        // Only parents are compared, never the home folder itself: from "/home/alice" the climb
        // tests "/home" and then "/".
        above = SameFolder(parentStatus, folder);
        currentStatus = parentStatus;
    }
    if (current >= 0) {
        ::close(current);
    }
    return above;
}

InputFolderCheck CheckFolder(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // Saved at once, because building the message strings could change errno.
        const int error = errno;
        if (error == ENOENT) {
            return Refuse(path, InputRefusal::Missing, Quoted(path) + " does not exist.");
        }
        // This error comes when a level before the last is not a folder, as in "/photos/a.jpg/x".
        if (error == ENOTDIR) {
            return Refuse(path, InputRefusal::NotAFolder, Quoted(path) + " is not a folder.");
        }
        return Refuse(path, InputRefusal::Unusable,
                      Quoted(path) + " cannot be used: " + ErrorText(error) + ".");
    }
    if (!S_ISDIR(status.st_mode)) {
        return Refuse(path, InputRefusal::NotAFolder, Quoted(path) + " is not a folder.");
    }
    // Tested before the rest because "/" also lies above the home folder and would otherwise get
    // the AboveHome message.
    if (IsFolderAt("/", status)) {
        return Refuse(path, InputRefusal::Root,
                      Quoted(path) +
                          " is the top of the file system: sorting it would scramble the whole"
                          " system. Choose the folder that holds the files to sort.");
    }
    const std::string home = HomeFolder();
    if (!home.empty() && IsFolderAt(home, status)) {
        return Refuse(path, InputRefusal::Home,
                      Quoted(path) +
                          " is your home folder: sorting it would scramble your settings and"
                          " hidden files. Choose a folder inside it.");
    }
    if (!home.empty() && IsAboveHome(home, status)) {
        return Refuse(path, InputRefusal::AboveHome,
                      Quoted(path) +
                          " holds your home folder: sorting it would scramble your home folder"
                          " with everything else. Choose a folder inside your home folder.");
    }
    if (IsSystemFolder(status)) {
        return Refuse(path, InputRefusal::SystemFolder,
                      Quoted(path) +
                          " is a system folder: sorting it would break the system. Choose a"
                          " folder of your own.");
    }
    // When the user's own home lies in "/home", the AboveHome test has already answered; this one
    // catches "/home" for an account whose home is elsewhere, such as root.
    if (IsOneOf(kHomesFolders, status)) {
        return Refuse(path, InputRefusal::HomesFolder,
                      Quoted(path) +
                          " holds the home folders of the users: sorting it would scramble every"
                          " one of them. Choose a folder inside your home folder.");
    }
    if (IsOneOf(kMountsFolders, status)) {
        return Refuse(path, InputRefusal::MountsFolder,
                      Quoted(path) +
                          " is where drives are mounted: sorting it would scramble every drive"
                          " mounted there. Choose a folder on the drive itself.");
    }
    // Comes last because it may step through up to 100000 accounts, and the user's own home has
    // already had its own message.
    if (IsSomeUsersHome(status)) {
        return Refuse(path, InputRefusal::UserHome,
                      Quoted(path) +
                          " is the home folder of a user of this system: sorting it would"
                          " scramble that user's settings and hidden files. Choose a folder"
                          " inside it.");
    }
    return {path, InputRefusal::None, {}};
}

}  // namespace

// Refusals made here carry the text as typed, while those from CheckFolder carry the absolute path
// it examined.
InputFolderCheck CheckInputFolder(const std::string& typed, const InputPathRules& rules) {
    if (typed.empty()) {
        return Refuse(typed, InputRefusal::Empty, "No folder was given.");
    }
    std::string path = rules.expandHome ? ExpandHome(typed) : typed;
    if (path.front() != '/') {
        if (!rules.relativeFromWorkingFolder) {
            return Refuse(typed, InputRefusal::Relative, kFullPathNeededText);
        }
        // Given a null buffer, getcwd allocates one of the length needed, which has to be released
        // with free.
        std::unique_ptr<char, decltype(&::free)> working(::getcwd(nullptr, 0), &::free);
        if (!working) {
            return Refuse(typed, InputRefusal::WorkingFolderUnknown,
                          "The working folder cannot be read: " + ErrorText(errno) + ".");
        }
        // From "/data" the name "photos" becomes "/data/photos". From "/" it first becomes
        // "//photos", and the next step removes the extra slash.
        path = DropTrailingSlashes(working.get()) + "/" + path;
        if (path.rfind("//", 0) == 0) {
            path.erase(0, 1);  // the working folder was "/"
        }
    }
    // The slashes go before the test for dots, so that "/photos/../" is seen to end in "..".
    path = DropTrailingSlashes(std::move(path));
    if (EndsWithDots(path)) {
        // "." and ".." have no name of their own to put "backup" after. When
        // there is no real path, the check below says why.
        std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
        if (real) {
            path = real.get();
        }
    }
    return CheckFolder(path);
}

}  // namespace norvane
