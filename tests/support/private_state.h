#pragma once

// The state folder (XDG_STATE_HOME), the cache folder (XDG_CACHE_HOME, where
// the desktop's thumbnails are looked for) and the home folder (HOME) of a
// test process, pointed at a fresh temporary folder for the life of the object.
// Whatever the code under test writes where a person's own files would go
// by default (the run log, the run journals) lands there and goes with it;
// child processes inherit the same folders. Every test program makes one
// before its first test.

#include <string>

#include "tests/support/scoped_environment.h"
#include "tests/support/temp_tree.h"

namespace norvane::testing {

class PrivateStateFolders {
public:
    PrivateStateFolders();
    PrivateStateFolders(const PrivateStateFolders&) = delete;
    PrivateStateFolders& operator=(const PrivateStateFolders&) = delete;

    const std::string& stateHome() const { return m_stateHome; }
    const std::string& home() const { return m_home; }

private:
    TempDir m_dir;
    std::string m_stateHome = m_dir / "state";
    std::string m_home = m_dir / "home";
    std::string m_cacheHome = m_dir / "cache";
    ScopedEnvironmentValue m_stateHomeValue;
    ScopedEnvironmentValue m_cacheHomeValue;
    ScopedEnvironmentValue m_homeValue;
};

}  // namespace norvane::testing
