/*
 * Hands the process to the application object, whose result is the exit code.
 */
#include "app/norvane_app.h"
#include "engine/sys/open_files.h"

int main(int argc, char** argv) {
    norvane::RaiseOpenFileLimit();
    norvane::CNorvaneApp app(argc, argv);
    return app.InitInstance();
}
