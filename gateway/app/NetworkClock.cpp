/*
 * Receives times the network library offers through its clock hook and may set the system clock to
 * them. `Install()` registers `clockHook` with this object as user data, and the destructor
 * unregisters it only if it was installed. `Offer()` logs the offered time and offset, refuses
 * with `ECANCELED` when setting is not allowed, and otherwise returns the setter's result, 0 or an
 * errno value. Permission denials are logged only the first time.
 */
#include "app/NetworkClock.h"

#include "platform/Clock.h"
#include "shell/UnitUserGlobalIniDatei.h"
#include "shell/Unit_Console.h"

#include "qovhooks.h"

#include <QDateTime>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace korvel {

namespace {

// `user` is the `NetworkClock` given in `Install()`; `Offer`'s result goes back to the library.
int32_t QOVCALL clockHook(void* user, QOVTIME t)
{
    return static_cast<NetworkClock*>(user)->Offer(static_cast<qint64>(t));
}

QString signedSeconds(qint64 seconds)
{
    // Only positive offsets get a "+"; zero stays "0" and negatives carry their own minus.
    return (seconds > 0 ? QStringLiteral("+") : QString()) + QString::number(seconds);
}

}  // namespace

NetworkClock::NetworkClock(bool setAllowed, Setter setter)
    : setAllowed_(setAllowed)
    , setter_(std::move(setter))
{
}

NetworkClock::~NetworkClock()
{
    if (installed_)
        QovSetClockHook(nullptr, nullptr);
}

bool NetworkClock::SetAllowedBySettings()
{
    // A missing key allows setting the clock.
    return IniLesenBool(QStringLiteral("RVL"), QStringLiteral("SetClock"), true);
}

NetworkClock::Setter NetworkClock::SystemClockSetter()
{
    return [](qint64 utcSeconds) {
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(utcSeconds);
        // Nanoseconds stay zero; a failure returns the `errno` left by `clock_settime`.
        return clock_settime(CLOCK_REALTIME, &ts) == 0 ? 0 : errno;
    };
}

void NetworkClock::Install()
{
    QovSetClockHook(&clockHook, this);
    installed_ = true;
}

int NetworkClock::Offer(qint64 utcSeconds)
{
    const QDateTime offered = QDateTime::fromSecsSinceEpoch(utcSeconds);
    // Positive when the offered time is ahead of the local clock.
    const qint64 offset = utcSeconds - Clock::now().toSecsSinceEpoch();
    WriteLog(QStringLiteral("Zeitabgleich:Netzwerkzeit=%1 Abweichung=%2 s")
                 .arg(offered.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), signedSeconds(offset)));
    if (!setAllowed_) {
        WriteLog(QStringLiteral("Zeitabgleich:Uhr wird nicht gestellt (RVL SetClock=0)"));
        return ECANCELED;
    }
    const int error = setter_(utcSeconds);
    if (error == 0) {
        WriteLog(QStringLiteral("Zeitabgleich:Uhr gestellt"));
        return 0;
    }
    const bool denied = error == EPERM || error == EACCES;
    // Each non-permission error is logged every time; a permission denial is logged once with the
    // note, then never again.
    if (!denied || !deniedLogged_)
        WriteLog(QStringLiteral("Zeitabgleich:Uhr nicht gestellt: ") + QString::fromLocal8Bit(std::strerror(error)) +
                 (denied ? QStringLiteral(" (keine Berechtigung; wird nicht wiederholt gemeldet)") : QString()));
    deniedLogged_ = deniedLogged_ || denied;
    return error;
}

}  // namespace korvel
