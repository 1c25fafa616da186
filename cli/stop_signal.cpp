#include "cli/stop_signal.h"

#include <signal.h>

#include <csignal>

namespace norvane::cli {
namespace {

volatile std::sig_atomic_t g_stopSignalled = 0;

void OnStopSignal(int) {
    g_stopSignalled = 1;
}

void Listen(int signalNumber) {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // One-shot: the next signal has its default effect and ends the process.
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void InstallStopSignals() {
    Listen(SIGINT);
    Listen(SIGTERM);
    // A closed terminal or ssh session: stop as cleanly as after Ctrl-C,
    // rather than leave a half-made copy behind.
    Listen(SIGHUP);
}

bool StopSignalled() {
    return g_stopSignalled != 0;
}

void ResetStopSignal() {
    g_stopSignalled = 0;
    InstallStopSignals();
}

}  // namespace norvane::cli
