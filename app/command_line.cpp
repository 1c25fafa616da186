/*
 * Walks the arguments once from index 1 and returns at the first that names a folder, joining it
 * to the current folder when it does not start with a slash.
 */
#include "app/command_line.h"

#include <string_view>

#include "ui/path_text.h"

namespace norvane {

QString FolderFromArguments(int argc, const char* const* argv, const std::string& currentFolder) {
    bool optionsEnded = false;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument.empty() || (!optionsEnded && argument.front() == '-')) {
            continue;
        }
        if (argument.front() == '/') {
            return PathText(std::string(argument));
        }
        std::string absolute = currentFolder;
        // The root folder already ends in a slash: "/" and "photos" give "/photos", not
        // "//photos".
        if (absolute.empty() || absolute.back() != '/') {
            absolute += '/';
        }
        absolute += argument;
        return PathText(absolute);
    }
    return {};
}

}  // namespace norvane
