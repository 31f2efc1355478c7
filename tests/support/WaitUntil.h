#pragma once
// Waiting in tests: run an event loop until a condition holds, never a blind sleep before a
// positive check. pumpUntilWith takes the loop to run (the protocol library's own loop in
// tests without Qt); pumpUntil runs Qt's.

#include <chrono>

#ifdef QT_CORE_LIB
#include <QEventLoop>
#include <QTimer>
#endif

namespace korvel::test {

// Runs pump() until pred holds or timeoutMs passed; true when it holds.
template <class Pump, class Pred>
bool pumpUntilWith(Pump pump, Pred pred, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        pump();
    }
    return true;
}

#ifdef QT_CORE_LIB
// One short turn of the Qt event loop (timers, socket notifiers, queued calls).
inline void pumpQtEvents()
{
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
}

template <class Pred>
bool pumpUntil(Pred pred, int timeoutMs = 5000)
{
    return pumpUntilWith(pumpQtEvents, pred, timeoutMs);
}

// Keeps the loop running for a while: only where nothing observable says "done", e.g. to
// show that something does NOT happen.
inline void pumpFor(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    pumpUntil([&] { return std::chrono::steady_clock::now() >= end; }, ms + 1000);
}
#endif

}  // namespace korvel::test
