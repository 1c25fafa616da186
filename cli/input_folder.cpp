/*
 * Checks a folder path and words the answer as one line of text, empty when the path is a folder.
 * It looks at the type only, not at permissions inside the folder.
 */
#include "cli/input_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "cli/display.h"

namespace norvane::cli {
namespace {

// Built by appending: GCC 12 warns falsely (-Wrestrict) about "'" + a
// temporary string in optimised builds.
std::string Quoted(const std::string& path) {
    std::string quoted(1, '\'');
    quoted += DisplayPath(path);
    quoted += '\'';
    return quoted;
}

}  // namespace

std::string InputFolderProblem(const std::string& path) {
    struct stat status {};
    // A link whose target is gone also ends in ENOENT.
    if (::stat(path.c_str(), &status) != 0) {
        // Saved first, since building the strings below may overwrite errno.
        const int error = errno;
        if (error == ENOENT) {
            return Quoted(path) + " does not exist";
        }
        std::string problem = "cannot use ";
        problem += Quoted(path);
        problem += ": ";
        problem += std::error_code(error, std::generic_category()).message();
        return problem;
    }
    if (!S_ISDIR(status.st_mode)) {
        return Quoted(path) + " is not a folder";
    }
    return {};
}

}  // namespace norvane::cli
