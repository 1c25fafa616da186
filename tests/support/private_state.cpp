#include "tests/support/private_state.h"

namespace norvane::testing {
namespace {

// The folders exist from the start, as a person's do: a program that only
// looks (Qt reading its settings below HOME) finds a folder, not an error.
const std::string& Made(const std::string& folder) {
    MakeFolders(folder);
    return folder;
}

}  // namespace

PrivateStateFolders::PrivateStateFolders()
    : m_stateHomeValue("XDG_STATE_HOME", Made(m_stateHome)),
      m_cacheHomeValue("XDG_CACHE_HOME", Made(m_cacheHome)),
      m_homeValue("HOME", Made(m_home)) {}

}  // namespace norvane::testing
