#include "app/norvane_app.h"
#include "engine/sys/open_files.h"

#include <csignal>
#include <cstdio>

#include "app/command_line.h"

int main(int argc, char** argv) {
    norvane::RaiseOpenFileLimit();
    // Output nobody reads any more (a pipe into head that has ended) must
    // never end a run half-way: a write then fails, and the run goes on.
    std::signal(SIGPIPE, SIG_IGN);
    // Help and version need no display: they are answered before Qt starts.
    const norvane::InfoRequest info = norvane::InfoRequested(argc, argv);
    if (info != norvane::InfoRequest::None) {
        const std::string text =
            info == norvane::InfoRequest::Help ? norvane::HelpText() : norvane::VersionText();
        return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    }
    norvane::CNorvaneApp app(argc, argv);
    return app.InitInstance();
}
