#pragma once
// SIGTERM and SIGINT as an event of the main loop: the handler only writes a byte into a
// pipe, and the stop runs on the main thread like any other event.

#include <functional>

namespace korvel {

// Installs the handlers; onStop runs on the calling thread's loop, once per signal.
bool InstallStopSignals(std::function<void()> onStop);

}  // namespace korvel
