#pragma once
// RS-485 driver direction on Linux: asks the serial driver to switch the transmitter
// around each transmission (TIOCSRS485). Adapters that switch by themselves, and
// pseudo-terminals, refuse the request; the line then relies on the adapter.

#include <QString>

namespace korvel {

// True when the driver took over the direction switching; otherwise why not in reason.
bool EnableRs485Direction(int handle, QString* reason);

}  // namespace korvel
