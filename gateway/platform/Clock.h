#pragma once
// The one clock the gateway asks for "now". Tests replace it so that ages (15 s, 60 s,
// midnight) are checked without sleeping and without touching the system clock.

#include <QDateTime>

#include <functional>

namespace korvel {

class Clock {
public:
    using NowFunction = std::function<QDateTime()>;

    // Local date and time.
    static QDateTime now();

    // Replaces the clock; an empty function restores the system clock.
    static void setNowFunction(NowFunction now);
};

// Replaces the clock for one scope (a test), then restores the system clock.
class ScopedClock {
public:
    explicit ScopedClock(Clock::NowFunction now) { Clock::setNowFunction(std::move(now)); }
    ~ScopedClock() { Clock::setNowFunction({}); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace korvel
