#pragma once

// Ctrl-C (SIGINT), SIGTERM and SIGHUP ask the run to stop after the current item; a
// second signal ends the process the usual way.

namespace norvane::cli {

void InstallStopSignals();
bool StopSignalled();
// Forgets a stop request and listens again.
void ResetStopSignal();

}  // namespace norvane::cli
