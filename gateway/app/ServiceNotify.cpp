/*
 * Sends state strings to the service manager; the watchdog timer, started by Ready, is stopped in
 * Stopping.
 */
#include "app/ServiceNotify.h"

#include "shell/Unit_Console.h"

#include <QString>

#include <systemd/sd-daemon.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace korvel {

ServiceNotify::ServiceNotify(QObject* parent)
    : QObject(parent)
{
    // A precise timer keeps each ping close to half the interval.
    watchdog_.setTimerType(Qt::PreciseTimer);
    connect(&watchdog_, &QTimer::timeout, this, [this] { Send("WATCHDOG=1"); });
}

void ServiceNotify::Ready()
{
    Send("READY=1");
    std::uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0) {
        constexpr std::uint64_t kLongestMs = std::numeric_limits<int>::max();
        // Half the interval in ms: 30000000 µs gives 15000 ms. Below 2000 µs the result rounds to
        // 0 and is raised to 1, and the top is capped at what QTimer takes as an int.
        const auto halfMs = static_cast<int>(std::clamp<std::uint64_t>(usec / 2000, 1, kLongestMs));
        watchdog_.start(halfMs);
        WriteLog(QStringLiteral("ServiceNotify:Watchdog alle %1 ms").arg(halfMs));
    }
}

void ServiceNotify::Stopping()
{
    watchdog_.stop();
    Send("STOPPING=1");
}

void ServiceNotify::Send(const char* state)
{
    const int sent = sd_notify(0, state);
    // Only a real failure is worth a line; 0 means nobody listens (not run as a service).
    if (sent < 0)
        WriteLog(QStringLiteral("ServiceNotify:%1 nicht gesendet (%2)").arg(QString::fromLatin1(state)).arg(sent));
}

}  // namespace korvel
