#pragma once

// The check every front end makes of the folder it was given, before a backup
// or anything else happens: the folder must exist, be a folder, and be one a
// sort cannot wreck (not "/", not the home folder or a folder above it, not a
// top-level system folder, not "/home", "/mnt" or "/media", not any user's
// home folder).

#include <string>

namespace norvane {

inline constexpr const char* kFullPathNeededText = "Type a full path or pick the folder with ...";

// How a front end reads the path it was given.
struct InputPathRules {
    // A leading "~" stands for the home folder (the dialog; a shell has
    // already done this for norvane-sort).
    bool expandHome = false;
    // A relative path is taken from the working folder (norvane-sort);
    // otherwise it is refused, since a dialog has no working folder its user
    // could know.
    bool relativeFromWorkingFolder = false;
};

enum class InputRefusal {
    None,
    Empty,
    Relative,
    WorkingFolderUnknown,
    Missing,
    NotAFolder,
    Unusable,  // stat failed for another reason (no permission, ...)
    Root,
    Home,
    AboveHome,
    SystemFolder,
    HomesFolder,   // the folder that holds the users' home folders ("/home")
    MountsFolder,  // a folder drives are mounted in ("/mnt", "/media")
    UserHome,      // the home folder of an account in the user database
};

struct InputFolderCheck {
    // The folder the run is to sort: absolute, without trailing slashes, a
    // path ending in "." or ".." replaced by the real path it names, so the
    // backup goes beside the folder under the folder's own name. A final
    // link is kept as given.
    std::string folder;
    InputRefusal refusal = InputRefusal::None;
    std::string reason;  // one or two sentences for the user; empty when accepted

    bool accepted() const { return refusal == InputRefusal::None; }
};

InputFolderCheck CheckInputFolder(const std::string& typed, const InputPathRules& rules);

}  // namespace norvane
