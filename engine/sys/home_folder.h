#pragma once

#include <string>

namespace norvane {

// The user's home folder: $HOME when set, otherwise the account's entry in
// the user database. Empty when neither names one.
std::string HomeFolder();

}  // namespace norvane
