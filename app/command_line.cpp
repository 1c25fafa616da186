/*
 * Turns the program's arguments into a folder path or a request for help or version, and holds the
 * texts for those requests. Both scans start at index 1, past the program's own name, and treat
 * "--" as the end of the options, but then they part: the folder scan goes on behind it, the help
 * and version scan stops. Nothing is printed here; the results go back to the caller as values.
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
        // A lone "-" counts as an option too. Behind "--" a leading dash no longer matters, but an
        // empty argument is still passed over.
        if (argument.empty() || (!optionsEnded && argument.front() == '-')) {
            continue;
        }
        if (argument.front() == '/') {
            return PathText(std::string(argument));
        }
        // "photos" in "/home/user" becomes "/home/user/photos", and in "/" it becomes "/photos"
        // without a double slash. "." and ".." are joined as they are, not resolved.
        std::string absolute = currentFolder;
        if (absolute.empty() || absolute.back() != '/') {
            absolute += '/';
        }
        absolute += argument;
        return PathText(absolute);
    }
    return {};
}

InfoRequest InfoRequested(int argc, const char* const* argv) {
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--") {
            break;
        }
        // The first match decides: "-v -h" asks for the version.
        if (argument == "--help" || argument == "-h") {
            return InfoRequest::Help;
        }
        if (argument == "--version" || argument == "-v") {
            return InfoRequest::Version;
        }
    }
    return InfoRequest::None;
}

std::string HelpText() {
    return "Norvane shows the dialog that sorts the files and subfolders of a folder into\n"
           "folders named after their time stamps, such as FOLDER/2011/3/14/.\n"
           "\n"
           "Usage: Norvane [options] [FOLDER]\n"
           "\n"
           "FOLDER goes into the input folder box; nothing runs until Start is pressed.\n"
           "\n"
           "Options:\n"
           "  --help, -h     this help\n"
           "  --version, -v  the version\n"
           "  --             the next argument is FOLDER, even when it starts with \"-\"\n"
           "Qt's own options (such as -platform or -style) are taken as well.\n"
           "\n"
           "The dialog:\n"
           "  Start sorts (with a backup copy first), Preview... shows what a sort would\n"
           "  do and changes nothing, Undo Last Run... takes the last run on the folder\n"
           "  back from its journal. The time that counts is last modified, created, last "
           "accessed, or\n"
           "  the date a photo or video was taken. Every action goes to the run log.\n"
           "\n"
           "Exit status:\n"
           "  0  the dialog was closed, or this help or the version was shown\n"
           "  Without a display to show the dialog on, Qt ends the program with a\n"
           "  message and a failure status.\n"
           "\n"
           "norvane-sort does the same from a terminal; see norvane-sort --help.\n";
}

std::string VersionText() {
    return std::string("Norvane ") + NORVANE_VERSION + "\n";
}

}  // namespace norvane
