/*
 * Builds real files and folders for a test, reads them back and clears them away. A TempDir gives
 * the root under which the free functions write contents, set times and list entries, and its
 * destructor removes the tree. Failed system calls become exceptions carrying errno, but clean-up
 * in the destructor ignores errors. ScopedTimeZone sets the zone that LocalSeconds calculates in,
 * so it must be alive before that call.
 */
#include "tests/support/temp_tree.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace norvane::testing {
namespace fs = std::filesystem;

namespace {

// Takes the cause from errno, so call it straight after the failure, before another call can
// overwrite it.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path);
}

// A TMPDIR that is set but empty counts as unset.
std::string DefaultParent() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

}  // namespace

TempDir::TempDir() : TempDir(DefaultParent()) {}

TempDir::TempDir(const std::string& parent) {
    std::string pattern = parent + "/norvane-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer;
    // afterwards pattern holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        Fail("mkdtemp", pattern);
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may leave read-only folders behind; open them up so removal works.
    for (auto it = fs::recursive_directory_iterator(m_path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // is_directory follows links, so the second test keeps a link from changing permissions on
        // a folder outside the tree. The iterator enters a folder only on the next increment,
        // after it has been opened up.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(m_path, ignored);
}

std::string TempDir::operator/(const std::string& relative) const {
    return m_path + "/" + relative;
}

void MakeFolders(const std::string& path) {
    fs::create_directories(path);
}

void WriteFile(const std::string& path, const std::string& contents) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        Fail("cannot write", path);
    }
    out << contents;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail("cannot read", path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm fields{};
    // struct tm counts years from 1900 and months from 0: March 2011 becomes 111 and 2.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&fields));
}

void SetTimes(const std::string& path, std::int64_t modified, std::int64_t accessed) {
    // utimensat wants the access time first, the reverse of this function's parameters.
    struct timespec times[2] = {{static_cast<time_t>(accessed), 0},
                                {static_cast<time_t>(modified), 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        Fail("utimensat", path);
    }
}

void SetTimes(const std::string& path, std::int64_t both) {
    SetTimes(path, both, both);
}

struct stat LStat(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        Fail("lstat", path);
    }
    return info;
}

std::vector<std::string> ListTree(const std::string& root) {
    std::vector<std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        std::string relative = it->path().lexically_relative(root).string();
        // Links are tested first because is_directory would follow them and show a linked folder
        // as a plain one. The iterator does not descend into linked folders by default.
        if (it->is_symlink()) {
            relative += " -> " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            relative += "/";
        }
        entries.push_back(relative);
    }
    // Directory order is unspecified; sorting lets two listings be compared directly.
    std::sort(entries.begin(), entries.end());
    return entries;
}

ScopedTimeZone::ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
        m_hadOld = true;
        // Copied now, since the setenv below may invalidate the pointer from getenv.
        m_old = old;
    }
    ::setenv("TZ", zone, 1);
    ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (m_hadOld) {
        ::setenv("TZ", m_old.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

}  // namespace norvane::testing
