#pragma once

#include <QString>
#include <string>

namespace norvane {

// The folder named on the command line (`Norvane FOLDER`, as a file manager's
// "Open With" starts it), to be shown in the input folder box: the first
// argument that is not an option ("--" ends the options), taken from
// `currentFolder` when relative. Its bytes are kept, as the box shows them.
// Empty when no folder is named. Qt's own options are gone by then: QApplication
// takes them out of argv.
QString FolderFromArguments(int argc, const char* const* argv, const std::string& currentFolder);

// What the command line asks for that needs no window: --help (-h) or
// --version (-v), before any "--".
enum class InfoRequest { None, Help, Version };
InfoRequest InfoRequested(int argc, const char* const* argv);

// The texts printed for --help and --version.
std::string HelpText();
std::string VersionText();

}  // namespace norvane
