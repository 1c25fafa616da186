#pragma once

#include <QApplication>
#include <QString>

namespace norvane {

// The reverse-DNS name the desktop knows the program by: its desktop file
// and icon are named after it, and Wayland compositors match windows with it.
inline constexpr const char* kApplicationId = NORVANE_APP_ID;

// The application: loads the skin before any window exists, then runs the
// main dialog until it closes, with the folder named on the command line in
// its box. Nothing is stored anywhere.
class CNorvaneApp : public QApplication {
public:
    CNorvaneApp(int& argc, char** argv);

    // The start-up sequence; returns the process's exit code.
    int InitInstance();

    // The folder given as `Norvane FOLDER`, or empty.
    const QString& folderArgument() const { return m_folderArgument; }

private:
    QString m_folderArgument;
};

}  // namespace norvane
