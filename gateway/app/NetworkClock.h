#pragma once
// The gateway's clock hook for the protocol library. A time-sync record of the network
// manager offers the network's time; every offer is logged with its offset to the PC's
// clock, and the clock is set only when the settings allow it:
//
//   [RVL] SetClock = 1 (default)  set the PC clock to the network's time
//                    0            log the offer only
//
// A process without the right to set the clock logs that once, not at every record.

#include <QtGlobal>

#include <functional>

namespace korvel {

class NetworkClock {
public:
    // Sets the clock to seconds since 1970 UTC; returns 0 or an errno value.
    using Setter = std::function<int(qint64 utcSeconds)>;

    explicit NetworkClock(bool setAllowed, Setter setter = SystemClockSetter());
    ~NetworkClock();
    NetworkClock(const NetworkClock&) = delete;
    NetworkClock& operator=(const NetworkClock&) = delete;

    // [RVL] SetClock of the settings file.
    static bool SetAllowedBySettings();
    static Setter SystemClockSetter();

    // One offered time (seconds since 1970 UTC); the library's result: 0 when set.
    int Offer(qint64 utcSeconds);

    // Becomes the library's clock hook until destroyed.
    void Install();

private:
    bool setAllowed_;
    Setter setter_;
    bool deniedLogged_ = false;
    bool installed_ = false;
};

}  // namespace korvel
