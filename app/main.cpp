#include "app/norvane_app.h"
#include "engine/sys/open_files.h"

#include <csignal>

int main(int argc, char** argv) {
    norvane::RaiseOpenFileLimit();
    // Output nobody reads any more (a pipe into head that has ended) must
    // never end a run half-way: a write then fails, and the run goes on.
    std::signal(SIGPIPE, SIG_IGN);
    norvane::CNorvaneApp app(argc, argv);
    return app.InitInstance();
}
