#pragma once

#include <QApplication>

namespace norvane {

// The application: loads the skin before any window exists, then runs the
// main dialog until it closes. Nothing is stored anywhere.
class CNorvaneApp : public QApplication {
public:
    CNorvaneApp(int& argc, char** argv);

    // The start-up sequence; returns the process's exit code.
    int InitInstance();
};

}  // namespace norvane
