#pragma once

// Real folders for tests: a temporary directory removed at the end, files with
// chosen contents and time stamps, and a listing of a whole tree to compare.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace norvane::testing {

// A fresh directory under $TMPDIR (or /tmp, or `parent`), removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir();
    explicit TempDir(const std::string& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // path() + "/" + relative
    std::string operator/(const std::string& relative) const;

private:
    std::string m_path;
};

// Creates missing parent folders, then the file with `contents`.
void WriteFile(const std::string& path, const std::string& contents = {});
std::string ReadFile(const std::string& path);
void MakeFolders(const std::string& path);

// Local calendar time to seconds since 1970 (mktime, DST decided by the date).
std::int64_t LocalSeconds(int year, int month, int day, int hour = 12, int minute = 0,
                          int second = 0);

// Sets modification and access time (nanoseconds 0) without following links.
void SetTimes(const std::string& path, std::int64_t modified, std::int64_t accessed);
void SetTimes(const std::string& path, std::int64_t both);

struct stat LStat(const std::string& path);

// Every entry below `root`, as sorted relative paths; folders end with '/',
// links are shown as "name -> target". The root itself is not listed.
std::vector<std::string> ListTree(const std::string& root);

// Replaces TZ and re-reads it; the old value comes back at destruction.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool m_hadOld = false;
    std::string m_old;
};

}  // namespace norvane::testing
