#pragma once
// The one clock for "now". Ages (15 s, 30 s, 60 s, 3 min, midnight) are measured against
// it, so tests replace it instead of sleeping.

#include <QDateTime>

#include <functional>

namespace korvel {

class Clock {
public:
    // Local date and time.
    static QDateTime now();
    // Replaces the clock (tests); an empty function restores the system clock.
    static void setSource(std::function<QDateTime()> source);
};

} // namespace korvel
