#include "cli/input_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "cli/display.h"

namespace norvane::cli {

std::string InputFolderProblem(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        const int error = errno;
        if (error == ENOENT) {
            return "'" + DisplayPath(path) + "' does not exist";
        }
        return "cannot use '" + DisplayPath(path) +
               "': " + std::error_code(error, std::generic_category()).message();
    }
    if (!S_ISDIR(status.st_mode)) {
        return "'" + DisplayPath(path) + "' is not a folder";
    }
    return {};
}

}  // namespace norvane::cli
